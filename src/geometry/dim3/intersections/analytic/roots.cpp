#include "geometry/dim3/intersections/analytic/roots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "support/check.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

// Below the smallest normal double every coefficient is treated as zero.
constexpr double min_positive = std::numeric_limits<double>::min();

// The largest magnitude of three values, ignoring NaN.
double largest_magnitude(double a, double b, double c) {
    return support::max_ignoring_nan(std::fabs(a), support::max_ignoring_nan(std::fabs(b), std::fabs(c)));
}

}  // namespace

RootList::RootList(std::initializer_list<double> roots) {
    for (const double root : roots) insert(root);
}

void RootList::insert(double root) {
    VOREL_CHECK(size_ < roots_.size(), "a root list holds at most two roots");
    std::size_t at = size_;
    while (at > 0 && support::total_cmp(root, roots_[at - 1]) < 0) {
        roots_[at] = roots_[at - 1];
        --at;
    }
    roots_[at] = root;
    ++size_;
}

double RootList::operator[](std::size_t index) const {
    VOREL_CHECK(index < size_, "root index out of range");
    return roots_[index];
}

bool operator==(const RootList& a, const RootList& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i) {
        if (support::total_cmp(a.roots_[i], b.roots_[i]) != 0) return false;
    }
    return true;
}

HarmonicRoots harmonic_roots(double a, double b, double c, double tolerance) {
    const double r = std::hypot(a, b);
    const double m = support::max_ignoring_nan(r, std::fabs(c));
    if (m <= min_positive || r <= m * tolerance) return DegenerateHarmonic{};

    const double phi = std::atan2(b, a);
    // a·cos t + b·sin t = r·cos(t - phi) = c.
    double k = c / r;
    if (k > 1.0 + tolerance || k < -1.0 - tolerance) return RootList{};
    k = support::clamp_keep_nan(k, -1.0, 1.0);
    if (std::fabs(std::fabs(k) - 1.0) <= tolerance) {
        return RootList{normalized_angle(k > 0.0 ? phi : phi + std::numbers::pi)};
    }
    const double alpha = std::acos(k);
    return RootList{normalized_angle(phi + alpha), normalized_angle(phi - alpha)};
}

RootList quadratic_roots(double a, double b, double c, double tolerance) {
    const double m = largest_magnitude(a, b, c);
    if (m <= min_positive) return {};

    // The discriminant is 4a²·h² with h the half-gap of the roots, whatever
    // the position of the vertex, so both decisions below look at a and the
    // discriminant only. Judging a or the discriminant against the largest
    // coefficient instead would call the equation linear, or merge two
    // distinct crossings, whenever t = 0 lies far from the roots.
    const double discriminant = b * b - 4.0 * a * c;

    // Linear when the roots lie at least 1/tolerance apart: the far root is
    // then the spurious one of a nearly flat parabola.
    if (std::fabs(a) <= tolerance * std::sqrt(std::max(discriminant, 0.0))) {
        if (std::fabs(b) <= tolerance * m) return {};
        return {-c / b};
    }

    const double merge_limit = tolerance * a * a;
    if (discriminant < -merge_limit) return {};
    if (discriminant <= merge_limit) return {-b / (2.0 * a)};

    // The product form avoids the cancellation of -b + sqrt(D) for the
    // smaller root. The sign bit decides, so -0 counts as negative.
    const double sign = std::signbit(b) ? -1.0 : 1.0;
    const double q = -(b + sign * std::sqrt(discriminant)) / 2.0;
    return {q / a, c / q};
}

RootList vertex_quadratic_roots(double a, double vertex, double value, double value_tolerance) {
    if (a == 0.0) return {};
    if (std::fabs(value) <= value_tolerance) return {vertex};
    const double half_gap_squared = -value / a;
    if (half_gap_squared < 0.0) return {};
    const double half_gap = std::sqrt(half_gap_squared);
    return {vertex - half_gap, vertex + half_gap};
}

RootList line_radius_roots(const Vector3& offset, const Vector3& direction, double radius, double tolerance) {
    // |offset + t·direction|² = a·(t - vertex)² + closest², the closest
    // distance from the cross product rather than as |offset|² - (offset·direction)²/a,
    // which cancels badly for a far origin.
    const double a = direction.length_squared();
    if (a == 0.0) return {};
    const double vertex = -dot(offset, direction) / a;
    const double closest = cross(offset, direction).length() / std::sqrt(a);
    const double value = (closest - radius) * (closest + radius);
    // |value| <= tolerance·(closest + radius) is | closest - radius | <= tolerance.
    const double value_tolerance = tolerance * std::fabs(closest + radius);
    return vertex_quadratic_roots(a, vertex, value, value_tolerance);
}

}  // namespace vorel::geometry::dim3::intersections::analytic
