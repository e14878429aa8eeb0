#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"

// The closed-form sections of a sphere and an oblique circular cylinder (a
// circle moved along a direction) one of whose circles lies on the sphere.
namespace vorel::geometry::dim3::intersections::analytic {

// The sphere against a ruled surface whose profile is a circle, where the
// circle of the surface at some v (the profile moved by v D) lies on the
// sphere within `linear_tolerance`: its centre on the line through the
// sphere's centre square to the circle's plane, its points at the sphere's
// radius. Both surfaces are quadrics, so the rest of the section is a
// second conic: the mirror image of that circle in the plane through the
// sphere's centre square to D (the mirror moves a point along D only and
// keeps its distance from the centre). The two circles cross where D is
// square to the sphere's radius, where the surfaces touch, and both run
// over [0, 2pi] of the profile's angle, cut at the sphere's poles. Nothing
// (no closed form) for another profile, where no circle of the surface lies
// on the sphere, or where D is square to the profile's plane within
// `angular_tolerance` (the two circles then nearly coincide). `ruled_first`
// puts the ruled surface's pcurves first. Errors: InvalidOptions; those of
// `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_ruled(
    const Sphere& sphere, const RuledSurface& ruled, bool ruled_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
