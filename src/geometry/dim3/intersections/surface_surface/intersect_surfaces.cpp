#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/angle.h"
#include "geometry/dim2/axis2.h"
#include "geometry/dim3/bbox.h"
#include "geometry/dim3/intersections/analytic/revolved_torus.h"
#include "geometry/dim3/intersections/prepared_curve.h"
#include "geometry/dim3/intersections/surface_surface/axis_ball_seeds.h"
#include "geometry/dim3/intersections/surface_surface/branch_equivalence.h"
#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"
#include "geometry/dim3/intersections/surface_surface/mirrored_tori.h"
#include "geometry/dim3/intersections/surface_surface/pair_seed_search.h"
#include "geometry/dim3/intersections/surface_surface/planar_seed_search.h"
#include "geometry/dim3/intersections/surface_surface/refit_with_denser_trace.h"
#include "geometry/dim3/intersections/surface_surface/same_nurbs_surface.h"
#include "geometry/dim3/intersections/surface_surface/seam_splits.h"
#include "geometry/dim3/intersections/surface_surface/sphere_touches.h"
#include "geometry/dim3/intersections/surface_surface/torus_seeds.h"
#include "geometry/dim3/intersections/surface_surface/touching_cylinders.h"
#include "geometry/dim3/intersections/surface_surface/touching_points.h"
#include "geometry/dim3/intersections/surface_surface/tracer.h"
#include "geometry/nearest_on_segment.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

using Items = std::vector<SurfaceSurfaceIntersection>;

bool has_usable_weights(const nurbs::NurbsSurface& surface) {
    return std::ranges::all_of(surface.control_points().points(),
                               [](const nurbs::HPoint& point) { return is_usable_weight(point.w); });
}

BBox net_box(const nurbs::NurbsSurface& surface) {
    std::vector<Point3> points;
    points.reserve(surface.control_points().points().size());
    for (const auto& point : surface.control_points().points()) points.push_back(point.cartesian());
    return BBox::fit_points(points);
}

// The share of a closed branch's interval at either end searched for a
// seed next to where it closes.
constexpr double seam_search_width = 0.05;
// Denser traces tried for the pieces of a section cut at a seam.
constexpr int seam_refit_passes = 4;

// Whether some patch of `a` overlaps some patch of `b`; the first such pair
// ends the search.
bool have_overlapping_patches(const PreparedSurface& a, const PreparedSurface& b, double margin) {
    for (const auto& patch_a : a.patches()) {
        for (const auto& patch_b : b.patches()) {
            if (patch_a.bbox().intersects(patch_b.bbox(), margin)) return true;
        }
    }
    return false;
}

UvDomain knot_domain(const nurbs::NurbsSurface& surface) {
    const auto [u0, u1] = surface.domain_u();
    const auto [v0, v1] = surface.domain_v();
    return {{{u0}, {u1}}, {{v0}, {v1}}};
}

// Whether `seed` lies within `tolerance` (mm) of an end of the open
// `branch`. The tracing stops where the section reaches a boundary of a
// domain, also where it only touches that boundary and runs on inside, so a
// seed there may lead past the branch's end.
bool is_at_open_end(const SurfaceIntersectionBranch& branch, const Point3& seed, double tolerance) {
    if (branch.closed) return false;
    const TrimmedCurve& curve = branch.curve;
    return distance_squared(curve.curve.point_at(curve.interval.start.value), seed) <= tolerance * tolerance ||
           distance_squared(curve.curve.point_at(curve.interval.end.value), seed) <= tolerance * tolerance;
}

