#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/plane.h"

// Closed-form sections of a cone with a surface that shares its axis: a
// plane across the axis and a coaxial cylinder, both of which meet the cone
// in circles about the axis.
namespace vorel::geometry::dim3::intersections::analytic {

// The plane against the cone with the plane's normal along the axis (within
// `angular_tolerance`): the apex when the plane passes through it (within
// `linear_tolerance`), else the circle about the axis where the plane cuts
// the cone (on either nappe), with the cone's x direction and axis, over
// [0, 2pi]. Nothing for a plane at any other angle, or a cone so flat or so
// thin that it is a plane or a cylinder to the tolerances: those must be
// marched. `cone_first` puts the cone's pcurves first. Errors:
// InvalidOptions; those of `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> plane_cone(
    const Plane& plane, const Cone& cone, bool cone_first, const IntersectionOptions& options);

// The cone against a cylinder whose axis is the cone's (direction within
// `angular_tolerance`, offset within `linear_tolerance`): the two circles of
// the cylinder's radius where the cone's radius about the axis is the
// cylinder's, one on each nappe, with the cone's x direction and axis, over
// [0, 2pi]. Nothing for any other placement, or a cone that is a plane or a
// cylinder to the tolerances. `cone_first` puts the cone's pcurves first.
// Errors: InvalidOptions; those of `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> cone_cylinder(
    const Cone& cone, const Cylinder& cylinder, bool cone_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
