#include "geometry/dim3/intersections/curve_surface/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/dim3/intersections/hull_off_sphere.h"
#include "geometry/dim3/sphere.h"
#include "support/float_order.h"
#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::curve_surface {

namespace {

// Depth sum beyond which a pair is first offered to Newton before splitting further.
constexpr std::size_t early_newton_depth = 9;

// The least sine of the angle between curve and surface at a hit that
// settles its pair early: a flatter crossing may have a second hit near it.
constexpr double early_newton_sine = 0.5;

// Samples of the on-surface test: the span's ends and 15 even points between.
constexpr std::size_t rest_intervals = 16;

// The fractions of a span about which a stretch on the surface short of
// both its ends is sought, nearest the middle first.
constexpr std::array<double, 7> stretch_anchors{0.5, 0.25, 0.75, 0.125, 0.375, 0.625, 0.875};

// Steps of the golden-section search for where a span touches the surface:
// they shrink the span by 0.618^60, below any rounding of its parameter.
constexpr int touch_search_steps = 60;

// Halvings of the sample interval in which a span leaves the surface: they
// take it below any rounding of its parameter.
constexpr int leave_search_steps = 60;

// The ratio of a surface's partials below which the shorter counts as
// vanished, as at a pole; well above the rounding of a pole row's partial.
constexpr double pole_partial_ratio = 1e-8;

// The largest cosine between the offset of a point from a surface point
// and either partial there at which that surface point is the point's
// foot; a projection stalled short of it leaves the offset far more
// slanted.
constexpr double foot_cosine = 1e-3;

// The radius within which two point hits are looked at as the crossings
// either side of one touch: past it the curve between them cannot be taken
// to rise and fall once. Whether they are one is told by the gap between.
double touch_radius(double tolerance) { return std::max(10.0 * std::sqrt(tolerance), tolerance); }

bool is_within(double x, double lo, double hi, double slack) { return x >= lo - slack && x <= hi + slack; }

// Where `f` is least on [lo, hi], by golden-section search; `f` is taken to
// have one minimum there. The interior point kept from one step is the
// other interior point of the next, so each step evaluates `f` once.
template <class F>
double least_along(const F& f, double lo, double hi) {
    constexpr double golden = 0.6180339887498949;
    double lower = hi - golden * (hi - lo);
    double upper = lo + golden * (hi - lo);
    double f_lower = f(lower);
    double f_upper = f(upper);
    for (int step = 0; step < touch_search_steps; ++step) {
        if (f_lower < f_upper) {
            hi = upper;
            upper = lower;
            f_upper = f_lower;
            lower = hi - golden * (hi - lo);
            f_lower = f(lower);
        } else {
            lo = lower;
            lower = upper;
            f_lower = f_upper;
            upper = lo + golden * (hi - lo);
            f_upper = f(upper);
        }
    }
    return 0.5 * (lo + hi);
}

// The part of `span` on [a, b], inside its interval, or nothing when either
// split point lies too near an end or the other to split at.
std::optional<nurbs::Bezier> piece_between(const nurbs::Bezier& span, double a, double b) {
    nurbs::Bezier piece = span;
    if (a > piece.start) {
        auto halves = piece.subdivide(a);
        if (!halves) return std::nullopt;
        piece = std::move(halves->second);
    }
    if (b < piece.end) {
        auto halves = piece.subdivide(b);
        if (!halves) return std::nullopt;
        piece = std::move(halves->first);
    }
    return piece;
}

// A point that an edge of a patch collapses to, and its parameters.
struct CollapsedEdge {
    Point3 point;
    Point2 uv;
};

// The edges of `patch` whose ends and middle lie within `tolerance` (mm) of
// each other: a sphere's pole.
std::vector<CollapsedEdge> collapsed_edges(const nurbs::BezierSurface& patch, double tolerance) {
    const auto [u0, u1] = patch.domain_u();
    const auto [v0, v1] = patch.domain_v();
    const double um = 0.5 * (u0 + u1);
    const double vm = 0.5 * (v0 + v1);
    std::vector<CollapsedEdge> edges;
    const auto add_if_collapsed = [&](const Point2& start, const Point2& middle, const Point2& end) {
        const Point3 p = patch.point_at(start.x, start.y);
        if (distance(p, patch.point_at(middle.x, middle.y)) <= tolerance &&
            distance(p, patch.point_at(end.x, end.y)) <= tolerance) {
            edges.push_back({p, start});
        }
    };
    add_if_collapsed({u0, v0}, {um, v0}, {u1, v0});
    add_if_collapsed({u0, v1}, {um, v1}, {u1, v1});
    add_if_collapsed({u0, v0}, {u0, vm}, {u0, v1});
    add_if_collapsed({u1, v0}, {u1, vm}, {u1, v1});
    return edges;
}

// Whether `p` lies in `box` grown by `tolerance` (mm) on every side.
bool is_in_box(const BBox& box, const Point3& p, double tolerance) {
    const BBox::Box* b = box.box();
    if (b == nullptr) return false;
    const Vector3 d = p - b->frame.origin;
    return std::fabs(dot(d, b->frame.x_dir)) <= b->extents[0] / 2.0 + tolerance &&
           std::fabs(dot(d, b->frame.y_dir)) <= b->extents[1] / 2.0 + tolerance &&
           std::fabs(dot(d, b->frame.z_dir)) <= b->extents[2] / 2.0 + tolerance;
}

// The step (dt, du, dv) that closes the gap S(u, v) - C(t) to first order,
// C(t + dt) - S(u + du, v + dv) = 0. Where one partial of the surface all
// but vanishes beside the other (at a pole, where a row of the surface
// shrinks to a point) the full system is singular in all but rounding and
// its step runs off along the vanished direction: there the step is the
// least-squares one in t and the other parameter alone, which moves the
// point off the pole along its row or settles on the pole.
std::optional<std::array<double, 3>> newton_step(const Vector3& c1, const SurfaceDerivatives& sd, const Vector3& gap) {
    const double length_u = sd.d_u.length();
    const double length_v = sd.d_v.length();
    const bool u_vanishes = length_u <= pole_partial_ratio * length_v;
    const bool v_vanishes = length_v <= pole_partial_ratio * length_u;
    if (!u_vanishes && !v_vanishes) {
        const support::SquareArray<3> jacobian{
            {{c1.x, -sd.d_u.x, -sd.d_v.x}, {c1.y, -sd.d_u.y, -sd.d_v.y}, {c1.z, -sd.d_u.z, -sd.d_v.z}}};
        const auto step = support::solve3(jacobian, {gap.x, gap.y, gap.z});
        if (!step) return std::nullopt;
        return *step;
    }
    // The normal equations of c1 dt - w dw = gap for the partial w that is left.
    const Vector3 w = u_vanishes ? -sd.d_v : -sd.d_u;
    const support::SquareArray<2> normal{{{dot(c1, c1), dot(c1, w)}, {dot(c1, w), dot(w, w)}}};
    const auto step = support::solve2(normal, {dot(c1, gap), dot(w, gap)});
    if (!step) return std::nullopt;
    const auto [dt, dw] = *step;
    if (u_vanishes) return std::array{dt, 0.0, dw};
    return std::array{dt, dw, 0.0};
}

}  // namespace

