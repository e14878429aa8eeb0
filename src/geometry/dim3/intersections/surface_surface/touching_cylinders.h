#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_surface_intersections.h"

// Two cylinders whose axes cross without being parallel and whose walls
// touch at one point. The touching point is where marching and the patch
// seed search both fail (the normals agree there), but the closed geometry
// places it, and every other point of the section, directly.
namespace vorel::geometry::dim3::intersections::surface_surface {

// The section of two cylinders whose axes are not parallel (beyond
// `angular_tolerance`) and lie apart by the difference or the sum of the
// radii, the difference within a hundredth of the thinner radius, the sum
// within `linear_tolerance`:
// - the difference (radii apart by more than the tolerance): the thinner
//   cylinder lies inside the wider one and touches it from inside at one
//   point on the axes' common perpendicular, or nearly so. Every line of
//   the thinner wall near the touching line meets the wider wall twice,
//   once on each side of it. Touching within the tolerance, the section is
//   two loops, each once around the thinner cylinder, that cross at the
//   touching point. Passing wholly inside, it is two loops that pass each
//   other there; poking out, one loop that turns back on each side of the
//   touching line, where a line of the thinner wall touches the wider wall.
//   Either way it is given as four halves (open branches), each from the
//   touching line's angle (or the touching lines beside it) to the thinner
//   wall's line opposite it, or from there back, so that no branch begins
//   where it ends. Each half is sampled in its angle about the thinner axis,
//   densely where the heights bend next to the touch, and fitted like a
//   trace (`fit_branch`), on denser samples while the fit is not accepted
//   (FitNotAccepted when it stays so).
// - the sum: the walls touch from outside at one point and meet nowhere
//   else: that point, marked tangent.
// Nothing for every other pair of cylinders. Parameters follow the order
// (a, b). Errors: InvalidOptions; Nurbs with the error of a fit.
[[nodiscard]] std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> touching_cylinders(
    const Cylinder& a, const Cylinder& b, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