// Whether the seed point lies within `tolerance` (mm) of the curve of a
// branch already kept, at the foot parameter moved into the branch's turn
// and clamped into its interval, or next to the branch's sample nearest to
// it (`distance_beside_samples`): the seed would retrace that branch, unless
// it lies at an open end, which `past_open_ends` passes over. On a closed
// branch a seed next to where the curve closes may find its foot clamped to
// the wrong end, so both ends are searched too.
bool lies_on_kept_branch(const Items& items, const Point3& seed, double tolerance, bool past_open_ends) {
    for (const auto& item : items) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        if (branch == nullptr || (past_open_ends && is_at_open_end(*branch, seed, tolerance))) continue;
        const Curve& curve = branch->curve.curve;
        const Interval& interval = branch->curve.interval;
        double t = curve.parameter_at(seed);
        if (curve.is<Circle>() || curve.is<Ellipse>()) t = angle_near(t, interval.at(NormalizedParam{0.5}).value);
        const double s = std::clamp(interval.fraction_of(NativeParam{t}).value, 0.0, 1.0);
        if (distance_squared(curve.point_at(interval.at(NormalizedParam{s}).value), seed) <= tolerance * tolerance ||
            distance_beside_samples(*branch, seed) <= tolerance) {
            return true;
        }
        if (branch->closed &&
            (distance_near_fraction(branch->curve, seed, 0.0, seam_search_width) <= tolerance ||
             distance_near_fraction(branch->curve, seed, 1.0 - seam_search_width, 1.0) <= tolerance)) {
            return true;
        }
    }
    return false;
}

// Whether `seed` lies on a seam in `seams` within `tolerance` (mm) of the
// ends of two kept open branches: the pieces of a section cut at that seam,
// which runs on through the seed along both. A trace from there retraces
// them; a piece of it cut elsewhere, whose fit strays from the kept ones
// by more than their deviations where the surfaces meet at a small angle,
// would be kept beside them and overlap them.
bool is_at_seam_cut(const Items& items, const TraceState& seed, const SeamDomains& seams, double tolerance) {
    if (!lies_on_seam(seed, seams)) return false;
    int ends = 0;
    for (const auto& item : items) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        if (branch == nullptr || branch->closed) continue;
        const TrimmedCurve& curve = branch->curve;
        for (const double t : {curve.interval.start.value, curve.interval.end.value}) {
            if (distance(curve.curve.point_at(t), seed.point) <= tolerance) ++ends;
        }
    }
    return ends >= 2;
}

// Appends the seed as an isolated point unless a point item lies within
// `tolerance` (mm) of it.
void add_isolated_point(Items& items, const TraceState& seed, double tolerance) {
    for (const auto& item : items) {
        const auto* point = item.get_if<SurfaceSurfacePoint>();
        if (point != nullptr && distance_squared(point->point, seed.point) <= tolerance * tolerance) return;
    }
    items.emplace_back(SurfaceSurfacePoint{seed.point, {seed.u_a, seed.v_a}, {seed.u_b, seed.v_b}, seed.gap, {}});
}

// The branch fitted to one trace, refitted on denser traces while it is not
// accepted; FitNotAccepted when it stays so.
std::expected<SurfaceIntersectionBranch, IntersectionError> fitted_branch(const PreparedSurface& a,
                                                                          const PreparedSurface& b,
                                                                          const TraceState& seed, SeedTrace trace,
                                                                          const IntersectionOptions& options,
                                                                          IncompleteReasons& reasons) {
    auto branch = fitting::fit_branch(a.surface(), b.surface(), std::move(trace.points), trace.closed, options);
    if (!branch) return std::unexpected(IntersectionError::Nurbs{std::move(branch.error())});
    if (branch->accepted && !(branch->deviation > options.linear_tolerance)) return std::move(*branch);
    // A fit within the simplification budget but off the section by more
    // than the linear tolerance moves the faces it bounds by that much:
    // refitted on denser traces towards the linear tolerance, it keeps the
    // closest fit, accepted against the budget as before.
    IntersectionOptions denser = options;
    if (branch->accepted) denser.simplification_tolerance = options.linear_tolerance;
    auto refit = refit_with_denser_trace(a.surface(), b.surface(), a.nurbs(), b.nurbs(), seed, std::move(*branch),
                                         denser);
    if (!refit) return std::unexpected(std::move(refit.error()));
    refit->accepted = refit->max_gap <= options.fit_tolerance && refit->deviation <= options.simplification_tolerance;
    if (!refit->accepted) push_reason(reasons, IntersectionIncompleteReason::FitNotAccepted);
    return std::move(*refit);
}

