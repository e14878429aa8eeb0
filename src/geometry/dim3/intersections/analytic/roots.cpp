#include "geometry/dim3/intersections/analytic/roots.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <utility>

#include "support/check.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

// Below the smallest normal double every coefficient is treated as zero.
constexpr double min_positive = std::numeric_limits<double>::min();

// Even samples of the first pass of `double_harmonic_roots`, the most
// stretches it may look at, and the width below which a stretch is no
// longer split.
constexpr int first_samples = 64;
constexpr std::size_t stretch_budget = 4096;
constexpr double least_width = 1e-13;

// One stretch [a, b] of the angle with f at its ends.
struct Stretch {
    double a = 0.0;
    double fa = 0.0;
    double b = 0.0;
    double fb = 0.0;
};

bool same_sign(double p, double q) { return (p > 0.0 && q > 0.0) || (p < 0.0 && q < 0.0); }

// `roots` (in [0, 2pi)) ascending, with each run of neighbours between
// which f stays within `touch` of zero (at their middle) given as the one
// nearest the run's middle: where f rounds to zero over a stretch, or two
// crossings lie closer than the tolerance, the contact is one. A run may
// wrap past 2pi.
std::vector<double> merged_roots(const DoubleHarmonic& f, std::vector<double> roots, double touch) {
    constexpr double turn = 2.0 * std::numbers::pi;
    std::ranges::sort(roots);
    if (roots.size() < 2) return roots;
    const auto joined = [&](double p, double q) { return std::fabs(f.at(0.5 * (p + q))) <= touch; };
    // Start after a break, so that no run wraps past the end of the list.
    std::size_t first = 0;
    while (first < roots.size() &&
           joined(roots[(first + roots.size() - 1) % roots.size()] - (first == 0 ? turn : 0.0), roots[first])) {
        ++first;
    }
    if (first == roots.size()) first = 0;
    std::vector<double> unrolled;
    for (std::size_t k = 0; k < roots.size(); ++k) {
        const std::size_t i = (first + k) % roots.size();
        unrolled.push_back(i < first ? roots[i] + turn : roots[i]);
    }
    std::vector<double> kept;
    for (std::size_t i = 0; i < unrolled.size();) {
        std::size_t j = i + 1;
        while (j < unrolled.size() && joined(unrolled[j - 1], unrolled[j])) ++j;
        const double middle = 0.5 * (unrolled[i] + unrolled[j - 1]);
        const auto nearest = std::ranges::min_element(unrolled.begin() + static_cast<std::ptrdiff_t>(i),
                                                      unrolled.begin() + static_cast<std::ptrdiff_t>(j), {},
                                                      [&](double t) { return std::fabs(t - middle); });
        kept.push_back(normalized_angle(*nearest));
        i = j;
    }
    std::ranges::sort(kept);
    return kept;
}

