#include "geometry/dim3/intersections/surface_surface/planar_seed_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"
#include "geometry/dim3/intersections/surface_surface/seed_patches.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

std::vector<Point3> cartesian_points(const nurbs::NurbsSurface& surface) {
    std::vector<Point3> points;
    for (const nurbs::HPoint& p : surface.control_points().points()) points.push_back(p.cartesian());
    return points;
}

// Every value beyond `tolerance` on one side: all > tolerance or all <
// -tolerance; false for no values.
template <class Values>
bool strictly_one_side(Values&& values, double tolerance) {
    bool any = false;
    bool above = true;
    bool below = true;
    for (const double v : values) {
        any = true;
        above = above && v > tolerance;
        below = below && v < -tolerance;
    }
    return any && (above || below);
}

template <class Values>
bool all_within(Values&& values, double tolerance) {
    return std::ranges::all_of(values, [tolerance](double v) { return std::fabs(v) <= tolerance; });
}

// Whether the consecutive differences of the values are monotone.
template <class Values>
bool steps_are_monotone(Values&& values, double tolerance) {
    std::vector<double> steps;
    std::optional<double> previous;
    for (const double v : values) {
        if (previous) steps.push_back(v - *previous);
        previous = v;
    }
    return is_monotone(steps, tolerance);
}

bool same_sign(double a, double b) { return std::copysign(1.0, a) == std::copysign(1.0, b); }

// Whether an edge whose plane distances at its control points are `values`
// (in order along it) is crossed at most once, and where it is, at the
// root its edge search finds or within the tolerance of it. The values
// bound the edge's roots by their changes of sign (zeros skipped), so one
// change at most means one root at most, also where they turn back within
// the tolerance, which defeats the monotone test: an edge that ends where
// the section, curving away, touches it or cuts its end has every value
// beyond the tolerance on one side but the last, and a step between those
// that turns back by a trace. An edge whose values all lie within the
// tolerance may lie in the plane, which the tangency tests take up. The
// edge search takes an end within the fit tolerance for the root; with a
// change of sign every value from such an end up to the change must then
// lie within the tolerance, so that the edge, a weighted mean of them
// there, runs within it from the end to the crossing (else it comes near
// the plane at the end and crosses elsewhere).
template <class Values>
bool has_one_root_at_most(Values&& values, double tolerance, double fit) {
    std::size_t changes = 0;
    double signed_previous = 0.0;
    // The values from the start up to the first change of sign, and from
    // the last change to the end: whether all lie within the tolerance.
    bool start_run_near = true;
    bool end_run_near = true;
    bool all_near = true;
    bool first = true;
    bool near_start = false;
    double last = 0.0;
    for (const double v : values) {
        if (std::isnan(v)) return false;
        if (first) near_start = std::fabs(v) <= fit;
        first = false;
        last = v;
        if (v != 0.0) {
            if (signed_previous != 0.0 && !same_sign(v, signed_previous)) {
                ++changes;
                end_run_near = true;
            }
            signed_previous = v;
        }
        const bool near = std::fabs(v) <= tolerance;
        if (changes == 0) start_run_near = start_run_near && near;
        end_run_near = end_run_near && near;
        all_near = all_near && near;
    }
    if (all_near || changes > 1) return false;
    if (changes == 0) return true;
    const bool near_end = std::fabs(last) <= fit;
    return (!near_start || start_run_near) && (!near_end || end_run_near);
}

// Whether the patch meets the plane at some of its corners alone: every
// coefficient within the tolerance is a corner's, every other lies beyond it
// on one side, and so does one of each edge's (a straight edge between two
// corners on the plane lies in it). The patch, a positive blend of its
// coefficients inside and of its edge's along an edge, then stays off the
// plane but at those corners, which lie on the patch's edges and so on
// whatever section runs through them from a neighbouring patch; a lofted
// wall that leans away from a plane holding its corner is one. Splitting
// such a patch would only shrink it towards the corner, never apart from it.
bool touches_at_corners_only(const CoefficientNet& c, double tolerance) {
    for (const PatchEdge edge : PatchEdge::all()) {
        if (all_within(edge.coefficients(c), tolerance)) return false;
    }
    const std::size_t last_u = c.nu() - 1;
    const std::size_t last_v = c.nv() - 1;
    bool any_corner = false;
    std::vector<double> rest;
    for (const auto [i_u, i_v, value] : indexed_coefficients(c)) {
        const bool corner = (i_u == 0 || i_u == last_u) && (i_v == 0 || i_v == last_v);
        if (corner && std::fabs(value) <= tolerance) {
            any_corner = true;
        } else {
            rest.push_back(value);
        }
    }
    return any_corner && strictly_one_side(rest, tolerance);
}