// Whether the trace point lies within `tolerance` (mm) of a row of
// `surface` that collapses to a point (a sphere's pole), its u at `u_index`.
bool is_on_pole(const Surface& surface, const TraceState& state, std::size_t u_index, double tolerance) {
    return std::ranges::any_of(surface.degenerate_rows(dim2::Axis2::V), [&](double row) {
        return distance(surface.point_at(state.parameter(u_index), row), state.point) <= tolerance;
    });
}

// Whether a trace is cut at seams as a loop: one that starts on a pole of
// either surface is not (the march ends on a pole, so a loop through one
// starts and ends there), as its fit is not: it leaves the pole and comes
// back to it along two meridians half a turn apart, and a piece joined
// across the pole would jump along the collapsed row there.
bool is_cut_as_loop(const PreparedSurface& a, const PreparedSurface& b, const SeedTrace& trace, double tolerance) {
    if (!trace.closed || trace.points.empty()) return false;
    const TraceState& first = trace.points.front();
    return !is_on_pole(a.surface(), first, 0, tolerance) && !is_on_pole(b.surface(), first, 2, tolerance);
}

// How far (in linear tolerances) a piece at an end of a trace may reach and
// be no more than the trace closing onto a pole.
constexpr double closing_reach = 10.0;

// Whether `piece` stays within `reach` (mm) of a point of it on a pole of
// either surface.
bool stays_by_pole(const PreparedSurface& a, const PreparedSurface& b, const std::vector<TraceState>& piece,
                   double reach, double tolerance) {
    const auto pole = std::ranges::find_if(piece, [&](const TraceState& state) {
        return is_on_pole(a.surface(), state, 0, tolerance) || is_on_pole(b.surface(), state, 2, tolerance);
    });
    if (pole == piece.end()) return false;
    return std::ranges::all_of(piece,
                               [&](const TraceState& state) { return distance(state.point, pole->point) <= reach; });
}

// A trace that reaches a pole (a loop traced from one comes back onto it)
// may end in steps that straddle the pole a few linear tolerances either
// side of a seam through it. Cut there and settled on the seam, they leave
// a piece a nanometre or so long that no fit can take, at the trace's end
// (or at its start, where its first step crosses). Such a piece only
// closes the trace onto the pole, where its neighbour already ends, and is
// dropped.
void drop_pole_closing_pieces(const PreparedSurface& a, const PreparedSurface& b,
                              std::vector<std::vector<TraceState>>& pieces, double tolerance) {
    const double reach = closing_reach * tolerance;
    if (pieces.size() > 1 && stays_by_pole(a, b, pieces.back(), reach, tolerance)) pieces.pop_back();
    if (pieces.size() > 1 && stays_by_pole(a, b, pieces.front(), reach, tolerance)) pieces.erase(pieces.begin());
}

// How far (in linear tolerances) a seam crossing may move as it settles on
// the section: the trace leaves it within the fit tolerance of both
// surfaces, so it moves by about that much, more where the section meets
// the seam at a shallow angle.
constexpr double seam_settling_reach = 1000.0;

// Whether the fit `candidate` beats `current`: accepted over not accepted,
// then the smaller deviation (a number over NaN).
bool is_better_fit(bool candidate_accepted, double candidate_deviation, bool current_accepted,
                   double current_deviation) {
    if (candidate_accepted != current_accepted) return candidate_accepted;
    if (std::isnan(current_deviation)) return !std::isnan(candidate_deviation);
    return candidate_deviation < current_deviation;
}

// Whether every fit of `pieces` is accepted, and their largest deviation
// (NaN when one is not a number).
std::pair<bool, double> pieces_quality(const std::vector<SurfaceIntersectionBranch>& pieces) {
    bool accepted = true;
    double deviation = 0.0;
    for (const auto& piece : pieces) {
        accepted = accepted && piece.accepted;
        deviation = std::isnan(piece.deviation) ? piece.deviation : std::max(deviation, piece.deviation);
    }
    return {accepted, deviation};
}

