#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_surface/normal_cone.h"
#include "geometry/dim3/intersections/surface_surface/surface_seeds.h"
#include "geometry/dim3/intersections/surface_surface/touching_points.h"
#include "geometry/dim3/nurbs/bezier_surface.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/sphere.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// Seeds of the intersection of two NURBS surfaces, neither of them planar:
// pairs of Bezier patches, one of each surface, are split until their normal
// cones are apart, and such a pair is seeded where the boundary curves of
// each patch cross the other patch. Pairs whose boxes are apart are
// dropped; a pair still undecided at the depth limit raises SeedDepthLimit
// and ends the search (the seeds found so far are kept), and so does a
// boundary intersection that stays partial. No branches. A weight of either surface that is not finite and
// positive leaves the answer empty with InvalidWeights. A patch pair of
// which either box lies inside one of the `known` balls is dropped too: the
// pair's section lies in both boxes, and the caller has the section there. `spheres` holds a surface that is a
// sphere (first for a, second for b): a patch of it without a cone of its own (one holding a pole) is given the cone
// of `NormalCone::about_centre` about its centre, and a pair is dropped where the other patch's hull lies off it
// (`is_hull_off_sphere`). Errors: InvalidOptions (checked first), those of cutting and splitting patches and of the
// boundary intersections.
[[nodiscard]] std::expected<SurfaceSeeds, IntersectionError> pair_seeds(
    const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, const IntersectionOptions& options,
    std::span<const KnownBall> known = {}, std::array<std::optional<Sphere>, 2> spheres = {});

// The state of one surface-pair seed search: the results so far and the
// visits left, shared by every patch pair.
class PairSeedSearch {
public:
    // Patch-pair visits one search may make over all pairs together.
    static constexpr std::size_t visit_budget = piece_pair_budget;

    explicit PairSeedSearch(const IntersectionOptions& options, std::span<const KnownBall> known = {},
                            std::array<std::optional<Sphere>, 2> spheres = {})
        : options_(options), known_(known), spheres_(spheres) {}

    // One pair, patch_a from the caller's first surface: dropped when the
    // boxes are apart, seeded on its boundaries when the cones are apart,
    // else the patch with the wider cone (without cones, the larger box) is
    // split into quarters, each visited with the other patch one level
    // deeper. Every call spends a visit; with none left it only raises
    // SearchLimitReached, and after a pair reached the depth limit or a
    // boundary search stayed partial it does nothing.
    [[nodiscard]] std::expected<void, IntersectionError> visit(const nurbs::BezierSurface& patch_a,
                                                               const nurbs::BezierSurface& patch_b, std::size_t depth);

    // Adds `reason` to the results unless they hold it.
    void report(IntersectionIncompleteReason reason) { results_.incomplete.push(reason); }

    [[nodiscard]] const SurfaceSeeds& results() const { return results_; }
    // Gives the results up, after dropping repeated seeds.
    [[nodiscard]] SurfaceSeeds finish() &&;
    [[nodiscard]] std::size_t budget() const { return budget_; }
    // Whether a pair reached the depth limit or a pair's boundary search
    // stayed partial: every later visit returns at once.
    [[nodiscard]] bool gave_up() const { return gave_up_; }

private:
    // Visits the quarters of patch_a (when `split_a`) or of patch_b, each
    // with the other patch unchanged.
    [[nodiscard]] std::expected<void, IntersectionError> visit_quarters(const nurbs::BezierSurface& patch_a,
                                                                        const nurbs::BezierSurface& patch_b,
                                                                        bool split_a, std::size_t depth);

    // Whether either box lies inside one known ball.
    [[nodiscard]] bool is_known(const BBox& box_a, const BBox& box_b) const;

    // Whether either patch lies off the other surface, that being a sphere.
    [[nodiscard]] bool is_off_sphere(const nurbs::BezierSurface& patch_a, const nurbs::BezierSurface& patch_b) const;

    // The cone of a patch of the first (`first`) or the second surface.
    [[nodiscard]] std::optional<NormalCone> cone_of(const nurbs::BezierSurface& patch, bool first) const;

    IntersectionOptions options_;
    std::span<const KnownBall> known_;
    std::array<std::optional<Sphere>, 2> spheres_;
    SurfaceSeeds results_;
    std::size_t budget_ = visit_budget;
    bool gave_up_ = false;
};

}  // namespace vorel::geometry::dim3::intersections::surface_surface
