#pragma once

#include <expected>
#include <functional>
#include <span>
#include <vector>

#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_intersection_branch.h"
#include "geometry/dim3/intersections/trace_state.h"
#include "geometry/dim3/surface.h"

// Open branches sampled from a closed geometry rather than marched: the
// samples are taken afresh, denser, while their fit falls short.
namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// The counts of samples tried: `first` doubled until the fit is accepted
// and the count is at least `least`, or the count reaches `most`.
struct SampleCounts {
    int first = 64;
    int least = 64;
    int most = 1024;
};

// `count` + 1 of the `dense` states, the first and the last among them,
// about even in `measure`, which rises along them from 0 to 1 (the share of
// the length up to each, say): a fit on even knots needs the samples spread
// evenly over its parameter, which follows the length. `dense` holds at
// least two states, and `measure` one value per state.
[[nodiscard]] std::vector<TraceState> evenly_picked(std::span<const TraceState> dense, std::span<const double> measure,
                                                    int count);

// The share of the length of the polyline through the states up to each.
[[nodiscard]] std::vector<double> length_shares(std::span<const TraceState> states);

// The open branch fitted (`fit_branch`) on `samples(count)` for the counts
// of `counts`; when a denser fit cannot be made, the last accepted one.
// A branch that is never accepted comes back as the densest fit, not
// accepted. Errors: Nurbs with the error of a fit.
[[nodiscard]] std::expected<SurfaceIntersectionBranch, IntersectionError> fit_sampled_branch(
    const Surface& a, const Surface& b, const std::function<std::vector<TraceState>(int)>& samples,
    const SampleCounts& counts, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