Search::Search(const PreparedCurve& curve, const PreparedSurface& surface, const IntersectionOptions& options,
               bool find_stretches)
    : curve_(curve), surface_(surface), options_(options), find_stretches_(find_stretches) {}

void Search::visit(CurvePiece c, SurfacePiece s) {
    if (budget_ == 0) {
        incomplete_.push(IntersectionIncompleteReason::SearchLimitReached);
        return;
    }
    --budget_;

    const double margin = std::max(options_.box_margin, 0.0);
    if (!c.bbox().grown(2.0 * margin).intersects(s.bbox(), margin)) return;
    const auto* sphere = surface_.surface().get_if<Sphere>();
    if (sphere != nullptr && is_hull_off_sphere(c.span().control_points, *sphere, options_.linear_tolerance)) return;

    if (lies_in_flat_patch(c, s)) {
        // An analytic plane is unbounded and holds every span that lies in
        // its plane. Every other support is searched as its bounded NURBS
        // form, and a span in the plane of one of its flat patches may run
        // off the patch: there the span must be shown on the surface by
        // true distances.
        if (surface_.surface().is<Plane>() || span_lies_on_surface(c.span())) {
            add_overlap(c.span());
            return;
        }
    }

    if (c.depth() == 0 && span_lies_on_surface(c.span())) {
        add_overlap(c.span());
        return;
    }
    // Splitting a stretch that lies on the surface only yields ever smaller
    // touching pieces, so a span that lies on it over part of its length
    // gives that part as an overlap up front.
    if (find_stretches_ && c.depth() == 0 && visit_beside_stretches(c, s)) return;

    const std::size_t total = c.depth() + s.depth();
    const double m = options_.min_piece_size;
    if (total < options_.max_depth && (c.diagonal_length() > m || s.diagonal_length() > m)) {
        if (total > early_newton_depth && refine(s, c.span().start, c.span().end) == Refinement::Inside) return;
        if (visit_halves(c, s)) return;
    }
    visit_last_resort(c, s);
}

