#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

#include "geometry/angle.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::intersections::analytic {

// At most two real roots in ascending IEEE total order, held without allocating.
class RootList {
public:
    using const_iterator = const double*;

    RootList() = default;
    // The given roots in ascending order; more than two is an internal failure.
    RootList(std::initializer_list<double> roots);

    // Inserts `root` at its place in the order; a third root is an internal failure.
    void insert(double root);

    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] double operator[](std::size_t index) const;
    [[nodiscard]] const_iterator begin() const { return roots_.data(); }
    [[nodiscard]] const_iterator end() const { return roots_.data() + size_; }

    // Equal when both hold the same values bit for bit (NaN equals NaN).
    friend bool operator==(const RootList& a, const RootList& b);

private:
    std::array<double, 2> roots_{};
    std::size_t size_ = 0;
};

// The verdict of `harmonic_roots` when the equation does not pin the angle
// down: either every angle or none satisfies it, which the caller tells from c.
struct DegenerateHarmonic {
    friend constexpr bool operator==(const DegenerateHarmonic&, const DegenerateHarmonic&) = default;
};

using HarmonicRoots = std::variant<RootList, DegenerateHarmonic>;

// Angles written to results are wrapped into [0, 2pi) (geometry/angle.h).
using geometry::normalized_angle;

// The angles t in [0, 2pi) with a·cos t + b·sin t = c, ascending, or the
// degenerate verdict when hypot(a, b) is negligible against max(hypot(a, b), |c|)
// by the relative `tolerance`. |c| / hypot(a, b) within `tolerance` of 1 is a
// tangency with one root; beyond 1 + `tolerance` there is none.
[[nodiscard]] HarmonicRoots harmonic_roots(double a, double b, double c, double tolerance);

// The real roots of a·t² + b·t + c = 0, ascending. With D = b² - 4ac, the
// equation counts as linear when |a| <= `tolerance`·sqrt(D), that is when its
// two roots lie at least 1/`tolerance` apart in t; the linear b·t + c then has
// no root when |b| <= `tolerance`·m (m the largest coefficient magnitude). The
// two roots merge into the one root at the vertex -b/(2a) when |D| <=
// `tolerance`·a², that is when their half-gap is within sqrt(`tolerance`)/2
// in t. Both decisions depend on the shape of the parabola only, not on how
// far from t = 0 its vertex lies.
//
// The coefficients themselves lose accuracy when t = 0 lies far from the
// roots (c is then a difference of large squares); geometric callers pass
// the vertex form to `vertex_quadratic_roots` or use `line_radius_roots`.
[[nodiscard]] RootList quadratic_roots(double a, double b, double c, double tolerance);

// The real roots of a·(t - vertex)² + value = 0, ascending: `value` is the
// quadratic's value at its vertex, computed by the caller without
// cancellation. |value| <= `value_tolerance` gives the one root `vertex`;
// otherwise the two roots vertex ± sqrt(-value / a), or none when -value / a
// is negative. a = 0 gives no roots: the caller handles the linear case.
[[nodiscard]] RootList vertex_quadratic_roots(double a, double vertex, double value, double value_tolerance);

// The parameters t at which |offset + t·direction| = radius, ascending: the
// crossings of a line with a circle about its centre in the line's plane, a
// sphere about its centre, or a cylinder (offset and direction taken
// perpendicular to its axis). Solved about the foot of the perpendicular
// from the centre, with the closest distance from a cross product, so
// the result does not degrade with the distance of the line's origin. A line
// whose closest distance is within `tolerance` (mm) of the radius touches
// once, at the foot, which then lies within `tolerance` of the radius; every
// other root lies on it up to rounding. A zero direction gives no roots.
[[nodiscard]] RootList line_radius_roots(const Vector3& offset, const Vector3& direction, double radius,
                                         double tolerance);

// f(t) = c0 + c1·cos t + s1·sin t + c2·cos 2t + s2·sin 2t: the square of a
// circle point's distance from an axis, less a constant, over the circle's
// angle t.
struct DoubleHarmonic {
    double c0 = 0.0;
    double c1 = 0.0;
    double s1 = 0.0;
    double c2 = 0.0;
    double s2 = 0.0;

    [[nodiscard]] double at(double t) const;
};

// The angles t in [0, 2pi) where `f` vanishes, ascending: each sign change
// located to a width of about 1e-13, and each extreme of f within `touch`
// of zero as a touching root; a run of these between which f stays within
// `touch` is one root, the one nearest the run's middle (the extreme, where
// rounding lets f dip through zero on both sides of it).
// The search drops a stretch where the bounds of f' and f'' keep f off
// zero, so it stays short however nearly two roots run together. None when
// |f| is within `touch` at every one of 64 even samples (f lies on zero:
// the caller searches otherwise), when f is not finite, or when 4096
// stretches do not settle it.
[[nodiscard]] std::optional<std::vector<double>> double_harmonic_roots(const DoubleHarmonic& f, double touch);

}  // namespace vorel::geometry::dim3::intersections::analytic
