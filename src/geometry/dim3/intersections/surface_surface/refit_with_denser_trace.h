#pragma once

#include <expected>

#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_intersection_branch.h"
#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// Traces beyond this many points are not refitted: the fit's systems grow
// with the square of the count.
inline constexpr std::size_t max_refit_trace_points = 512;

// A branch whose fit was not accepted, retraced from `seed` on the NURBS
// forms `nurbs_a` and `nurbs_b` with ever smaller steps and refitted onto
// `surface_a` and `surface_b`: at most four passes, each halving
// `min_step` and `max_step` of `options` (which keep the last values).
// A refit replaces the current branch only when its deviation is strictly
// smaller (any number beats a NaN deviation); the passes end at the first
// accepted branch, at a retrace that is missing or has fewer than 2 or more
// than `max_refit_trace_points` points, or at a refit that is no better, and
// the current branch is returned, accepted or not. The retraces' reasons are
// discarded. Errors: InvalidOptions for options that fail
// `IntersectionOptions::is_valid` on entry; Nurbs with the error of a refit
// (the branch is then dropped).
[[nodiscard]] std::expected<SurfaceIntersectionBranch, IntersectionError> refit_with_denser_trace(
    const Surface& surface_a, const Surface& surface_b, const nurbs::NurbsSurface& nurbs_a,
    const nurbs::NurbsSurface& nurbs_b, const TraceState& seed, SurfaceIntersectionBranch branch,
    IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
