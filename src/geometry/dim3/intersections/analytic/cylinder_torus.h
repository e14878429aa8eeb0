#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/torus.h"

// The cylinder and the ring torus that are apart, touch at one point, share
// an axis, or continue one another (a straight tube leaving a bend).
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

// A cylinder of the tube's radius (within `linear_tolerance`) whose axis is
// tangent to the torus's tube centre circle (square to the torus's axis
// within `angular_tolerance`, in its equator plane and R from its centre
// within the tolerance), the tube continued straight past the meridian
// plane through the point P where the axis touches the circle: the walls
// touch along the meridian circle about P (radius r, marked tangential) and
// cross along a loop through that circle's two points off the equator, x =
// R - y^2 / 4R on the frame at the torus's centre with x towards P and y
// along the axis, reaching 2 sqrt(R r) along the axis either way. Each of
// the circle and the loop comes as two arcs between those two points, the
// loop's a cubic of Hermite pieces through its exact points within a
// hundredth of the tolerance. Nothing decided (nullopt) for any other
// placement or a torus whose tube reaches its axis. `torus_first` puts the
// torus's pcurves first. Errors: InvalidOptions; Nurbs with the error of
// building the loop's arcs; those of `sections_between`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> continuing_cylinder_torus(
    const Cylinder& cylinder, const Torus& torus, bool torus_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