// The stretches of each edge searched for a root apart from a pole: an edge
// that starts on the pole has the plane's distance 0 there.
constexpr std::size_t pole_exit_steps = 8;

}  // namespace

std::expected<std::optional<SurfaceSeeds>, IntersectionError> planar_seeds(const nurbs::NurbsSurface& a,
                                                                           const nurbs::NurbsSurface& b,
                                                                           const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double tol = options.linear_tolerance;
    bool planar_is_first = true;
    auto plane = plane_equation(a.control_points().points(), tol);
    if (!plane) {
        plane = plane_equation(b.control_points().points(), tol);
        if (!plane) return std::optional<SurfaceSeeds>{};
        planar_is_first = false;
    }
    if (!has_usable_weights(a) || !has_usable_weights(b)) {
        SurfaceSeeds refused;
        refused.incomplete.push(IntersectionIncompleteReason::InvalidWeights);
        return std::optional<SurfaceSeeds>{std::move(refused)};
    }
    const nurbs::NurbsSurface& planar = planar_is_first ? a : b;
    const nurbs::NurbsSurface& other = planar_is_first ? b : a;
    auto result = PlanarSeedSearch{planar, other, planar_is_first, *plane, options}.run();
    if (!result) return std::unexpected(std::move(result.error()));
    return std::optional<SurfaceSeeds>{std::move(*result)};
}

PlanarSeedSearch::PlanarSeedSearch(const nurbs::NurbsSurface& planar, const nurbs::NurbsSurface& other,
                                   bool planar_is_first, PlaneEquation plane, const IntersectionOptions& options)
    : planar_(planar),
      other_(other),
      planar_is_first_(planar_is_first),
      plane_(plane),
      options_(options),
      plane_box_(BBox::fit_points(cartesian_points(planar))) {}

std::expected<SurfaceSeeds, IntersectionError> PlanarSeedSearch::run() && {
    auto patches = other_.bezier_spans();
    if (!patches) return std::unexpected(IntersectionError::Nurbs{std::move(patches.error())});
    for (nurbs::BezierSurface& patch : *patches) {
        // With no visits left every further patch would only raise the same
        // reason: stop rather than walk a patch list of any length.
        if (budget_ == 0) {
            report(IntersectionIncompleteReason::SearchLimitReached);
            break;
        }
        auto visited = visit(patch, 0);
        if (!visited) return std::unexpected(std::move(visited.error()));
    }
    dedup_seeds(results_.seeds, options_.linear_tolerance, options_.step_tolerance);
    return std::move(results_);
}

