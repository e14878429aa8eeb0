#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/torus.h"

// The closed-form section of two ring tori about one axis.
namespace vorel::geometry::dim3::intersections::analytic {

// The torus `a` against the torus `b` with `b`'s axis on `a`'s (direction
// within `angular_tolerance` either way, centre within `linear_tolerance`
// of the line); each major radius above its minor radius plus the
// tolerance. Both are surfaces of revolution about the axis, so they meet
// in circles about it, one through each point where their tube circles meet
// in a half plane through the axis: coincident when the tube circles agree
// within `linear_tolerance`; nothing when they are apart, nested or
// concentric; one circle, marked tangential, where they touch within the
// tolerance; else two circles. Each circle has `a`'s x direction and axis
// and runs over [0, 2pi]; pcurves in the order a, b. Nothing for any other
// placement or a torus whose tube reaches its axis: those must be marched.
// Errors: InvalidOptions; those of `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> torus_torus(
    const Torus& a, const Torus& b, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
