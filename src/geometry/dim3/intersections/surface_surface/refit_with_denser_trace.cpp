#include "geometry/dim3/intersections/surface_surface/refit_with_denser_trace.h"

#include <cmath>
#include <utility>

#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"
#include "geometry/dim3/intersections/surface_surface/tracer.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

constexpr int refit_passes = 4;

// Whether a fit with deviation `candidate` beats one with `current`: a
// strictly smaller deviation, or a number against NaN, so that a branch
// whose deviation could not be measured never blocks a measured one.
bool is_better_deviation(double candidate, double current) {
    if (std::isnan(current)) return !std::isnan(candidate);
    return candidate < current;
}

}  // namespace

std::expected<SurfaceIntersectionBranch, IntersectionError> refit_with_denser_trace(
    const Surface& surface_a, const Surface& surface_b, const nurbs::NurbsSurface& nurbs_a,
    const nurbs::NurbsSurface& nurbs_b, const TraceState& seed, SurfaceIntersectionBranch branch,
    IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    SurfaceIntersectionBranch current = std::move(branch);
    for (int pass = 0; pass < refit_passes; ++pass) {
        options.min_step *= 0.5;
        options.max_step *= 0.5;
        auto trace = trace_from_seed(nurbs_a, nurbs_b, seed, options);
        if (!trace) return current;
        const std::size_t count = trace->points.size();
        if (count < 2 || count > max_refit_trace_points) return current;
        auto refit = fitting::fit_branch(surface_a, surface_b, std::move(trace->points), trace->closed, options);
        if (!refit) return std::unexpected(IntersectionError::Nurbs{refit.error()});
        if (!is_better_deviation(refit->deviation, current.deviation)) return current;
        current = std::move(*refit);
        if (current.accepted) return current;
    }
    return current;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