// The angles in [0, 2pi) where `f` changes sign (or is zero at a sample),
// ascending, each to within `least_width`: stretches whose ends share a
// sign are dropped where the bound of |f'| or of |f''| keeps f off zero
// between them, the others halved. None when f is not finite or the
// stretches run out. A stretch whose ends differ in sign but both lie
// within the rounding of f of zero gives its middle.
std::optional<std::vector<double>> sign_changes(const DoubleHarmonic& f) {
    // The rounding of f's value: within it of zero its sign is noise.
    const double flat = 8.0 * std::numeric_limits<double>::epsilon() *
                        (std::fabs(f.c0) + std::fabs(f.c1) + std::fabs(f.s1) + std::fabs(f.c2) + std::fabs(f.s2));
    const double slope = std::fabs(f.c1) + std::fabs(f.s1) + 2.0 * (std::fabs(f.c2) + std::fabs(f.s2));
    const double bend = std::fabs(f.c1) + std::fabs(f.s1) + 4.0 * (std::fabs(f.c2) + std::fabs(f.s2));
    const double step = 2.0 * std::numbers::pi / first_samples;
    std::vector<Stretch> open;
    std::vector<double> roots;
    const double start = f.at(0.0);
    double t0 = 0.0;
    double f0 = start;
    for (int k = 1; k <= first_samples; ++k) {
        const double t1 = step * k;
        const double f1 = k == first_samples ? start : f.at(t1);
        if (!std::isfinite(f0)) return std::nullopt;
        if (f0 == 0.0) roots.push_back(t0);
        open.push_back({t0, f0, t1, f1});
        t0 = t1;
        f0 = f1;
    }
    std::size_t budget = stretch_budget;
    while (!open.empty()) {
        if (budget-- == 0) return std::nullopt;
        const Stretch s = open.back();
        open.pop_back();
        const double h = s.b - s.a;
        // Both ends rounded to zero: the root is taken at them already.
        if (s.fa == 0.0 && s.fb == 0.0) continue;
        if (same_sign(s.fa, s.fb)) {
            const double low = std::min(std::fabs(s.fa), std::fabs(s.fb));
            // Kept off zero by the bounds, too short, or within rounding of
            // zero throughout, where a crossing pair would be noise.
            const bool flat_ends = std::fabs(s.fa) <= flat && std::fabs(s.fb) <= flat;
            if (std::fabs(s.fa) + std::fabs(s.fb) > slope * h || low > bend * h * h / 8.0 || h <= least_width ||
                flat_ends) {
                continue;
            }
        } else if (h <= least_width || (std::fabs(s.fa) <= flat && std::fabs(s.fb) <= flat)) {
            // A zero end was taken where it was met; within `flat` of zero
            // the sign is noise, and the crossing is as good as found.
            if (s.fa != 0.0 && s.fb != 0.0) roots.push_back(s.a + 0.5 * h);
            continue;
        }
        const double m = s.a + 0.5 * h;
        const double fm = f.at(m);
        if (fm == 0.0) roots.push_back(m);
        open.push_back({s.a, s.fa, m, fm});
        open.push_back({m, fm, s.b, s.fb});
    }
    for (double& t : roots) t = normalized_angle(t);
    std::ranges::sort(roots);
    return roots;
}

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

double DoubleHarmonic::at(double t) const {
    return c0 + c1 * std::cos(t) + s1 * std::sin(t) + c2 * std::cos(2.0 * t) + s2 * std::sin(2.0 * t);
}

std::optional<std::vector<double>> double_harmonic_roots(const DoubleHarmonic& f, double touch) {
    const double step = 2.0 * std::numbers::pi / first_samples;
    bool lies_on_zero = true;
    for (int k = 0; k < first_samples; ++k) {
        const double value = f.at(step * k);
        if (!std::isfinite(value)) return std::nullopt;
        if (!(std::fabs(value) <= touch)) lies_on_zero = false;
    }
    if (lies_on_zero) return std::nullopt;
    auto crossings = sign_changes(f);
    if (!crossings) return std::nullopt;
    // The extremes of f are where f' = -c1 sin t + s1 cos t - 2 c2 sin 2t +
    // 2 s2 cos 2t changes sign; one within `touch` of zero touches it. Where
    // rounding lets f dip through zero there, its two crossings lie about
    // the extreme, within f's rounding of it: the run they make is given by
    // its middle, the extreme itself, found to the width of the slope's
    // sign change rather than to the square root of f's rounding.
    const auto extremes = sign_changes(DoubleHarmonic{0.0, f.s1, -f.c1, 2.0 * f.s2, -2.0 * f.c2});
    if (!extremes) return std::nullopt;
    std::vector<double> roots = *crossings;
    for (const double e : *extremes) {
        if (std::fabs(f.at(e)) <= touch) roots.push_back(e);
    }
    return merged_roots(f, std::move(roots), touch);
}

}  // namespace vorel::geometry::dim3::intersections::analytic
