#pragma once

#include "geometry/dim3/surface.h"
#include "geometry/point2.h"

// How far a parameter step moves a surface's point, for turning lengths
// into distances in the surface's chart.
namespace vorel::geometry::dim3 {

// `length`, a distance in space, as a distance in the parameters of
// `surface` over the rectangle from `min` to `max`: a parameter step moves a
// point by at most the surface's largest speed |dP/du| or |dP/dv| there
// (sampled on a 3 x 3 grid), so points farther
// apart than `length` in space are farther apart than this in the chart.
// The parameters of a plane are lengths and keep it; the angles of a sphere
// of radius 1e6 take a millionth of it. `length` itself where the speed is
// not finite and positive.
[[nodiscard]] double length_in_parameters(const Surface& surface, Point2 min, Point2 max, double length);

}  // namespace vorel::geometry::dim3
