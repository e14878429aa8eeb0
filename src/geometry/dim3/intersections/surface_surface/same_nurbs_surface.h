#pragma once

#include "geometry/dim3/nurbs/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// Whether `a` and `b` are copies of one NURBS surface: equal degrees, knot
// vectors equal knot by knot (exactly; a NaN knot equals nothing), control
// nets of the same shape, and every pair of homogeneous control points
// (w x, w y, w z, w) within `tolerance` times the larger of 1 and the two
// weights' magnitudes. Two such surfaces coincide wherever they are defined.
[[nodiscard]] bool same_nurbs_surface(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
