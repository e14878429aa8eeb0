#pragma once

#include <optional>
#include <vector>

#include "geometry/dim2/bezier2.h"
#include "geometry/dim2/circle2.h"
#include "geometry/point2.h"

// Circular arcs among the spans of the curve search, and where two circles
// meet by the closed form.
namespace vorel::geometry::dim2::intersections {

// The circle that `span` runs along when it is a circular arc: a rational
// quadratic with positive weights whose legs are equal and whose shape
// factor w1 / sqrt(w0 w2) is the cosine of the angle between a leg and the
// chord, each within the rounding of its control points (1e-13 of the
// largest coordinate). The circle's axes are x and y.
// Nothing for any other span, or one without a finite, non-zero chord.
[[nodiscard]] std::optional<Circle2> circle_of_span(const Bezier2& span);

// Where the circles `a` and `b` meet: none when one lies inside the other
// or beside it with a gap wider than `tolerance`; one point, a's point on
// the line of the centres, where they touch within it, inside or outside;
// else the two crossings. Nothing when every point of the one lies within
// `tolerance` of the other: the circles are one.
[[nodiscard]] std::optional<std::vector<Point2>> circle_crossings(const Circle2& a, const Circle2& b, double tolerance);

}  // namespace vorel::geometry::dim2::intersections