bool Search::lies_in_flat_patch(const CurvePiece& c, const SurfacePiece& s) const {
    const auto points = s.patch().control_points().points();
    if (points.size() < 2) return false;
    const double tolerance = options_.linear_tolerance;
    const Point3 p0 = points[0].cartesian();

    // The first pair of edges from the first point that spans a plane.
    Vector3 normal;
    bool found = false;
    for (std::size_t i = 1; i < points.size() && !found; ++i) {
        const Vector3 ei = points[i].cartesian() - p0;
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const Vector3 n = cross(ei, points[j].cartesian() - p0);
            const double length = n.length();
            if (length > tolerance) {
                normal = n / length;
                found = true;
                break;
            }
        }
    }
    if (!found) return false;

    const auto in_plane = [&](const nurbs::HPoint& point) {
        return std::fabs(dot(point.cartesian() - p0, normal)) <= tolerance;
    };
    return std::ranges::all_of(points, in_plane) && std::ranges::all_of(c.span().control_points, in_plane);
}

bool Search::visit_halves(CurvePiece& c, SurfacePiece& s) {
    const double m = options_.min_piece_size;
    const double size_c = c.diagonal_length();
    const double size_s = s.diagonal_length();
    const bool patch_first = size_c <= m || (!(size_s <= m) && size_c < size_s);
    if (!patch_first) {
        if (auto halves = c.split()) {
            visit(std::move(halves->first), s);
            visit(std::move(halves->second), std::move(s));
            return true;
        }
        if (!(size_s > m)) return false;
    }
    if (auto halves = s.split()) {
        visit(c, std::move(halves->first));
        visit(std::move(c), std::move(halves->second));
        return true;
    }
    return false;
}

bool Search::visit_beside_stretches(const CurvePiece& c, const SurfacePiece& s) {
    const nurbs::Bezier& span = c.span();
    const auto [head, middle, tail] = stretches_on_surface(span);
    std::vector<std::pair<double, double>> on;
    if (head) on.emplace_back(span.start, *head);
    if (middle) on.push_back(*middle);
    if (tail) on.emplace_back(*tail, span.end);
    if (on.empty()) return false;
    // The pieces between the stretches, which must follow one another.
    std::vector<nurbs::Bezier> rest;
    double from = span.start;
    for (const auto& [lo, hi] : on) {
        if (!(lo >= from && lo < hi)) return false;
        if (lo > from) {
            auto piece = piece_between(span, from, lo);
            if (!piece) return false;
            rest.push_back(std::move(*piece));
        }
        from = hi;
    }
    if (from < span.end) {
        auto piece = piece_between(span, from, span.end);
        if (!piece) return false;
        rest.push_back(std::move(*piece));
    }
    for (const auto& [lo, hi] : on) overlaps_.push_back({lo, hi});
    for (nurbs::Bezier& piece : rest) visit(CurvePiece{std::move(piece), c.depth() + 1}, s);
    return true;
}

