#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/torus.h"

// The cylinder and the ring torus that are apart, touch at one point, or
// share an axis.
namespace vorel::geometry::dim3::intersections::analytic {

// The cylinder against the ring torus (major radius above minor radius plus
// `linear_tolerance`), read from the distance of the torus's tube centre
// circle to the cylinder's axis over the whole circle: nothing when it stays
// above the sum of the cylinder's and the tube's radii by more than the
// tolerance, or below their difference (the tube inside the cylinder); the
// point where the tube touches the wall when the nearest approach is that
// sum within the tolerance at one place of the circle (where marching finds
// no direction). Nothing for every other placement: those must be marched.
// Errors: InvalidOptions.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> cylinder_torus(
    const Cylinder& cylinder, const Torus& torus, const IntersectionOptions& options);

// A cylinder about the torus's axis (directions within `angular_tolerance`,
// the torus's centre within `linear_tolerance` of the cylinder's axis), of
// radius a: with d = a - R, nothing when |d| exceeds r by more than the
// tolerance; the equator it touches (radius a at the centre's height),
// marked tangential, when |d| is r within it; else the two circles of
// radius a at heights +-sqrt(r^2 - d^2). Nothing decided (nullopt) for any
// other placement or a torus whose tube reaches its axis. `torus_first`
// puts the torus's pcurves first. Errors: InvalidOptions; those of
// `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> coaxial_cylinder_torus(
    const Cylinder& cylinder, const Torus& torus, bool torus_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
