#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"

// The closed forms of surface-surface intersection, chosen by the kinds of
// the two surfaces.
namespace vorel::geometry::dim3::intersections::analytic {

// Two spheres: coincident when their centres and radii agree within
// `linear_tolerance`; nothing when they are apart or one holds the other;
// the touching point on the line of centres when they touch within the
// tolerance; else the circle about that line through both, its frame's x
// axis across the line and z along it from `a` to `b`, over [0, 2pi].
// Errors: InvalidOptions; those of `sections_for`.
[[nodiscard]] std::expected<AnalyticSurfaceIntersection, IntersectionError> sphere_sphere(
    const Sphere& a, const Sphere& b, const IntersectionOptions& options);

// The closed form of `a` against `b` with pcurves in that order: plane with
// sphere, plane with cylinder, sphere with cylinder, plane with cone, cone
// with cylinder, cylinder with torus, sphere with torus (each either way
// round), sphere with sphere, cylinder with cylinder and torus with torus.
// Nothing for every other pair of kinds, two planes included, and for the
// placements of a sphere and a cylinder, of two cylinders, of a cylinder or
// a sphere and a torus, of two tori or of a cone with a plane or a cylinder
// that have no closed form here. A surface of revolution that traces a
// ring torus (`revolved_torus`) answers as that torus, with its pcurves
// mapped onto its own parameters. Errors: those of the closed form.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> intersect_analytic_surfaces(
    const Surface& a, const Surface& b, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