Search::Stretches Search::stretches_on_surface(const nurbs::Bezier& span) {
    const std::pair key{std::bit_cast<std::uint64_t>(span.start), std::bit_cast<std::uint64_t>(span.end)};
    if (const auto found = stretches_memo_.find(key); found != stretches_memo_.end()) return found->second;
    Stretches stretches{leaves_surface_at(span, span.start, span.end), std::nullopt,
                        leaves_surface_at(span, span.end, span.start)};
    // A stretch short of both ends is sought about the span's middle, then
    // about its quarters and eighths: a face's edge just past the middle (a
    // rim running along a face that starts a hair beyond the rim's start)
    // leaves too short a way from the middle to that edge.
    for (const double fraction : stretch_anchors) {
        const double anchor = span.start + fraction * (span.end - span.start);
        const auto lower = leaves_surface_at(span, anchor, span.start);
        const auto upper = lower ? leaves_surface_at(span, anchor, span.end) : std::nullopt;
        if (lower && upper) {
            stretches.middle = std::pair{*lower, *upper};
            break;
        }
    }
    stretches_memo_.emplace(key, stretches);
    return stretches;
}

std::optional<double> Search::leaves_surface_at(const nurbs::Bezier& span, double from, double to) const {
    const nurbs::NurbsSurface& surface = surface_.nurbs();
    const double tolerance = options_.fit_tolerance;
    const Point3 start = span.point_at(from);
    if (!is_near_patches(start)) return std::nullopt;
    Point2 uv = surface.closest_parameter(start);
    if (!(distance(surface.point_at(uv.x, uv.y), start) <= tolerance)) return std::nullopt;
    // Whether the point at t lies within `within` of the surface, refined
    // from the last point found on it, and from the whole surface when
    // `global` and that lands off it; `uv` moves to the point only when it is
    // on.
    const auto is_on = [&](double t, double within, bool global) {
        const Point3 p = span.point_at(t);
        Point2 q = surface.refine_closest_parameter(p, uv);
        if (global && !(distance(surface.point_at(q.x, q.y), p) <= within)) q = surface.closest_parameter(p);
        if (!(distance(surface.point_at(q.x, q.y), p) <= within)) return false;
        uv = q;
        return true;
    };
    double on = from;
    double off = to;
    for (std::size_t k = 1; k <= rest_intervals; ++k) {
        const double t = from + static_cast<double>(k) / static_cast<double>(rest_intervals) * (to - from);
        if (!is_on(t, tolerance, true)) {
            off = t;
            break;
        }
        on = t;
    }
    // Every sample on the surface is the whole span's case; none past the
    // end is a crossing there, or too short a stretch to tell from one.
    if (on == to || on == from) return std::nullopt;
    // The stretch ends where the span lies within half the tolerance of the
    // surface: the check of the whole stretch projects its points afresh,
    // and must not find its last point just past the tolerance.
    for (int step = 0; step < leave_search_steps; ++step) {
        const double middle = 0.5 * (on + off);
        if (is_on(middle, 0.5 * tolerance, false)) {
            on = middle;
        } else {
            off = middle;
        }
    }
    const auto stretch = piece_between(span, std::min(from, on), std::max(from, on));
    if (!stretch || !span_rests_on(*stretch, surface, tolerance)) return std::nullopt;
    return on;
}

bool Search::is_near_patches(const Point3& p) const {
    return std::ranges::any_of(surface_.patches(), [&](const SurfacePiece& patch) {
        return is_in_box(patch.bbox(), p, options_.fit_tolerance);
    });
}

void Search::visit_last_resort(const CurvePiece& c, const SurfacePiece& s) {
    if (refine(s, c.span().start, c.span().end) != Refinement::NotConverged || !c.bbox().intersects(s.bbox(), 0.0)) {
        return;
    }
    const Touch touch = touches(s, c.span().start, c.span().end);
    if (!touch.touches && !touch.passes_by) report_unresolved(c.span());
}