std::expected<void, IntersectionError> PlanarSeedSearch::visit(const nurbs::BezierSurface& patch, std::size_t depth) {
    if (budget_ == 0) {
        report(IntersectionIncompleteReason::SearchLimitReached);
        return {};
    }
    --budget_;

    const double margin = std::max(options_.box_margin, 0.0);
    if (!patch_box(patch).grown(2.0 * margin).intersects(plane_box_, margin)) return {};

    const double tol = options_.linear_tolerance;
    const nurbs::ControlNet& net = patch.control_points();
    std::vector<double> distances;
    std::vector<double> weighted;
    distances.reserve(net.points().size());
    weighted.reserve(net.points().size());
    double lowest = std::numeric_limits<double>::quiet_NaN();
    double highest = std::numeric_limits<double>::quiet_NaN();
    for (const nurbs::HPoint& p : net.points()) {
        const double d = plane_.distance_to(p.cartesian());
        distances.push_back(d);
        weighted.push_back(p.w * d);
        lowest = support::min_ignoring_nan(lowest, d);
        highest = support::max_ignoring_nan(highest, d);
    }
    if (lowest > tol || highest < -tol) return {};
    if (lowest >= -tol && highest <= tol) {
        report(IntersectionIncompleteReason::CoincidentPatch);
        return {};
    }
    const CoefficientNet d{distances, net.nu(), net.nv()};
    const CoefficientNet c{weighted, net.nu(), net.nv()};

    std::optional<PatchSeeds> found = edge_touch_seeds(patch, c);
    bool at_pole = false;
    if (!found) {
        found = pole_exit_seeds(patch, c);
        at_pole = found.has_value();
    }
    if (!found) found = monotone_seeds(patch, c, d);
    if (found) {
        results_.seeds.insert(results_.seeds.end(), found->seeds.begin(), found->seeds.end());
        if (found->misses == 0) return {};
        // A boundary point fell off the planar surface: the crossing enters
        // it through its own boundaries, and may do so more than once (a
        // curved section across a corner of a bounded plane leaves it and
        // comes back), each such piece met by those boundaries only. A patch
        // that only touches the plane, or one whose collapsed edge lies in it
        // (whose sections through the pole the pole seeds find), keeps the
        // seeds it has: the plane's boundaries would seed a touch, where no
        // direction leads on. The other patches of a surface with a pole are
        // no different from any: a ball's section across a corner of a
        // bounded plane (a lofted wall's, over its top corner) enters and
        // leaves it through the plane's boundaries with no patch edge
        // crossing it between.
        const bool crosses = lowest < -tol && highest > tol;
        if (!found->seeds.empty() && (at_pole || !crosses)) return {};
        return boundary_seeds(patch);
    }

    if (lowest >= -tol || highest <= tol) {
        if (touches_at_corners_only(c, tol)) return {};
        auto branches = tangency_branches(patch, c, d);
        if (!branches) return std::unexpected(std::move(branches.error()));
        if (!branches->empty()) {
            for (SurfaceIntersectionBranch& branch : *branches) results_.branches.push_back(std::move(branch));
            return {};
        }
        if (touches_tangentially(patch, d)) {
            report(IntersectionIncompleteReason::UnresolvedTangency);
            return {};
        }
    }
    return visit_quarters(patch, depth);
}

std::expected<void, IntersectionError> PlanarSeedSearch::visit_quarters(const nurbs::BezierSurface& patch,
                                                                        std::size_t depth) {
    if (depth >= options_.max_depth) {
        report(IntersectionIncompleteReason::SearchLimitReached);
        return {};
    }
    auto parts = quarters(patch);
    if (!parts) return std::unexpected(IntersectionError::Nurbs{std::move(parts.error())});
    for (nurbs::BezierSurface& part : *parts) {
        auto visited = visit(part, depth + 1);
        if (!visited) return visited;
    }
    return {};
}

std::optional<PatchSeeds> PlanarSeedSearch::edge_touch_seeds(const nurbs::BezierSurface& patch,
                                                             const CoefficientNet& c) const {
    const double tol = options_.linear_tolerance;
    for (const PatchEdge edge : PatchEdge::all()) {
        if (!all_within(edge.coefficients(c), tol)) continue;
        if (!strictly_one_side(edge.complement(c), tol)) continue;
        const auto [t_start, t_end] = edge.varying(patch);
        const std::array<Point2, 2> ends{edge.parameters(patch, t_start), edge.parameters(patch, t_end)};
        // An edge collapsed onto one point (a sphere's pole) with the rest
        // of the patch off the plane: the patch meets the plane at that
        // point only. A section through it runs on through the patches
        // beside it, which seed it; the point is seeded too, for a plane
        // that only touches the surface there. Splitting such a patch
        // would only shrink it onto the point, into a net that lies within
        // the tolerance of the plane.
        if (distance(patch.point_at(ends[0].x, ends[0].y), patch.point_at(ends[1].x, ends[1].y)) <= tol) {
            return boundary_point_seeds(patch, std::span(ends).first(1), 1);
        }
        if (auto seeds = boundary_point_seeds(patch, ends)) return seeds;
    }
    return std::nullopt;
}

