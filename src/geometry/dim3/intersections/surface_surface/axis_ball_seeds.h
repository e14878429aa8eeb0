#pragma once

#include <optional>

#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/surface_seeds.h"

// Seeds of the section of a ball about a point of an oblique circular
// cylinder's axis whose radius nearly equals the profile's.
namespace vorel::geometry::dim3::intersections::surface_surface {

// Seeds where a sphere meets a ruled surface whose profile is a circle (in
// either order), the sphere's centre on the line through the circles'
// centres within the linear tolerance and its radius R within a tenth of
// the profile's rho but more than the linear tolerance from it. With P
// the point at offset V along D from the circle about the sphere's centre,
// |P - C|^2 = R^2 reads |D|^2 V^2 + 2 rho (e(u) . D) V + rho^2 - R^2 = 0,
// e(u) the profile's unit radius: a quadratic in V at each angle u, whose
// two roots are the section's two curves. Where e(u) . D = 0 (the two
// points where D is square to the sphere's radius) the surfaces nearly
// touch, the curves pass each other close by (the nearer about
// sqrt(2 rho |R - rho|) from there), and
// the search's patches cannot part their normals there before its budget
// runs out. The seeds are the roots there, at the angles where a curve
// turns back in u (R < rho), at the ends of the ruled surface's window in u
// and at a few angles between, and where the curves cross the window's ends
// in v (linear in cos u and sin u), each on both prepared surfaces: every
// piece of the section within the window then holds one. None for any
// other pair, a sphere not prepared whole, or D within the angular
// tolerance of the profile's plane or its normal: the caller searches.
[[nodiscard]] std::optional<SurfaceSeeds> axis_ball_seeds(const PreparedSurface& a, const PreparedSurface& b,
                                                          const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
