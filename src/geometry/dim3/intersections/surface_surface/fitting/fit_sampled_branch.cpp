/*
 * Fits an open branch by sampling a section at doubling counts and handing each set to
 * `fit_branch` until one is good enough; the two helpers thin a dense run of states to samples
 * spread evenly by a measure such as length.
 */
#include "geometry/dim3/intersections/surface_surface/fitting/fit_sampled_branch.h"

#include <optional>
#include <utility>

#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

std::vector<TraceState> evenly_picked(std::span<const TraceState> dense, std::span<const double> measure, int count) {
    std::vector<TraceState> points{dense.front()};
    std::size_t next = 1;
    for (int k = 1; k < count; ++k) {
        const double wanted = static_cast<double>(k) / count;
        while (next + 1 < dense.size() && measure[next] < wanted) ++next;
        // Stepping past the picked state keeps it from being taken twice, and the last is left for
        // the end. Sparse input gives fewer points: measures 0, 0.1, 0.2, 0.9, 1 with `count` 4
        // yield only 0, 0.9 and 1.
        if (next + 1 < dense.size()) points.push_back(dense[next++]);
    }
    points.push_back(dense.back());
    return points;
}

std::vector<double> length_shares(std::span<const TraceState> states) {
    std::vector<double> shares{0.0};
    shares.reserve(states.size());
    for (std::size_t i = 1; i < states.size(); ++i) {
        shares.push_back(shares.back() + distance(states[i].point, states[i - 1].point));
    }
    // The total is divided last, so it stays whole for the shares before it.
    for (double& share : shares) share /= shares.back();
    return shares;
}

std::expected<SurfaceIntersectionBranch, IntersectionError> fit_sampled_branch(
    const Surface& a, const Surface& b, const std::function<std::vector<TraceState>(int)>& samples,
    const SampleCounts& counts, const IntersectionOptions& options) {
    // The last accepted fit, kept in case a denser one cannot be made.
    std::optional<SurfaceIntersectionBranch> accepted;
    for (int count = counts.first;; count *= 2) {
        auto branch = fit_branch(a, b, samples(count), false, options);
        if (!branch && accepted) return std::move(*accepted);
        if (!branch) return std::unexpected(IntersectionError::Nurbs{std::move(branch.error())});
        if ((branch->accepted && count >= counts.least) || count >= counts.most) return std::move(*branch);
        // Reached with an accepted fit only while `count` is below `least`.
        if (branch->accepted) accepted = std::move(*branch);
    }
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