// Whether `pieces` and `kept` are the same pieces of one section, cut at
// the same points: as many, each with its ends within `tolerance` (mm) of
// the ends of the one at its place.
bool are_same_pieces(const std::vector<SurfaceIntersectionBranch>& pieces,
                     const std::vector<SurfaceIntersectionBranch>& kept, double tolerance) {
    if (pieces.size() != kept.size()) return false;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const auto& samples = pieces[k].samples;
        const auto& kept_samples = kept[k].samples;
        if (samples.empty() || kept_samples.empty() ||
            distance(samples.front().point, kept_samples.front().point) > tolerance ||
            distance(samples.back().point, kept_samples.back().point) > tolerance) {
            return false;
        }
    }
    return true;
}

// The largest number of points in a piece of a section traced again for a
// closer fit (four times the budget of a whole branch's refit: a piece is
// fitted alone, and a long piece beside short ones that turn fast keeps
// them from their closer fits while it is within the budget).
constexpr std::size_t max_refit_piece_points = 4 * max_refit_trace_points;

// The branches of a trace that crosses the seam of a wall closed without
// wrapping, one per piece between its crossings, each fitted as an open
// branch. While a piece's fit is not accepted or strays more than the
// linear tolerance, the whole section is traced again at half the steps
// (as `refit_with_denser_trace` does) and cut again; where the cut gives the
// same pieces, each keeps its closest fit of all passes (a piece that
// turns fast where the surfaces meet at a small angle needs the denser
// steps, while a long one may come no closer), else the closest pass is
// kept whole. FitNotAccepted when a piece stays not accepted. `reasons`,
// those of `trace` on entry, become those of the last trace that gave a
// kept piece. A trace that starts on a pole is cut as an open one. Absent
// when the trace crosses no such seam or cannot be cut there exactly.
std::expected<std::optional<std::vector<SurfaceIntersectionBranch>>, IntersectionError> seam_branches(
    const PreparedSurface& a, const PreparedSurface& b, const TraceState& seed, const SeedTrace& trace,
    const IntersectionOptions& options, IncompleteReasons& reasons) {
    const SeamDomains seams = seam_domains(a.surface(), b.surface(), a.nurbs(), b.nurbs(), options.linear_tolerance);
    if (!seams.has_any()) return std::nullopt;
    auto pieces = split_at_seams(trace.points, is_cut_as_loop(a, b, trace, options.linear_tolerance), seams,
                                 options.linear_tolerance);
    if (!pieces) return std::nullopt;
    const double reach = seam_settling_reach * options.linear_tolerance;
    settle_seam_ends(*pieces, seams, a.nurbs(), b.nurbs(), reach);
    drop_pole_closing_pieces(a, b, *pieces, options.linear_tolerance);
    IntersectionOptions denser = options;
    // The pieces kept, and the reasons of the last trace that gave one of
    // them: the pieces kept are that trace's, whatever an earlier trace at
    // longer steps left undone (a march that stalled a few nanometres short
    // of a ball's pole).
    std::vector<SurfaceIntersectionBranch> best;
    IncompleteReasons traced_reasons = reasons;
    IncompleteReasons best_reasons = reasons;
    for (int pass = 0;; ++pass) {
        std::vector<SurfaceIntersectionBranch> branches;
        for (auto& piece : *pieces) {
            auto branch = fitting::fit_branch(a.surface(), b.surface(), std::move(piece), false, denser);
            if (!branch) return std::unexpected(IntersectionError::Nurbs{std::move(branch.error())});
            branches.push_back(std::move(*branch));
        }
        if (pass == 0) {
            best = std::move(branches);
            best_reasons = traced_reasons;
        } else if (are_same_pieces(branches, best, options.linear_tolerance)) {
            for (std::size_t k = 0; k < best.size(); ++k) {
                if (is_better_fit(branches[k].accepted, branches[k].deviation, best[k].accepted, best[k].deviation)) {
                    best[k] = std::move(branches[k]);
                    best_reasons = traced_reasons;
                }
            }
        } else {
            const auto [accepted, deviation] = pieces_quality(branches);
            const auto [best_accepted, best_deviation] = pieces_quality(best);
            if (is_better_fit(accepted, deviation, best_accepted, best_deviation)) {
                best = std::move(branches);
                best_reasons = traced_reasons;
            }
        }
        // Pieces within the simplification budget but off the section by
        // more than the linear tolerance are traced again, as `fitted_branch`
        // does for a whole section.
        const auto [accepted, deviation] = pieces_quality(best);
        if ((accepted && deviation <= options.linear_tolerance) || pass == seam_refit_passes) break;
        denser.min_step *= 0.5;
        denser.max_step *= 0.5;
        auto retraced = trace_from_seed(a.nurbs(), b.nurbs(), seed, denser);
        if (!retraced) break;
        const bool loop = is_cut_as_loop(a, b, *retraced, options.linear_tolerance);
        auto cut = split_at_seams(std::move(retraced->points), loop, seams, options.linear_tolerance);
        if (!cut || std::ranges::any_of(*cut, [](const std::vector<TraceState>& piece) {
                return piece.size() > max_refit_piece_points;
            })) {
            break;
        }
        settle_seam_ends(*cut, seams, a.nurbs(), b.nurbs(), reach);
        drop_pole_closing_pieces(a, b, *cut, options.linear_tolerance);
        pieces = std::move(cut);
        traced_reasons = retraced->incomplete;
    }
    reasons = best_reasons;
    if (!pieces_quality(best).first) push_reason(reasons, IntersectionIncompleteReason::FitNotAccepted);
    return best;
}

