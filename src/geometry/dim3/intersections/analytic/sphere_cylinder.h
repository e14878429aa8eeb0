#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/sphere.h"

// The closed-form sections of a sphere and a cylinder: the sphere's centre
// on the axis, a pole of the sphere on or next to the wall, or the sphere
// touching it.
namespace vorel::geometry::dim3::intersections::analytic {

// The sphere against the cylinder with the sphere's centre on the axis
// (within `linear_tolerance`): nothing when the sphere is smaller than the
// cylinder by more than the tolerance; the circle about the centre with the
// cylinder's radius, marked tangential, when the radii agree within it; else
// the two circles of the cylinder's radius at heights +-sqrt(R^2 - r^2) from
// the centre. Each circle has the cylinder's x direction and axis and runs
// over [0, 2pi], cut at the sphere's poles. A centre off the axis whose
// sphere touches the wall from either side within the tolerance gives the
// point of the wall nearest the centre; one with a pole of the sphere within
// 1000 linear tolerances of the wall (where marching stalls next to the
// pole) gives the section's one or two loops, each a cubic of Hermite
// pieces through its exact points within a hundredth of the tolerance, one
// curve from each pole within half the tolerance of the wall to the next,
// a loop that passes no such pole one curve from its point farthest from
// the poles; nothing for other centres off the axis, and for loops within
// 1000 tolerances of touching, which must be marched.
// `cylinder_first` puts the cylinder's pcurves first. Errors: InvalidOptions;
// Nurbs with the error of a Hermite curve; those of `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_cylinder(
    const Sphere& sphere, const Cylinder& cylinder, bool cylinder_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