Search::Touch Search::touches(const SurfacePiece& s, double a, double b) {
    // Newton's system is singular where the curve touches the surface
    // without crossing it; the distance to the surface, least there, is
    // searched along the span instead.
    const nurbs::PreparedNurbsCurve& curve = curve_.evaluator();
    const nurbs::NurbsSurface& surface = surface_.nurbs();
    const auto [pu0, pu1] = s.patch().domain_u();
    const auto [pv0, pv1] = s.patch().domain_v();
    Point2 uv{(pu0 + pu1) / 2.0, (pv0 + pv1) / 2.0};
    const auto gap_at = [&](double t) {
        uv = surface.refine_closest_parameter(curve.point_at(t), uv);
        return distance(curve.point_at(t), surface.point_at(uv.x, uv.y));
    };
    const double t = least_along(gap_at, std::min(a, b), std::max(a, b));
    const double tolerance = options_.linear_tolerance;
    if (!(gap_at(t) <= tolerance)) {
        if (passes_through_pole(s, a, b)) return {true, false};
        // The side of the surface, along its normal, and the distance at t.
        const auto side_at = [&](double x) {
            const Point3 p = curve.point_at(x);
            uv = surface.refine_closest_parameter(p, uv);
            const SurfaceDerivatives sd = surface.point_and_derivative_at(uv.x, uv.y);
            const double height = dot(p - sd.point, cross(sd.d_u, sd.d_v));
            const double gap = distance(p, sd.point);
            return gap > tolerance ? (height > 0.0 ? 1 : height < 0.0 ? -1 : 0) : 0;
        };
        const int side = side_at(t);
        bool one_side = side != 0;
        for (std::size_t k = 0; k <= rest_intervals && one_side; ++k) {
            const double f = static_cast<double>(k) / static_cast<double>(rest_intervals);
            one_side = side_at(std::min(a, b) + f * (std::fabs(b - a))) == side;
        }
        return {false, one_side};
    }
    keep_hit({midpoint(curve.point_at(t), surface.point_at(uv.x, uv.y)), t, uv.x, uv.y});
    return {true, false};
}

bool Search::passes_through_pole(const SurfacePiece& s, double a, double b) {
    const nurbs::PreparedNurbsCurve& curve = curve_.evaluator();
    const double tolerance = options_.linear_tolerance;
    for (const CollapsedEdge& edge : collapsed_edges(s.patch(), tolerance)) {
        const auto gap_at = [&](double t) { return distance(curve.point_at(t), edge.point); };
        const double t = least_along(gap_at, std::min(a, b), std::max(a, b));
        if (!(gap_at(t) <= tolerance)) continue;
        keep_hit({midpoint(curve.point_at(t), edge.point), t, edge.uv.x, edge.uv.y});
        return true;
    }
    return false;
}

void Search::keep_hit(const CurveSurfaceIntersection::Point& hit) {
    const double tolerance = options_.linear_tolerance;
    const auto is_near = [&](const CurveSurfaceIntersection::Point& kept, double reach) {
        return distance(kept.point, hit.point) <= reach;
    };
    if (std::ranges::any_of(hits_, [&](const auto& kept) { return is_near(kept, tolerance); })) return;
    const double radius = touch_radius(tolerance);
    for (CurveSurfaceIntersection::Point& kept : hits_) {
        if (!is_near(kept, radius)) continue;
        if (const auto touch = touch_between(kept, hit)) {
            kept = *touch;
            return;
        }
    }
    hits_.push_back(hit);
}

std::optional<CurveSurfaceIntersection::Point> Search::touch_between(const CurveSurfaceIntersection::Point& kept,
                                                                     const CurveSurfaceIntersection::Point& hit) const {
    const double tolerance = options_.linear_tolerance;
    const auto [from, to] = shorter_way(kept.t, hit.t);
    Point2 uv{kept.u, kept.v};
    // The gap at x, taken as none where the point found is no foot of the
    // curve's point: the projection stalls by a pole, where one partial all
    // but vanishes, and its distance tells nothing.
    const auto stray_at = [&](double x) {
        const double gap = gap_at(x, uv);
        return gap <= tolerance || is_foot(curve_point_at(x), uv) ? gap : 0.0;
    };
    // Even samples first: the search for the farthest point below takes
    // the gap to rise and fall once between the hits.
    for (std::size_t k = 1; k < rest_intervals; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(rest_intervals);
        if (!(stray_at(from + f * (to - from)) <= tolerance)) return std::nullopt;
    }
    uv = {kept.u, kept.v};
    const double t = least_along([&](double x) { return -stray_at(x); }, from, to);
    if (!(stray_at(t) <= tolerance)) return std::nullopt;
    // Across a closed curve's seam the hit kept first stands for the touch,
    // as it may be the curve's vertex there; so it does by a pole, where
    // the surface's point found for t may lie farther off.
    if (to > curve_.evaluator().domain().second || !(gap_at(t, uv) <= tolerance)) return kept;
    return CurveSurfaceIntersection::Point{midpoint(curve_.evaluator().point_at(t),
                                                    surface_.nurbs().point_at(uv.x, uv.y)),
                                           t, uv.x, uv.y};
}