// A trace that ran out of points is marched again with a longest step this
// many times longer, at most `step_widenings` times. The joint parameter
// space of a plane (whose parameters are lengths) and a curved surface
// stretches with the size of the part, so a long section of a large part
// outruns the point budget at the standard steps; traces that end within
// the budget keep the standard steps. The widened trace is fitted and
// checked like any other, so a step that skipped part of the section fails
// the fit rather than passing.
constexpr int step_widenings = 6;
constexpr double step_widening = 8.0;

// A trace from `seed` and the options it was marched with.
struct MarchedTrace {
    SeedTrace trace;
    IntersectionOptions options;
};

std::optional<MarchedTrace> trace_within_budget(const PreparedSurface& a, const PreparedSurface& b,
                                                const TraceState& seed, const IntersectionOptions& options) {
    auto trace = trace_from_seed(a.nurbs(), b.nurbs(), seed, options);
    if (!trace) return std::nullopt;
    MarchedTrace marched{std::move(*trace), options};
    for (int widening = 0; widening < step_widenings; ++widening) {
        if (!marched.trace.incomplete.contains(IntersectionIncompleteReason::TraceIncomplete)) break;
        IntersectionOptions wider = marched.options;
        wider.max_step *= step_widening;
        auto retried = trace_from_seed(a.nurbs(), b.nurbs(), seed, wider);
        if (!retried) break;
        marched = {std::move(*retried), wider};
    }
    return marched;
}

// The torus's parameters in `answer` on the first or the second surface
// mapped onto those of the surface of revolution that traces it.
void onto_revolution(SurfaceSurfaceIntersections& answer, const analytic::RevolvedTorus& revolved, bool first) {
    for (auto& item : answer.intersections) {
        if (auto* point = std::get_if<SurfaceSurfacePoint>(&item.value)) {
            Point2& uv = first ? point->uv_a : point->uv_b;
            uv = revolved.revolution_uv(uv);
        } else if (auto* branch = std::get_if<SurfaceIntersectionBranch>(&item.value)) {
            auto& pcurve = first ? branch->pcurve_a : branch->pcurve_b;
            pcurve = revolved.revolution_pcurve(pcurve);
            for (auto& sample : branch->samples) {
                Point2& uv = first ? sample.uv_a : sample.uv_b;
                uv = revolved.revolution_uv(uv);
            }
        }
    }
}

