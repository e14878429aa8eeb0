#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_intersection_branch.h"
#include "geometry/dim3/intersections/surface_surface/coefficient_net.h"
#include "geometry/dim3/intersections/surface_surface/patch_edge.h"
#include "geometry/dim3/intersections/surface_surface/plane_equation.h"
#include "geometry/dim3/intersections/surface_surface/surface_seeds.h"
#include "geometry/dim3/intersections/trace_state.h"
#include "geometry/dim3/nurbs/bezier_surface.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/point2.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// Seeds of the intersection of two NURBS surfaces when one of them is
// planar: the first when both are. Nothing when neither surface's control
// points lie in one plane within the linear tolerance (the caller then runs
// the surface-pair search). The other surface is cut into Bezier patches,
// each classified against the plane by the signs of its control points'
// plane distances, seeded on its edges or split into quarters; patches that
// touch the plane along a boundary edge give finished tangential branches.
// A weight of either surface that is not finite and positive leaves the
// answer empty with InvalidWeights. Errors: InvalidOptions (checked first),
// those of cutting patches and of the boundary intersections.
[[nodiscard]] std::expected<std::optional<SurfaceSeeds>, IntersectionError> planar_seeds(
    const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, const IntersectionOptions& options);

// The seeds that the boundary points of one patch give: a seed per point that
// lands on the planar surface, and how many fell off it.
struct PatchSeeds {
    std::vector<TraceState> seeds;
    std::size_t misses = 0;
};

// The state of one plane-surface seed search, which reads both surfaces and
// must not outlive them: the results so far and the visits left.
class PlanarSeedSearch {
public:
    // Patch visits one search may make over all patches together.
    static constexpr std::size_t visit_budget = piece_pair_budget;

    PlanarSeedSearch(const nurbs::NurbsSurface& planar, const nurbs::NurbsSurface& other, bool planar_is_first,
                     PlaneEquation plane, const IntersectionOptions& options);

    // Visits every patch of the other surface at depth 0, then drops
    // repeated seeds. The first error ends the search with it.
    [[nodiscard]] std::expected<SurfaceSeeds, IntersectionError> run() &&;

    // One patch: pruned by its box or by the signs of its plane distances,
    // reported as lying in the plane, seeded on its edges, resolved as a
    // tangential contact, or split into quarters one level deeper. Every
    // call spends a visit; with none left it only raises SearchLimitReached.
    [[nodiscard]] std::expected<void, IntersectionError> visit(const nurbs::BezierSurface& patch, std::size_t depth);

    // Adds `reason` to the results unless they hold it.
    void report(IntersectionIncompleteReason reason) { results_.incomplete.push(reason); }

    // Seeds where the planar surface's boundaries cross the patch, appended
    // to the results without a repeat test.
    [[nodiscard]] std::expected<void, IntersectionError> boundary_seeds(const nurbs::BezierSurface& patch);

    // The branches along the patch edges that lie in the plane, with the rest
    // of the patch off it and the patch tangent to the plane all along them,
    // in edge order. `c` holds the weighted and `d` the plain plane distances
    // of the patch's control points.
    [[nodiscard]] std::expected<std::vector<SurfaceIntersectionBranch>, IntersectionError> tangency_branches(
        const nurbs::BezierSurface& patch, const CoefficientNet& c, const CoefficientNet& d) const;
    // Whether the edge has a control point in the plane and the patch normal
    // at every such control point is parallel to the plane's.
    [[nodiscard]] bool edge_is_tangential(const nurbs::BezierSurface& patch, PatchEdge edge,
                                          const CoefficientNet& d) const;
    // Whether some control point in the plane has a normal parallel to the
    // plane's where the surface at its grid parameter lies in the plane too,
    // within the box of the planar surface.
    [[nodiscard]] bool touches_tangentially(const nurbs::BezierSurface& patch, const CoefficientNet& d) const;

    [[nodiscard]] const SurfaceSeeds& results() const { return results_; }
    [[nodiscard]] std::size_t budget() const { return budget_; }

private:
    // Seeds at both ends of an edge that lies in the plane while the rest of
    // the patch lies strictly on one side.
    [[nodiscard]] std::optional<PatchSeeds> edge_touch_seeds(const nurbs::BezierSurface& patch,
                                                             const CoefficientNet& c) const;
    // Seeds at the edge roots of a patch whose weighted distances `c` are
    // monotone along u or v, and whose edges across that way are each
    // crossed at most once by the plain distances `d`.
    [[nodiscard]] std::optional<PatchSeeds> monotone_seeds(const nurbs::BezierSurface& patch, const CoefficientNet& c,
                                                           const CoefficientNet& d) const;
    // Seeds where the plane leaves a patch one of whose edges collapses onto
    // a point in the plane (a sphere's pole), off that point: a section
    // through the pole runs on out of the patch there. Nothing when no edge
    // collapses onto the plane or no root lies off the pole; splitting such
    // a patch would only shrink it along the section, where the surfaces
    // part as the square of the distance from the pole, into nets that lie
    // within the tolerance of the plane.
    [[nodiscard]] std::optional<PatchSeeds> pole_exit_seeds(const nurbs::BezierSurface& patch,
                                                            const CoefficientNet& c) const;
    // The root of the plane distance along an edge by bisection, if the edge
    // has a sign change (or an end on the plane); over its varying
    // parameters [t0, t1] only in the second form.
    [[nodiscard]] std::optional<double> edge_root(const nurbs::BezierSurface& patch, PatchEdge edge) const;
    [[nodiscard]] std::optional<double> edge_root(const nurbs::BezierSurface& patch, PatchEdge edge, double t0,
                                                  double t1) const;
    // Seeds at the patch parameters given, with their misses; nothing unless
    // seeds and misses make exactly `expected` (any number for 0).
    [[nodiscard]] std::optional<PatchSeeds> boundary_point_seeds(const nurbs::BezierSurface& patch,
                                                                 std::span<const Point2> points,
                                                                 std::size_t expected = 2) const;
    // Whether the control point (i_u, i_v) has a patch normal parallel to the plane's.
    [[nodiscard]] bool is_tangent_control_point(const nurbs::BezierSurface& patch, std::size_t i_u,
                                                std::size_t i_v) const;
    // The branch along an edge that passed the tangency tests.
    [[nodiscard]] std::expected<SurfaceIntersectionBranch, IntersectionError> edge_branch(
        const nurbs::BezierSurface& patch, PatchEdge edge) const;
    // Splits the patch into quarters and visits them one level deeper.
    [[nodiscard]] std::expected<void, IntersectionError> visit_quarters(const nurbs::BezierSurface& patch,
                                                                        std::size_t depth);

    const nurbs::NurbsSurface& planar_;
    const nurbs::NurbsSurface& other_;
    bool planar_is_first_ = true;
    PlaneEquation plane_;
    IntersectionOptions options_;
    BBox plane_box_;
    SurfaceSeeds results_;
    std::size_t budget_ = visit_budget;
};

}  // namespace vorel::geometry::dim3::intersections::surface_surface