bool Search::is_foot(const Point3& p, const Point2& uv) const {
    const SurfaceDerivatives sd = surface_.nurbs().point_and_derivative_at(uv.x, uv.y);
    const Vector3 offset = p - sd.point;
    const double length = offset.length();
    return std::fabs(dot(offset, sd.d_u)) <= foot_cosine * length * sd.d_u.length() &&
           std::fabs(dot(offset, sd.d_v)) <= foot_cosine * length * sd.d_v.length();
}

Point3 Search::curve_point_at(double x) const {
    const nurbs::PreparedNurbsCurve& curve = curve_.evaluator();
    const auto [t_lo, t_hi] = curve.domain();
    return curve.point_at(x > t_hi ? x - (t_hi - t_lo) : x);
}

double Search::gap_at(double x, Point2& uv) const {
    const nurbs::NurbsSurface& surface = surface_.nurbs();
    const Point3 p = curve_point_at(x);
    uv = surface.refine_closest_parameter(p, uv);
    const double gap = distance(p, surface.point_at(uv.x, uv.y));
    if (gap <= options_.linear_tolerance) return gap;
    // The refinement stops at the domain's edge: beside a closed surface's
    // seam the nearest point lies across it.
    const Point2 across = surface.closest_parameter(p);
    const double across_gap = distance(p, surface.point_at(across.x, across.y));
    if (!(across_gap < gap)) return gap;
    uv = across;
    return across_gap;
}

std::pair<double, double> Search::shorter_way(double a, double b) const {
    const nurbs::PreparedNurbsCurve& curve = curve_.evaluator();
    const auto [t_lo, t_hi] = curve.domain();
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const bool closed = distance(curve.point_at(t_lo), curve.point_at(t_hi)) <= options_.linear_tolerance;
    if (!closed || !(hi - lo > 0.5 * (t_hi - t_lo))) return {lo, hi};
    return {hi, lo + (t_hi - t_lo)};
}