std::optional<PatchSeeds> PlanarSeedSearch::monotone_seeds(const nurbs::BezierSurface& patch, const CoefficientNet& c,
                                                           const CoefficientNet& d) const {
    const double tol = options_.linear_tolerance;
    const auto direction = monotone_direction(c, tol);
    if (!direction) return std::nullopt;
    const bool along_u = *direction == dim2::Axis2::U;
    std::vector<Point2> points;
    for (const PatchEdge edge : PatchEdge::all()) {
        if (edge.varies_u != along_u) {
            auto values = edge.coefficients(c);
            if (!strictly_one_side(values, tol) && !steps_are_monotone(values, tol) &&
                !has_one_root_at_most(edge.coefficients(d), tol, options_.fit_tolerance)) {
                return std::nullopt;
            }
        }
        if (const auto root = edge_root(patch, edge)) points.push_back(edge.parameters(patch, *root));
    }
    return boundary_point_seeds(patch, points);
}

std::optional<PatchSeeds> PlanarSeedSearch::pole_exit_seeds(const nurbs::BezierSurface& patch,
                                                            const CoefficientNet& c) const {
    const double tol = options_.linear_tolerance;
    std::optional<Point3> pole;
    Point2 pole_uv;
    std::optional<PatchEdge> collapsed;
    for (const PatchEdge edge : PatchEdge::all()) {
        if (!all_within(edge.coefficients(c), tol)) continue;
        const auto [t_start, t_end] = edge.varying(patch);
        const Point2 a = edge.parameters(patch, t_start);
        const Point2 b = edge.parameters(patch, t_end);
        const Point3 p = patch.point_at(a.x, a.y);
        if (distance(p, patch.point_at(b.x, b.y)) > tol) continue;
        pole = p;
        pole_uv = a;
        collapsed = edge;
    }
    if (!pole) return std::nullopt;
    std::vector<Point2> points;
    for (const PatchEdge edge : PatchEdge::all()) {
        const auto [t_start, t_end] = edge.varying(patch);
        for (std::size_t k = 0; k < pole_exit_steps; ++k) {
            const double a = t_start +
                             (t_end - t_start) * static_cast<double>(k) / static_cast<double>(pole_exit_steps);
            const double b = t_start +
                             (t_end - t_start) * static_cast<double>(k + 1) / static_cast<double>(pole_exit_steps);
            const Point2 uv_a = edge.parameters(patch, a);
            const Point2 uv_b = edge.parameters(patch, b);
            if (distance(patch.point_at(uv_a.x, uv_a.y), *pole) <= tol ||
                distance(patch.point_at(uv_b.x, uv_b.y), *pole) <= tol) {
                continue;
            }
            if (const auto root = edge_root(patch, edge, a, b)) points.push_back(edge.parameters(patch, *root));
        }
    }
    if (!points.empty()) return boundary_point_seeds(patch, points, 0);
    // No edge crosses the plane off the pole, and the rest of the net lies
    // on one side of it but for values within the tolerance: the patch
    // touches the plane at the pole, and where the section leaves the pole
    // along the patch's meridian edge (curving into the patch beside it) it
    // grazes that edge within the tolerance near the pole. The patch beside
    // seeds the section; the pole is seeded as where a touch would be.
    bool above = true;
    bool below = true;
    for (const double v : collapsed->complement(c)) {
        above = above && v >= -tol;
        below = below && v <= tol;
    }
    if (!above && !below) return std::nullopt;
    return boundary_point_seeds(patch, std::span(&pole_uv, 1), 1);
}

// Linear tolerances along an edge within which a point within the fit
// tolerance of the plane must lie of the edge's crossing with it.
constexpr double shallow_reach = 10.0;

std::optional<double> PlanarSeedSearch::edge_root(const nurbs::BezierSurface& patch, PatchEdge edge) const {
    const auto [t0, t1] = edge.varying(patch);
    return edge_root(patch, edge, t0, t1);
}

