/*
 * Runs every span of a curve against every patch of a surface through one `Search`, then turns
 * what it gathered into the answer. Overlaps are merged before the point hits are filtered,
 * because a hit is dropped when its parameter falls in a merged interval. A search that ends with
 * a reason for being incomplete is replaced by a second one that also looks for partial stretches.
 */
#include "geometry/dim3/intersections/curve_surface/intersect_curve_surface.h"

#include <algorithm>
#include <utility>

#include "geometry/dim3/intersections/curve_surface/search.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::intersections::curve_surface {

namespace {

using Overlap = CurveSurfaceIntersection::Overlap;

bool lies_in_any(double t, const std::vector<Overlap>& overlaps, double slack) {
    return std::ranges::any_of(overlaps, [&](const Overlap& o) { return t >= o.start - slack && t <= o.end + slack; });
}

}  // namespace

std::vector<Overlap> merge_overlaps(std::vector<Overlap> overlaps, double step_tolerance) {
    for (Overlap& o : overlaps) {
        if (support::total_cmp(o.end, o.start) < 0) std::swap(o.start, o.end);
    }
    std::ranges::stable_sort(overlaps, [](const Overlap& a, const Overlap& b) {
        return support::total_cmp(a.start, b.start) < 0;
    });
    std::vector<Overlap> merged;
    for (const Overlap& o : overlaps) {
        // Sorted by start, an interval need only be compared with the last merged one. With a
        // tolerance of 0.01, [0, 0.5] and [0.505, 1] join into [0, 1], while [0.52, 1] stays
        // apart.
        if (!merged.empty() && o.start <= merged.back().end + step_tolerance) {
            // The next interval may end inside the current one: [0, 1] followed by [0.2, 0.6] must
            // still end at 1.
            merged.back().end = std::max(merged.back().end, o.end);
        } else {
            merged.push_back(o);
        }
    }
    return merged;
}

namespace {

// The answer of a finished search: its point hits outside the merged
// overlaps, then the overlaps, and its reasons.
CurveSurfaceIntersections results_of(const Search& search, double step_tolerance) {
    CurveSurfaceIntersections result;
    const std::vector<Overlap> overlaps = merge_overlaps(search.overlaps(), step_tolerance);
    for (const CurveSurfaceIntersection::Point& hit : search.hits()) {
        if (!lies_in_any(hit.t, overlaps, step_tolerance)) result.intersections.emplace_back(hit);
    }
    for (const Overlap& o : overlaps) result.intersections.emplace_back(o);
    result.incomplete = search.incomplete();
    return result;
}

}  // namespace

std::expected<CurveSurfaceIntersections, IntersectionError> intersect_prepared_curve_surface(
    const PreparedCurve& curve, const PreparedSurface& surface, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});

    CurveSurfaceIntersections result;
    // Unusable weights give an empty answer with a reason, not an error, so no hits means a miss
    // only when `incomplete` is empty.
    if (!curve.has_usable_weights() || !surface.has_usable_weights()) {
        result.incomplete.push(IntersectionIncompleteReason::InvalidWeights);
        return result;
    }

    // Each call starts a fresh `Search`, whose hits, overlaps and budget are shared by all its
    // pairs.
    const auto searched = [&](bool find_stretches) {
        Search search(curve, surface, options, find_stretches);
        for (const CurvePiece& span : curve.spans()) {
            for (const SurfacePiece& patch : surface.patches()) search.visit(span, patch);
        }
        return search;
    };
    // A span lying on the surface over part of its length splits into ever
    // smaller touching pieces until the search gives up: only then is it
    // searched again looking for such stretches.
    const Search plain = searched(false);
    if (plain.incomplete().empty()) return results_of(plain, options.step_tolerance);
    // Nothing is carried over from the first search, and this answer stands even if it is
    // incomplete too.
    return results_of(searched(true), options.step_tolerance);
}

}  // namespace vorel::geometry::dim3::intersections::curve_surface
