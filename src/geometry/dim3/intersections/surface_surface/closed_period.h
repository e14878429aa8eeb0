#pragma once

#include <optional>

#include "geometry/dim2/axis2.h"
#include "geometry/dim3/nurbs/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// The period of `surface` along `direction` when its two domain edges across
// that direction meet: with [s, e] the knot domain along `direction` and
// [w0, w1] the other one, the points at s and at e are compared at the six
// even values w0 + (w1 - w0) k / 5 of the other parameter, and the surface
// is closed when every pair is at most `tolerance` (mm) apart. The period is
// then e - s; absent otherwise, for a NaN distance, and for a domain of zero
// or non-finite width (a period must be finite and positive).
[[nodiscard]] std::optional<double> closed_period(const nurbs::NurbsSurface& surface, dim2::Axis2 direction,
                                                  double tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
