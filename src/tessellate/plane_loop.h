#pragma once

#include <vector>

#include "geometry/point2.h"

namespace vorel::tessellate {

// A closed polygon of a parameter plane: its points in order, the last
// joined back to the first (no repeated closing point).
using PlaneLoop = std::vector<geometry::Point2>;

// The extent of a loop's points: NaN coordinates skipped, +inf minima and
// -inf maxima without points.
struct PlaneBounds {
    geometry::Point2 min;
    geometry::Point2 max;
};

[[nodiscard]] PlaneBounds bounds_of(const PlaneLoop& loop);

// Half the shoelace sum over every edge, the closing one included:
// positive for a counter-clockwise loop, 0 below three points.
[[nodiscard]] double signed_area(const PlaneLoop& loop);

// The even-odd rule with a ray towards +u and strict comparisons: an edge
// (p, q) counts when it straddles the point's v and the point lies left of
// the edge's crossing.
[[nodiscard]] bool point_in_polygon(const PlaneLoop& loop, geometry::Point2 point);

}  // namespace vorel::tessellate
