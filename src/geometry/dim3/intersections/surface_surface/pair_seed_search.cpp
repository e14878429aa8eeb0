#include "geometry/dim3/intersections/surface_surface/pair_seed_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "geometry/dim3/intersections/curve_segment.h"
#include "geometry/dim3/intersections/hull_off_sphere.h"
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"
#include "geometry/dim3/intersections/surface_surface/normal_cone.h"
#include "geometry/dim3/intersections/surface_surface/seed_patches.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// The angle (rad) between the two axes taken as undirected lines.
double axis_angle(const NormalCone& a, const NormalCone& b) {
    const double theta = std::acos(std::clamp(dot(a.axis, b.axis), -1.0, 1.0));
    const double other = std::numbers::pi - theta;
    return std::isnan(other) ? theta : std::min(theta, other);
}

}  // namespace

std::expected<SurfaceSeeds, IntersectionError> pair_seeds(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b,
                                                          const IntersectionOptions& options,
                                                          std::span<const KnownBall> known,
                                                          std::array<std::optional<Sphere>, 2> spheres) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    if (!has_usable_weights(a) || !has_usable_weights(b)) {
        SurfaceSeeds refused;
        refused.incomplete.push(IntersectionIncompleteReason::InvalidWeights);
        return refused;
    }
    PairSeedSearch search{options, known, spheres};
    auto patches_a = a.bezier_spans();
    if (!patches_a) return std::unexpected(IntersectionError::Nurbs{std::move(patches_a.error())});
    if (patches_a->empty()) return std::move(search).finish();
    // b's patches are the same for every patch of a: cut them once.
    auto patches_b = b.bezier_spans();
    if (!patches_b) return std::unexpected(IntersectionError::Nurbs{std::move(patches_b.error())});
    for (const nurbs::BezierSurface& patch_a : *patches_a) {
        for (const nurbs::BezierSurface& patch_b : *patches_b) {
            // With no visits left every further pair would only raise the
            // same reason: stop rather than walk pair lists of any length.
            if (search.gave_up()) return std::move(search).finish();
            if (search.budget() == 0) {
                search.report(IntersectionIncompleteReason::SearchLimitReached);
                return std::move(search).finish();
            }
            auto visited = search.visit(patch_a, patch_b, 0);
            if (!visited) return std::unexpected(std::move(visited.error()));
        }
    }
    return std::move(search).finish();
}

SurfaceSeeds PairSeedSearch::finish() && {
    dedup_seeds(results_.seeds, options_.linear_tolerance, options_.step_tolerance);
    return std::move(results_);
}

std::expected<void, IntersectionError> PairSeedSearch::visit(const nurbs::BezierSurface& patch_a,
                                                             const nurbs::BezierSurface& patch_b, std::size_t depth) {
    if (gave_up_) return {};
    if (budget_ == 0) {
        report(IntersectionIncompleteReason::SearchLimitReached);
        return {};
    }
    --budget_;

    const double margin = std::max(options_.box_margin, 0.0);
    const BBox box_a = patch_box(patch_a);
    const BBox box_b = patch_box(patch_b);
    if (!box_a.grown(2.0 * margin).intersects(box_b, margin)) return {};
    if (is_known(box_a, box_b) || is_off_sphere(patch_a, patch_b)) return {};

    const auto cone_a = cone_of(patch_a, true);
    const auto cone_b = cone_of(patch_b, false);
    bool split_a = true;
    if (cone_a && cone_b) {
        const double spread = cone_a->half_angle + cone_b->half_angle + options_.angular_tolerance;
        if (axis_angle(*cone_a, *cone_b) > spread) {
            // No parallel normals: every branch through the pair crosses a
            // boundary of one of the two patches.
            auto first = collect_surface_boundaries(results_, patch_a.as_nurbs(), patch_b.as_nurbs(), true, options_);
            if (!first) return first;
            auto second = collect_surface_boundaries(results_, patch_b.as_nurbs(), patch_a.as_nurbs(), false, options_);
            // A boundary search that stayed partial leaves the whole answer
            // partial. Near-parallel surfaces (a torus and its copy turned
            // by 1e-4 rad) have thousands of such pairs, each spending a
            // boundary search's full budget: give up at the first.
            if (!results_.incomplete.empty()) gave_up_ = true;
            return second;
        }
        split_a = cone_a->half_angle >= cone_b->half_angle;
    } else if (cone_a || cone_b) {
        // The patch without a cone is split while it is the larger: one that
        // holds a degenerate point (a pole) never gets a cone, and once it is
        // small only the other patch's box, shrinking, can clear it.
        const double without = CurvePiece::box_diagonal(cone_a ? box_b : box_a);
        const double with = CurvePiece::box_diagonal(cone_a ? box_a : box_b);
        split_a = (without >= with) != static_cast<bool>(cone_a);
    } else {
        split_a = CurvePiece::box_diagonal(box_a) >= CurvePiece::box_diagonal(box_b);
    }
    if (depth >= options_.max_depth) {
        // The answer is partial now whatever the other pairs give: searching
        // them would only cost time (seconds next to a tangency).
        report(IntersectionIncompleteReason::SeedDepthLimit);
        gave_up_ = true;
        return {};
    }
    return visit_quarters(patch_a, patch_b, split_a, depth);
}

bool PairSeedSearch::is_known(const BBox& box_a, const BBox& box_b) const {
    const auto corners_a = box_a.corners();
    const auto corners_b = box_b.corners();
    if (!corners_a || !corners_b) return false;
    return std::ranges::any_of(known_, [&](const KnownBall& ball) {
        const auto inside = [&](const Point3& corner) { return distance(corner, ball.centre) <= ball.radius; };
        return std::ranges::all_of(*corners_a, inside) || std::ranges::all_of(*corners_b, inside);
    });
}

bool PairSeedSearch::is_off_sphere(const nurbs::BezierSurface& patch_a, const nurbs::BezierSurface& patch_b) const {
    const double margin = options_.linear_tolerance;
    const auto is_off = [&](const nurbs::BezierSurface& patch, const std::optional<Sphere>& sphere) {
        return sphere && is_hull_off_sphere(patch.control_points().points(), *sphere, margin);
    };
    return is_off(patch_a, spheres_[1]) || is_off(patch_b, spheres_[0]);
}

std::optional<NormalCone> PairSeedSearch::cone_of(const nurbs::BezierSurface& patch, bool first) const {
    auto cone = NormalCone::from_patch(patch, options_.linear_tolerance);
    const auto& sphere = spheres_[first ? 0 : 1];
    if (!cone && sphere) cone = NormalCone::about_centre(patch, sphere->frame.origin, options_.linear_tolerance);
    return cone;
}

std::expected<void, IntersectionError> PairSeedSearch::visit_quarters(const nurbs::BezierSurface& patch_a,
                                                                      const nurbs::BezierSurface& patch_b, bool split_a,
                                                                      std::size_t depth) {
    auto parts = quarters(split_a ? patch_a : patch_b);
    if (!parts) return std::unexpected(IntersectionError::Nurbs{std::move(parts.error())});
    for (nurbs::BezierSurface& part : *parts) {
        auto visited = split_a ? visit(part, patch_b, depth + 1) : visit(patch_a, part, depth + 1);
        if (!visited) return visited;
    }
    return {};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
