/*
 * Thins a list of seeds in place, keeping the first of those that repeat one another and the order
 * of the rest.
 */
#include "geometry/dim3/intersections/surface_surface/surface_seeds.h"

#include "geometry/dim3/intersections/surface_surface/trace_state.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

bool repeats(const TraceState& seed, const TraceState& kept, double linear_tolerance, double step_tolerance) {
    // Either closeness is enough: seeds at one point count as repeats however far apart their
    // parameters are.
    if (parameter_distance(seed, kept) <= 10.0 * step_tolerance) return true;
    return distance(seed.point, kept.point) <= linear_tolerance;
}

}  // namespace

void dedup_seeds(std::vector<TraceState>& seeds, double linear_tolerance, double step_tolerance) {
    std::vector<TraceState> kept;
    kept.reserve(seeds.size());
    for (const TraceState& seed : seeds) {
        bool repeated = false;
        // Only kept seeds count: with parameters far apart and a linear tolerance of 1, points at
        // 0, 0.8 and 1.6 leave 0 and 1.6.
        for (const TraceState& k : kept) {
            if (repeats(seed, k, linear_tolerance, step_tolerance)) {
                repeated = true;
                break;
            }
        }
        if (!repeated) kept.push_back(seed);
    }
    seeds = std::move(kept);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