Refinement Search::refine(const SurfacePiece& s, double a, double b) {
    // The Newton steps stay near one span and patch: the hints spare most
    // span searches.
    const nurbs::PreparedNurbsCurve& curve = curve_.evaluator();
    const nurbs::PreparedNurbsSurface& surface = surface_.evaluator();
    geometry::nurbs::SpanHint curve_hint;
    nurbs::SurfaceSpanHint surface_hint;
    const auto [t_lo, t_hi] = curve.domain();
    const auto [u_lo, u_hi] = surface.domain_u();
    const auto [v_lo, v_hi] = surface.domain_v();
    const auto [pu0, pu1] = s.patch().domain_u();
    const auto [pv0, pv1] = s.patch().domain_v();
    const double step_tolerance = options_.step_tolerance;

    double t = (a + b) / 2.0;
    double u = (pu0 + pu1) / 2.0;
    double v = (pv0 + pv1) / 2.0;
    for (std::size_t i = 0; i < options_.max_newton_iterations; ++i) {
        const auto c = curve.derivatives_at(t, 1, curve_hint);
        const Vector3& c1 = c.first;
        const SurfaceDerivatives sd = surface.point_and_derivative_at(u, v, surface_hint);
        const Vector3 gap = sd.point - c.point;
        const auto step = newton_step(c1, sd, gap);
        if (!step) break;
        const auto [dt, du, dv] = *step;
        t = support::clamp_keep_nan(t + dt, t_lo, t_hi);
        u = support::clamp_keep_nan(u + du, u_lo, u_hi);
        v = support::clamp_keep_nan(v + dv, v_lo, v_hi);
        if (std::sqrt(dt * dt + du * du + dv * dv) <= step_tolerance) break;
    }

    const Point3 on_curve = curve.point_at(t, curve_hint);
    const Point3 on_surface = surface.point_at(u, v, surface_hint);
    const double tolerance = options_.linear_tolerance;
    if (!(distance(on_curve, on_surface) <= tolerance)) {
        // Clamped at an edge of a domain, the iteration stalls beside a
        // crossing just past it (a curve crossing a wall a rounding across
        // its seam, or just beyond its end row): a last step, taken without
        // the clamp, shows where it heads.
        const auto c = curve.derivatives_at(t, 1, curve_hint);
        const SurfaceDerivatives sd = surface.point_and_derivative_at(u, v, surface_hint);
        const auto step = newton_step(c.first, sd, sd.point - c.point);
        if (!step) return Refinement::NotConverged;
        const auto [dt, du, dv] = *step;
        const double moved = (dt * c.first).length() + (du * sd.d_u + dv * sd.d_v).length();
        const double reach = s.diagonal_length() + (curve.point_at(b) - curve.point_at(a)).length();
        const bool leaves = !is_within(t + dt, t_lo, t_hi, step_tolerance) ||
                            !is_within(u + du, u_lo, u_hi, step_tolerance) ||
                            !is_within(v + dv, v_lo, v_hi, step_tolerance);
        return leaves && moved <= reach ? Refinement::Beyond : Refinement::NotConverged;
    }

    keep_hit({midpoint(on_curve, on_surface), t, u, v});

    const bool inside = is_within(t, std::min(a, b), std::max(a, b), step_tolerance) &&
                        is_within(u, pu0, pu1, step_tolerance) && is_within(v, pv0, pv1, step_tolerance);
    if (!inside) return Refinement::Outside;
    const Vector3 tangent = curve.derivatives_at(t, 1, curve_hint).first;
    const SurfaceDerivatives sd = surface.point_and_derivative_at(u, v, surface_hint);
    const Vector3 normal = cross(sd.d_u, sd.d_v);
    const bool clear = std::fabs(dot(tangent, normal)) >= early_newton_sine * tangent.length() * normal.length();
    return clear ? Refinement::Inside : Refinement::Grazing;
}

bool Search::span_lies_on_surface(const nurbs::Bezier& span) {
    const std::pair key{std::bit_cast<std::uint64_t>(span.start), std::bit_cast<std::uint64_t>(span.end)};
    if (const auto found = on_surface_memo_.find(key); found != on_surface_memo_.end()) return found->second;
    const bool rests = may_rest_on_surface(span) && span_rests_on(span, surface_.nurbs(), options_.fit_tolerance);
    on_surface_memo_.emplace(key, rests);
    return rests;
}

bool Search::may_rest_on_surface(const nurbs::Bezier& span) const {
    // Each patch lies in the box of its control points, so a sample outside
    // every box grown by the tolerance is farther than that from the
    // surface. The ends and the middle are tried before the projections of
    // `span_rests_on`, whose first global search dominates the cost of a
    // span that crosses the surface.
    for (const double f : {0.0, 0.5, 1.0}) {
        if (!is_near_patches(span.point_at(span.start + f * (span.end - span.start)))) return false;
    }
    return true;
}

void Search::report_unresolved(const nurbs::Bezier& span) {
    if (span_lies_on_surface(span)) {
        add_overlap(span);
    } else {
        incomplete_.push(IntersectionIncompleteReason::UnresolvedTangency);
    }
}

bool span_rests_on(const nurbs::Bezier& span, const nurbs::NurbsSurface& surface, double tolerance) {
    Point2 uv;
    for (std::size_t k = 0; k <= rest_intervals; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(rest_intervals);
        const Point3 p = span.point_at(span.start + f * (span.end - span.start));
        if (k == 0) {
            uv = surface.closest_parameter(p);
        } else {
            uv = surface.refine_closest_parameter(p, uv);
            if (!(distance(surface.point_at(uv.x, uv.y), p) <= tolerance)) uv = surface.closest_parameter(p);
        }
        if (!(distance(surface.point_at(uv.x, uv.y), p) <= tolerance)) return false;
    }
    return true;
}

}  // namespace vorel::geometry::dim3::intersections::curve_surface