// The torus `surface` is, or the one it traces as a revolved circle.
struct TorusOf {
    const Torus* torus = nullptr;
    std::optional<analytic::RevolvedTorus> revolved;
};

TorusOf torus_of(const Surface& surface, const IntersectionOptions& options) {
    if (const auto* torus = surface.get_if<Torus>()) return {torus, std::nullopt};
    return {nullptr, analytic::revolved_torus(surface, options)};
}

const Torus* torus_in(const TorusOf& of) { return of.revolved ? &of.revolved->torus : of.torus; }

// `answer`, found for the tori, with the parameters of a revolved circle's
// torus mapped onto the revolution's own.
SurfaceSurfaceIntersections on_surfaces(SurfaceSurfaceIntersections answer, const TorusOf& a, const TorusOf& b) {
    if (a.revolved) onto_revolution(answer, *a.revolved, true);
    if (b.revolved) onto_revolution(answer, *b.revolved, false);
    return answer;
}

// Whether `p` lies within `tolerance` (mm) of the polyline of a branch's
// samples. Next to a near touch a curve turns within a few of its
// distances from the touch, where the nearest parameter of its fit, sought
// from samples of its parameter, may end at the wrong side of the turn,
// while the trace that it was fitted to runs in steps graded to the turn.
bool lies_along_samples(std::span<const SurfaceIntersectionBranch> branches, const Point3& p, double tolerance) {
    for (const auto& branch : branches) {
        const auto& samples = branch.samples;
        for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
            if (distance_to_segment(p, samples[i].point, samples[i + 1].point) <= tolerance) return true;
        }
    }
    return false;
}

// Each surface that is a sphere (first for a, second for b): the pair
// search cones a patch holding its pole about its centre, and drops the
// other surface's patches whose hulls lie off it.
std::array<std::optional<Sphere>, 2> spheres_of(const PreparedSurface& a, const PreparedSurface& b) {
    const auto sphere = [](const Surface& surface) -> std::optional<Sphere> {
        const auto* found = surface.get_if<Sphere>();
        return found != nullptr ? std::optional(*found) : std::nullopt;
    };
    return {sphere(a.surface()), sphere(b.surface())};
}

// The section of two surfaces that touch at known points: the curves traced
// from those points, and the rest traced from the seeds that the pair
// search finds away from them.
std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> past_touching_points(
    const PreparedSurface& a, const PreparedSurface& b, TouchingSections touching, const IntersectionOptions& options) {
    auto seeds = pair_seeds(a.nurbs(), b.nurbs(), options, touching.known, spheres_of(a, b));
    if (!seeds) return std::unexpected(std::move(seeds.error()));
    seeds->incomplete.merge(touching.incomplete);
    // A seed on a curve traced from a touching point would retrace it, and
    // one at its far end would run on through the touching point, where the
    // march may turn onto the other curve crossing there.
    Items from_touches;
    for (const auto& branch : touching.branches) from_touches.emplace_back(branch);
    std::erase_if(seeds->seeds, [&](const TraceState& seed) {
        return lies_on_kept_branch(from_touches, seed.point, options.simplification_tolerance, false) ||
               lies_along_samples(touching.branches, seed.point, options.simplification_tolerance);
    });
    std::ranges::move(touching.branches, std::back_inserter(seeds->branches));
    auto traced = traced_intersections(a, b, std::move(*seeds), options);
    if (!traced) return std::unexpected(std::move(traced.error()));
    for (auto& point : touching.points) traced->intersections.emplace_back(point);
    return std::move(*traced);
}

}  // namespace

