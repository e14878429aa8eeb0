#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_intersection_branch.h"
#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/surface_periodicity.h"
#include "geometry/nurbs/nurbs_error.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// Makes parameters that wrap around continuous along a trace: each point's
// component at `u_index` (and `v_index`) is moved by whole periods of the
// `periodicity` to within half a period of the previous, already unwrapped
// point. Indices count the parameters of a TraceState: 0 and 1 for the
// first surface, 2 and 3 for the second. Non-finite values stay as they
// are, and so does every value when a period is not finite and positive.
void unwrap_surface_parameters(std::span<TraceState> points, const SurfacePeriodicity& periodicity, std::size_t u_index,
                               std::size_t v_index);

// Turns one trace into an intersection branch on the surfaces themselves
// (not their NURBS forms): the trace is oriented so that the key
// 1e9 u_a + 1e6 v_a + 1e3 u_b + v_b does not decrease from its first to its
// last point, its parameters are projected onto each surface and unwrapped
// across seams, and it is fitted on chord-length parameters: a closed trace
// by interpolation, an open one by least squares. With
// `recognize_analytic` straight (and, once recognised, circular) branches
// become exact curves when the whole branch still validates within
// `simplification_tolerance` and within the larger of `fit_tolerance` and
// the fit's own deviation. The branch is accepted when its largest trace
// gap is within `fit_tolerance` and its deviation within
// `simplification_tolerance`. Errors: InsufficientInterpolationPoints
// { 2, n } for fewer than two points, DegenerateInterpolationSamples for a
// trace of at most 1e-9 mm, and those of the projections and the fits.
[[nodiscard]] std::expected<SurfaceIntersectionBranch, geometry::nurbs::NurbsError> fit_branch(
    const Surface& surface_a, const Surface& surface_b, std::vector<TraceState> points, bool closed,
    const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
