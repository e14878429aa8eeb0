#pragma once

#include <array>
#include <cstddef>
#include <variant>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/curve_curve_intersections.h"
#include "geometry/dim3/line.h"

// Closed-form intersection of two curves that are each a line or a circle.
// Parameters are native: a line's t with point origin + t·scale·direction,
// a circle's angle wrapped into [0, 2pi).
namespace vorel::geometry::dim3::intersections::analytic {

// The native parameters of one meeting point on the first and the second curve.
struct ParameterPair {
    double t_a = 0.0;
    double t_b = 0.0;

    friend constexpr bool operator==(const ParameterPair&, const ParameterPair&) = default;
};

// At most two parameter pairs in the order they were found, held without allocating.
class ParameterPairs {
public:
    using const_iterator = const ParameterPair*;

    ParameterPairs() = default;

    // Appends a pair; a third pair is an internal failure.
    void push_back(const ParameterPair& pair);

    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] const ParameterPair& operator[](std::size_t index) const;
    [[nodiscard]] const_iterator begin() const { return pairs_.data(); }
    [[nodiscard]] const_iterator end() const { return pairs_.data() + size_; }

    // Each pair with its two parameters exchanged.
    [[nodiscard]] ParameterPairs swapped() const;

    friend bool operator==(const ParameterPairs& a, const ParameterPairs& b);

private:
    std::array<ParameterPair, 2> pairs_{};
    std::size_t size_ = 0;
};

// The verdict that the two curves are the same line or the same circle: the
// closed form has no finite list of points for them.
struct Coincident {
    friend constexpr bool operator==(const Coincident&, const Coincident&) = default;
};

using ClosedFormAnswer = std::variant<ParameterPairs, Coincident>;

// The two infinite lines: coincident when parallel (the sine of their angle
// at most `angular_tolerance`) and the origin of b lies within
// `linear_tolerance` (mm) of a; otherwise the parameters of their closest
// points when those lie within `linear_tolerance` of each other, else nothing.
[[nodiscard]] ClosedFormAnswer line_line(const Line& a, const Line& b, double linear_tolerance,
                                         double angular_tolerance);

// The (line parameter, circle angle) pairs where the infinite line meets the
// full circle, in ascending line parameter, each point within
// `linear_tolerance` (mm) of the circle. A line parallel to the circle's
// plane within `angular_tolerance` and within `linear_tolerance` of it is
// solved about the foot of the perpendicular from the centre, so a far
// origin does not blur two crossings into one.
[[nodiscard]] ParameterPairs line_circle(const Line& line, const Circle& circle, double linear_tolerance,
                                         double angular_tolerance);

// The (angle on a, angle on b) pairs where the circles meet, or the
// coincident verdict for one circle (same plane, centre and radius, either
// orientation, any start angle).
[[nodiscard]] ClosedFormAnswer circle_circle(const Circle& a, const Circle& b, double linear_tolerance,
                                             double angular_tolerance);

// The point hits of closed-form parameter pairs of the curves a and b (each
// a line or a circle): circle angles are wrapped into [0, 2pi), and a pair
// is kept, at the midpoint of its two curve points, only when those points
// are finite and at most `linear_tolerance` (mm) apart. No reasons, no
// duplicate removal.
[[nodiscard]] CurveCurveIntersections report(const ParameterPairs& pairs, const Curve& a, const Curve& b,
                                             double linear_tolerance);

}  // namespace vorel::geometry::dim3::intersections::analytic