std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> intersect_surfaces(
    const PreparedSurface& a, const PreparedSurface& b, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const auto& nurbs_a = a.nurbs();
    const auto& nurbs_b = b.nurbs();
    if (!has_usable_weights(nurbs_a) || !has_usable_weights(nurbs_b)) {
        SurfaceSurfaceIntersections refused;
        refused.incomplete.push(IntersectionIncompleteReason::InvalidWeights);
        return refused;
    }
    if (!net_box(nurbs_a).intersects(net_box(nurbs_b), options.box_margin)) return std::nullopt;
    if (!have_overlapping_patches(a, b, options.box_margin)) return std::nullopt;
    if (same_nurbs_surface(nurbs_a, nurbs_b, options.linear_tolerance)) {
        SurfaceSurfaceIntersections coincident;
        coincident.intersections.emplace_back(SurfaceSurfaceCoincident{knot_domain(nurbs_a), knot_domain(nurbs_b)});
        coincident.incomplete.push(IntersectionIncompleteReason::CoincidentPatch);
        return coincident;
    }
    const auto* cylinder_a = a.surface().get_if<Cylinder>();
    const auto* cylinder_b = b.surface().get_if<Cylinder>();
    if (cylinder_a != nullptr && cylinder_b != nullptr) {
        auto touching = touching_cylinders(*cylinder_a, *cylinder_b, options);
        if (!touching) return std::unexpected(std::move(touching.error()));
        if (*touching) return std::move(*touching);
    }
    const TorusOf of_a = torus_of(a.surface(), options);
    const TorusOf of_b = torus_of(b.surface(), options);
    const Torus* torus_a = torus_in(of_a);
    const Torus* torus_b = torus_in(of_b);
    if (torus_a != nullptr && torus_b != nullptr) {
        auto mirrored = mirrored_tori(*torus_a, *torus_b, options);
        if (!mirrored) return std::unexpected(std::move(mirrored.error()));
        if (*mirrored) return on_surfaces(std::move(**mirrored), of_a, of_b);
    }
    const auto* plane_a = a.surface().get_if<Plane>();
    const auto* plane_b = b.surface().get_if<Plane>();
    if ((plane_a != nullptr && torus_b != nullptr) || (torus_a != nullptr && plane_b != nullptr)) {
        auto touching = plane_a != nullptr ? plane_on_inner_equator(*plane_a, *torus_b, false, options)
                                           : plane_on_inner_equator(*plane_b, *torus_a, true, options);
        if (!touching) return std::unexpected(std::move(touching.error()));
        if (*touching) return on_surfaces(std::move(**touching), of_a, of_b);
    }

    auto touching = touching_sections(a, b, options);
    if (!touching) return std::unexpected(std::move(touching.error()));
    if (*touching) return past_touching_points(a, b, std::move(**touching), options);
    if (auto ball_touches = sphere_touches(a, b, options)) {
        return past_touching_points(a, b, std::move(*ball_touches), options);
    }

    std::optional<SurfaceSeeds> seeds = axis_ball_seeds(a, b, options);
    if (!seeds) {
        auto planar = planar_seeds(nurbs_a, nurbs_b, options);
        if (!planar) return std::unexpected(std::move(planar.error()));
        seeds = std::move(*planar);
    }
    bool from_tori = false;
    if (!seeds) {
        auto tori = torus_seeds(a, b, options);
        if (!tori) return std::unexpected(std::move(tori.error()));
        from_tori = tori->has_value();
        seeds = std::move(*tori);
    }
    if (!seeds) {
        auto paired = pair_seeds(nurbs_a, nurbs_b, options, {}, spheres_of(a, b));
        if (!paired) return std::unexpected(std::move(paired.error()));
        seeds = std::move(*paired);
    }
    auto traced = traced_intersections(a, b, std::move(*seeds), options);
    if (!traced) return std::unexpected(std::move(traced.error()));
    if (from_tori) flag_shallow_crossings(a, b, *traced, options);
    return std::move(*traced);
}

// How far (in linear tolerances) every point of a march may stay from its
// seed for the march to count as stalled there.
constexpr double stalled_reach = 10.0;

// Whether an open trace never leaves its seed by more than `stalled_reach`
// tolerances: a march from a ball's pole on a patch's edge of the other
// surface that steps off the pole by a few tolerances and comes back to it.
// It has no section to fit and is settled as a seed that leads nowhere.
bool stays_at_seed(const SeedTrace& trace, const TraceState& seed, double tolerance) {
    if (trace.closed) return false;
    return std::ranges::all_of(trace.points, [&](const TraceState& state) {
        return distance(state.point, seed.point) <= stalled_reach * tolerance;
    });
}

