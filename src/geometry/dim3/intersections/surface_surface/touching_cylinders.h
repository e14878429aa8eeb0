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
// radii, within `linear_tolerance`:
// - the difference (radii apart by more than the tolerance): the thinner
//   cylinder lies inside the wider one and touches it from inside at one
//   point on the axes' common perpendicular. Every line of the thinner wall
//   meets the wider wall twice, once on each side of the touching point, so
//   the section is two loops, each once around the thinner cylinder, that
//   cross at the touching point. Each loop is given as two halves (open
//   branches), from the touching point to the thinner wall's line opposite
//   it and from there back, so that no branch begins where it ends. Each
//   half is sampled evenly in its angle about the thinner axis and fitted
//   like a trace (`fit_branch`), on denser samples while the fit is not
//   accepted (FitNotAccepted when it stays so).
// - the sum: the walls touch from outside at one point and meet nowhere
//   else: that point, marked tangent.
// Nothing for every other pair of cylinders. Parameters follow the order
// (a, b). Errors: InvalidOptions; Nurbs with the error of a fit.
[[nodiscard]] std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> touching_cylinders(
    const Cylinder& a, const Cylinder& b, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