std::optional<double> PlanarSeedSearch::edge_root(const nurbs::BezierSurface& patch, PatchEdge edge, double t0,
                                                  double t1) const {
    const auto distance_at = [&](double t) {
        const Point2 uv = edge.parameters(patch, t);
        return plane_.distance_to(patch.point_at(uv.x, uv.y));
    };
    // Where the edge leaves the plane at a small angle phi, a point within
    // the fit tolerance of it may lie fit / sin phi along the edge from the
    // crossing (3e-7 mm where a block's side cuts a slanted ring's top rim a
    // few hundredths of a radian off its tangent), and two traces of one
    // section seeded at its two ends then end that far apart at each, taken
    // for two branches. Over a bracket whose distances change by less than
    // the fit tolerance per `shallow_reach` linear tolerances along it, the
    // root is halved on to the step tolerance.
    const auto is_shallow = [&](double a, double da, double b, double db) {
        const Point2 p = edge.parameters(patch, a);
        const Point2 q = edge.parameters(patch, b);
        const double along = distance(patch.point_at(p.x, p.y), patch.point_at(q.x, q.y));
        return std::fabs(db - da) * shallow_reach * options_.linear_tolerance < options_.fit_tolerance * along;
    };
    const double fit = options_.fit_tolerance;
    double d0 = distance_at(t0);
    double d1 = distance_at(t1);
    if (std::fabs(d0) <= fit) return t0;
    if (std::fabs(d1) <= fit) return t1;
    // A distance that is not a number brackets nothing.
    if (std::isnan(d0) || std::isnan(d1)) return std::nullopt;
    const std::size_t iterations = support::saturating_cast<std::size_t>(
        4.0 * static_cast<double>(options_.max_newton_iterations));
    if (same_sign(d0, d1) || iterations == 0) return std::nullopt;
    for (std::size_t k = 0; k < iterations; ++k) {
        const double m = (t0 + t1) * 0.5;
        const double dm = distance_at(m);
        if (std::isnan(dm)) return std::nullopt;
        if (dm == 0.0 || (std::fabs(dm) <= fit && !is_shallow(t0, d0, t1, d1))) return m;
        // A bracket with no double strictly inside is as small as it gets,
        // even where it is wider than the step tolerance (large parameters).
        if (t1 - t0 <= options_.step_tolerance || m == t0 || m == t1) return m;
        if (same_sign(dm, d0)) {
            t0 = m;
            d0 = dm;
        } else {
            t1 = m;
            d1 = dm;
        }
    }
    const double m = (t0 + t1) * 0.5;
    if (std::fabs(distance_at(m)) <= fit) return m;
    return std::nullopt;
}

std::optional<PatchSeeds> PlanarSeedSearch::boundary_point_seeds(const nurbs::BezierSurface& patch,
                                                                 std::span<const Point2> points,
                                                                 std::size_t expected) const {
    const auto [pu0, pu1] = planar_.domain_u();
    const auto [pv0, pv1] = planar_.domain_v();
    const double slack = options_.step_tolerance;
    const auto inside = [slack](double x, double a, double b) {
        return x >= std::min(a, b) - slack && x <= std::max(a, b) + slack;
    };
    PatchSeeds found;
    for (const Point2& uv : points) {
        const Point3 p = patch.point_at(uv.x, uv.y);
        const Point2 sr = planar_.closest_parameter(p);
        if (!inside(sr.x, pu0, pu1) || !inside(sr.y, pv0, pv1)) {
            ++found.misses;
            continue;
        }
        // Written so that a NaN distance is a miss.
        if (!(distance(planar_.point_at(sr.x, sr.y), p) <= options_.fit_tolerance)) {
            ++found.misses;
            continue;
        }
        const TraceState seed = seed_between(planar_, sr, other_, uv, planar_is_first_);
        const bool repeated = std::ranges::any_of(found.seeds, [&](const TraceState& s) {
            return distance(s.point, seed.point) <= options_.linear_tolerance;
        });
        if (!repeated) found.seeds.push_back(seed);
    }
    if (expected != 0 && found.seeds.size() + found.misses != expected) return std::nullopt;
    return found;
}

std::expected<void, IntersectionError> PlanarSeedSearch::boundary_seeds(const nurbs::BezierSurface& patch) {
    return collect_surface_boundaries(results_, planar_, patch.as_nurbs(), other_, planar_is_first_, options_);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