std::expected<SurfaceSurfaceIntersections, IntersectionError> traced_intersections(const PreparedSurface& a,
                                                                                   const PreparedSurface& b,
                                                                                   SurfaceSeeds seeds,
                                                                                   const IntersectionOptions& options) {
    const double tol = options.linear_tolerance;
    SurfaceSurfaceIntersections result;
    result.incomplete.merge(seeds.incomplete);
    Items& items = result.intersections;
    for (auto& branch : seeds.branches) {
        if (contains_equivalent_branch(items, branch.samples, tol)) continue;
        drop_branches_along(items, branch, tol);
        items.emplace_back(std::move(branch));
    }

    const double on_branch = options.simplification_tolerance;
    const SeamDomains seams = seam_domains(a.surface(), b.surface(), a.nurbs(), b.nurbs(), tol);
    // Seeds that lead nowhere (a pole of a sphere, where the parameters
    // give no marching direction): settled once every other seed has been
    // traced, since a branch traced from another seed may pass through them.
    struct Stuck {
        TraceState seed;
        IncompleteReasons reasons;
    };
    std::vector<Stuck> stuck;
    for (const TraceState& seed : seeds.seeds) {
        // A seed at a kept branch's open end is traced for what lies past
        // that end; where nothing does, the branch already accounts for it,
        // and that trace leaves no point and no reason.
        const bool on_kept = lies_on_kept_branch(items, seed.point, on_branch, false);
        if (on_kept && lies_on_kept_branch(items, seed.point, on_branch, true)) continue;
        if (on_kept && is_at_seam_cut(items, seed, seams, seam_settling_reach * tol)) continue;
        auto marched = trace_within_budget(a, b, seed, options);
        if (!marched) {
            if (on_kept) continue;
            IncompleteReasons reasons;
            push_reason(reasons, IntersectionIncompleteReason::UnresolvedTangency);
            stuck.push_back({seed, std::move(reasons)});
            continue;
        }
        if (marched->trace.points.size() < 2 || stays_at_seed(marched->trace, seed, tol)) {
            if (on_kept) continue;
            stuck.push_back({seed, std::move(marched->trace.incomplete)});
            continue;
        }
        auto reasons = marched->trace.incomplete;
        auto pieces = seam_branches(a, b, seed, marched->trace, marched->options, reasons);
        if (!pieces) return std::unexpected(std::move(pieces.error()));
        if (*pieces) {
            // A seed next to where a kept section was cut halfway (an open
            // end that is no end of the section) retraces that section and
            // cuts it elsewhere: its pieces, each partly along two kept
            // ones, would replace one kept piece and overlap the other.
            const bool covered = std::ranges::all_of(**pieces, [&](const SurfaceIntersectionBranch& piece) {
                return lies_on_branches(items, piece.samples, tol);
            });
            if (covered) continue;
            bool all_repeated = true;
            for (auto& piece : **pieces) {
                if (contains_equivalent_branch(items, piece.samples, tol)) continue;
                all_repeated = false;
                drop_branches_along(items, piece, tol);
                items.emplace_back(std::move(piece));
            }
            if (!(all_repeated && on_kept)) result.incomplete.merge(reasons);
            continue;
        }
        auto branch = fitted_branch(a, b, seed, std::move(marched->trace), marched->options, reasons);
        if (!branch) return std::unexpected(std::move(branch.error()));
        const bool repeated = contains_equivalent_branch(items, branch->samples, tol);
        if (!(repeated && on_kept)) result.incomplete.merge(reasons);
        if (repeated) continue;
        drop_branches_along(items, *branch, tol);
        items.emplace_back(std::move(*branch));
    }
    for (auto& [seed, reasons] : stuck) {
        if (lies_on_kept_branch(items, seed.point, on_branch, false)) continue;
        result.incomplete.merge(reasons);
        add_isolated_point(items, seed, tol);
    }
    return result;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
