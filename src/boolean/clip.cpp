#include "boolean/clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "boolean/turns.h"
#include "builders/faces/exact_side.h"
#include "builders/faces/imprint_graph.h"
#include "builders/faces/imprint_records.h"
#include "builders/faces/support.h"
#include "geometry/dim2/intersections/curve_intersection_options2.h"
#include "geometry/dim3/intersections/curve_curve/refine_native_point.h"
#include "geometry/dim3/intersections/curve_surface/refine_native_point.h"
#include "geometry/tolerance.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Interval;
using geometry::NativeParam;
using geometry::NormalizedParam;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::TrimmedCurve;
using geometry::nurbs::NurbsError;
using model::views::FaceTrimDomain;
using model::views::TrimClassification;
using model::views::TrimCrossing;

// Pieces no longer than this (normalised) vanish.
constexpr double least_piece = 1e-9;
// Halvings of the stretch that a pcurve's end move is spread over, and the
// samples of each stretch that check it.
constexpr int reach_halvings = 52;
constexpr int reach_samples = 16;
// Snap points closer than this in branch parameter make one record.
constexpr double same_branch_parameter = 2.220446049250313e-16;
// How far (linear tolerances) from a branch's end inside both faces a snap
// point may lie: the probe clearance, well over a fit's error.
constexpr double inner_end_reach = 100.0;

bool within(const Point3& a, const Point3& b, double tolerance) {
    return geometry::distance_squared(a, b) <= tolerance * tolerance;
}

Point3 point_at(const TrimmedCurve& curve, double s) {
    return curve.curve.point_at(curve.interval.at(NormalizedParam{s}).value);
}

Interval mapped(const Interval& interval, double a, double b) {
    return {interval.at(NormalizedParam{a}), interval.at(NormalizedParam{b})};
}

// `value` moved by the whole periods that bring it nearest `reference`
// (halves away from zero); unchanged without a usable period.
double nearest_image(double value, double reference, std::optional<double> period) {
    if (!period || !geometry::dim3::is_usable_period(*period)) return value;
    const double shift = std::round((reference - value) / *period) * *period;
    return std::isfinite(shift) ? value + shift : value;
}

// The settings of every trim crossing: the step tolerance as the parameter
// plane's distance, step and box slack.
geometry::dim2::intersections::CurveIntersectionOptions2 crossing_settings(const BooleanOptions& options) {
    const auto& o = options.intersection;
    return {o.step_tolerance, o.step_tolerance,        o.step_tolerance,
            o.max_depth,      10.0 * o.step_tolerance, o.max_newton_iterations};
}

bool is_inside(const FaceTrimDomain& domain, const Point2& uv) {
    return domain.classify(uv).is<TrimClassification::Inside>();
}

// Whether the pcurve's point at `s` lies on a row of `surface` that
// collapses to a point (a ball's pole).
bool is_on_collapsed_row(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve, double s) {
    return faces::CollapsedRows::of(surface).row_of(pcurve.point_at(s)).has_value();
}

const geometry::dim3::Surface& face_surface(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    return attr->surface;
}

BooleanError contact_curve_failed(NurbsError error) { return BooleanError::ContactCurveFailed{std::move(error)}; }

// Where a snap point meets a branch: the offsets that carry each face's
// pcurve at parameter `s` onto the point's (u, v) there, and whether the
// point is where a boundary cell of one face meets one of the other.
struct SnapRecord {
    Vector2 first_offset;
    Vector2 second_offset;
    double s = 0.0;
    Point3 point;
    bool joins_boundaries = false;
};

// The point of a collapsed row of `surface` (a sphere's pole) within
// `tolerance` of `q`, at the place along the row of `at`; none when `q` lies
// on no such row.
std::optional<Point2> on_collapsed_row(const geometry::dim3::Surface& surface, const Point3& q, const Point2& at,
                                       double tolerance) {
    for (const double row : surface.degenerate_rows(geometry::dim2::Axis2::V)) {
        if (within(surface.point_at(at.x, row), q, tolerance)) return Point2{at.x, row};
    }
    for (const double row : surface.degenerate_rows(geometry::dim2::Axis2::U)) {
        if (within(surface.point_at(row, at.y), q, tolerance)) return Point2{row, at.y};
    }
    return std::nullopt;
}

// The snap point's (u, v) on `surface`, moved by whole periods (or across a
// seam without a period) next to the pcurve's point `at`, less that point;
// none where the point does not invert onto the surface. A snap point
// within `tolerance` of a collapsed row is that row's one point wherever
// along the row: the pcurve keeps its own place along it (the inversion's
// place there is arbitrary, and moving to it would swing the pcurve across
// the chart).
std::optional<Vector2> snap_offset(const geometry::dim3::Surface& surface, const Point3& q, const Point2& at,
                                   double tolerance) {
    if (const auto row = on_collapsed_row(surface, q, at, tolerance)) return *row - at;
    const auto uv = surface.param_at(q);
    if (!uv) return std::nullopt;
    const auto periodicity = surface.periodicity();
    const Point2 image{nearest_image(uv->x, at.x, periodicity.period_u()),
                       nearest_image(uv->y, at.y, periodicity.period_v())};
    return faces::seam_side_near(surface, image, at, tolerance) - at;
}

// The two faces a branch lies on, and their surfaces.
struct BranchFaces {
    topology::FaceKey first;
    topology::FaceKey second;
    const geometry::dim3::Surface& first_surface;
    const geometry::dim3::Surface& second_surface;
};

// One kept piece of a branch: its 3D curve and its pcurve on each face.
struct BranchPiece {
    TrimmedCurve curve;
    TrimmedCurve2 first;
    TrimmedCurve2 second;
};

// The 3D curve of the piece [a, b] (normalised) of `curve`. A piece of a
// closed fitted branch gets a curve of its own (conics find their turn by
// angle and keep theirs): on the shared loop its end at the
// branch's start point is also the loop's other end, so a later search for
// the parameter of that vertex may land at the wrong end and turn the edge
// onto the rest of the loop.
std::expected<TrimmedCurve, NurbsError> piece_curve(const TrimmedCurve& curve, double a, double b, bool closed) {
    const Interval interval = mapped(curve.interval, a, b);
    if (!closed || !curve.curve.is<geometry::dim3::nurbs::NurbsCurve>()) return TrimmedCurve{curve.curve, interval};
    auto piece = curve.curve.trimmed_native(interval.start.value, interval.end.value);
    if (!piece) return std::unexpected(std::move(piece.error()));
    return TrimmedCurve{std::move(*piece), Interval{NativeParam{0.0}, NativeParam{1.0}}};
}

// The NURBS form of `curve` over [0, 1] with its start (`at_start`) or end
// control point moved onto `q`, the weight kept.
std::expected<TrimmedCurve, NurbsError> curve_ending_at(const TrimmedCurve& curve, bool at_start, const Point3& q) {
    auto piece = curve.curve.trimmed_native(curve.interval.start.value, curve.interval.end.value);
    if (!piece) return std::unexpected(std::move(piece.error()));
    const auto* nurbs = piece->get_if<geometry::dim3::nurbs::NurbsCurve>();
    VOREL_CHECK(nurbs != nullptr, "a trimmed native curve is a NURBS curve");
    std::vector<geometry::dim3::nurbs::HPoint> points(nurbs->control_points().begin(), nurbs->control_points().end());
    auto& end = at_start ? points.front() : points.back();
    end = geometry::dim3::nurbs::HPoint::from_cartesian(q, end.w);
    auto polygon = geometry::dim3::nurbs::ControlPolygon::from_homogeneous(std::move(points));
    if (!polygon) return std::unexpected(std::move(polygon.error()));
    auto moved = geometry::dim3::nurbs::NurbsCurve::create(nurbs->degree(), std::move(*polygon), nurbs->knots());
    if (!moved) return std::unexpected(std::move(moved.error()));
    return TrimmedCurve{std::move(*moved), Interval{NativeParam{0.0}, NativeParam{1.0}}};
}

// A circle or ellipse piece with its start (`at_start`) or end moved along
// the conic to the point nearest `q`, where that lies within `snap_distance`
// of `q` (a contact found where the conic touches a face, off it by the
// touch's rounding, many linear tolerances): the conic keeps its angle,
// with which the pcurves of a section along a circle about a torus's axis
// run, where its NURBS form would not. None for any other curve or point,
// which then gets the NURBS form ending at `q`, and none where that point
// lies off `q` along the conic by more than `linear_tolerance`, or where
// `q` lies across the conic within `across_reach` (at least the linear
// tolerance) but that point does not lie within the tolerance of `q`: the
// angle cannot reach `q`. Two cylinders whose axes cross at a microradian
// meet in ellipses of major radius r / sin(half that angle), 1e6 r and
// more, and next to a crossing of their rims one unit in the last place of
// the angle there moves the point by up to several linear tolerances along
// the rims' common line; there the walls cross so slightly that the rims'
// crossing, on both walls within the tolerance, may lie a few tolerances
// across the ellipse as well (`across_reach`).
std::optional<TrimmedCurve> conic_ending_at(const TrimmedCurve& curve, bool at_start, const Point3& q,
                                            double snap_distance, double linear_tolerance, double across_reach) {
    if (!curve.curve.is<geometry::dim3::Circle>() && !curve.curve.is<geometry::dim3::Ellipse>()) return std::nullopt;
    const double from = at_start ? curve.interval.start.value : curve.interval.end.value;
    const double t = nearest_turn_to(curve.curve.parameter_at(q), from);
    const Point3 on_conic = curve.curve.point_at(t);
    if (!within(on_conic, q, snap_distance)) return std::nullopt;
    const auto tangent = curve.curve.derivative_at(t, 1);
    const double speed = tangent.length();
    if (speed > 0.0) {
        const auto off = q - on_conic;
        if (std::fabs(dot(off, tangent)) > linear_tolerance * speed) return std::nullopt;
        const bool reaches_across = cross(off, tangent).length() <= across_reach * speed;
        if (reaches_across && !within(on_conic, q, linear_tolerance)) return std::nullopt;
    }
    Interval interval = curve.interval;
    (at_start ? interval.start : interval.end) = NativeParam{t};
    return TrimmedCurve{curve.curve, interval};
}

double sine_between(const geometry::Vector3& a, const geometry::Vector3& b) {
    const double lengths = a.length() * b.length();
    return lengths > 0.0 ? cross(a, b).length() / lengths : 0.0;
}

// The normal of `surface` at its point nearest `q`; none where that point
// lies farther than `tolerance` from `q`.
std::optional<geometry::Vector3> normal_near(const geometry::dim3::Surface& surface, const Point3& q,
                                             double tolerance) {
    const auto uv = surface.param_at(q);
    if (!uv || !within(surface.point_at(uv->x, uv->y), q, tolerance)) return std::nullopt;
    return surface.normal_at(uv->x, uv->y);
}

// How far across a transversal section of the two faces' surfaces (mm) the
// point `q` may lie and still be a point of it: where `q` lies on both
// within `linear_tolerance`, that over the sine of the angle at which they
// cross there (up to `snap_distance`), for the section's place across is
// only known that closely; else the tolerance itself.
double across_reach(const BranchFaces& faces, const Point3& q, double linear_tolerance, double snap_distance) {
    const auto first = normal_near(faces.first_surface, q, linear_tolerance);
    const auto second = normal_near(faces.second_surface, q, linear_tolerance);
    if (!first || !second) return linear_tolerance;
    const double sine = sine_between(*first, *second);
    if (!(sine > 0.0)) return linear_tolerance;
    return std::clamp(linear_tolerance / sine, linear_tolerance, std::fmax(linear_tolerance, snap_distance));
}

// How far past an end, in fractions of the piece, a fitted pcurve is carried
// on along itself: the sections' ends met lie a few tolerances off.
constexpr double carry_reach = 0.01;

// The largest part of a pcurve end's move that may be left once the pcurve
// is carried along itself.
constexpr double carry_left = 0.1;

// `pcurve` carried along itself as its piece's 3D conic was carried from
// the interval `before` to `after` at its start (`at_start`) or end: its
// interval moved in proportion, a NURBS pcurve's domain extended where the
// new end lies beyond it, and the piece returned over its own domain, as
// `snapped_pcurve` returns a moved one. None where the end moves farther
// than `carry_reach` or the pcurve is not a NURBS curve.
std::optional<TrimmedCurve2> pcurve_carried_along(const TrimmedCurve2& pcurve, bool at_start, const Interval& before,
                                                  const Interval& after) {
    const auto* nurbs = pcurve.curve.get_if<geometry::dim2::NurbsCurve2>();
    const double span = before.end.value - before.start.value;
    if (nurbs == nullptr || !(span != 0.0)) return std::nullopt;
    const double f = ((at_start ? after.start.value : after.end.value) - before.start.value) / span;
    if (!(std::fabs(at_start ? f : f - 1.0) <= carry_reach)) return std::nullopt;
    const double t = pcurve.interval.start.value + f * (pcurve.interval.end.value - pcurve.interval.start.value);
    Interval interval = pcurve.interval;
    (at_start ? interval.start : interval.end) = NativeParam{t};
    const auto curve = nurbs_extended_to(*nurbs, t);
    if (!curve) return std::nullopt;
    auto piece = curve->trimmed(interval.start.value, interval.end.value);
    if (!piece) return std::nullopt;
    return TrimmedCurve2::whole(std::move(*piece));
}

// Samples of a pcurve's end span that check how far it strays from its 3D
// curve.
constexpr int deviation_samples = 16;

// The largest distance (mm) from the 3D `curve` (untrimmed) of the points
// of `moved` on `surface`, sampled along the stretch where the move of the
// start (`at_start`) or end control point of `pcurve` (the same piece
// before the move, which `moved` runs over in step) changes it: the span
// of `pcurve` next to that end.
double end_span_deviation(const TrimmedCurve& curve, const geometry::dim3::Surface& surface,
                          const TrimmedCurve2& pcurve, const TrimmedCurve2& moved, bool at_start) {
    const double t0 = pcurve.interval.start.value;
    const double t1 = pcurve.interval.end.value;
    double from = at_start ? 1.0 : 0.0;
    if (const auto* nurbs = pcurve.curve.get_if<geometry::dim2::NurbsCurve2>(); nurbs != nullptr && t1 != t0) {
        for (const double knot : nurbs->interior_knots()) {
            const double s = (knot - t0) / (t1 - t0);
            if (s > 0.0 && s < 1.0) from = at_start ? std::fmin(from, s) : std::fmax(from, s);
        }
    }
    const double to = at_start ? 0.0 : 1.0;
    double deviation = 0.0;
    for (int k = 0; k <= deviation_samples; ++k) {
        const Point2 uv = moved.point_at(from + (to - from) * k / deviation_samples);
        const Point3 q = surface.point_at(uv.x, uv.y);
        deviation = std::fmax(deviation, geometry::distance(curve.curve.point_at(curve.curve.parameter_at(q)), q));
    }
    return deviation;
}

// `pcurve` on `surface` with its start (`at_start`) or end moved by
// `offset` onto a snap record, the move spread as far as `snap_reach` lets.
std::expected<TrimmedCurve2, NurbsError> pcurve_moved_by(const TrimmedCurve2& pcurve,
                                                         const geometry::dim3::Surface& surface, bool at_start,
                                                         Vector2 offset, double linear_tolerance) {
    const double reach = snap_reach(surface, pcurve, at_start, offset, linear_tolerance);
    return snapped_pcurve(pcurve, at_start, offset.x, offset.y, reach);
}

// `pcurve` on `surface` moved by `offset` at its start (`at_start`) or end
// onto a snap record to which the piece's 3D conic was carried along
// itself from the interval `before` to `conic`. Moving the end control
// point of a fitted pcurve by a step along the conic bends its end span
// off the conic (by 3.7e-7 mm for a move of 2e-4 in u along a wall's
// shallow ellipse); carried along itself first, its end span going on as
// the same polynomial, it need only move for what is left. That holds only
// where the pcurve's parameter keeps step with the conic's (not where it
// sweeps along a ball's pole, whose points all pass a check in space), so
// the carried pcurve must leave at most `carry_left` of the move, its
// carried end must lie on the conic's end within `linear_tolerance`, and
// once moved for the rest its end span must stray from the conic no
// farther than that of the pcurve moved whole; else it is moved whole.
std::expected<TrimmedCurve2, NurbsError> pcurve_moved_along(const TrimmedCurve2& pcurve,
                                                            const geometry::dim3::Surface& surface, bool at_start,
                                                            Vector2 offset, const TrimmedCurve& conic,
                                                            const Interval& before, double linear_tolerance) {
    auto whole = pcurve_moved_by(pcurve, surface, at_start, offset, linear_tolerance);
    if (!whole) return whole;
    const auto carried = pcurve_carried_along(pcurve, at_start, before, conic.interval);
    if (!carried) return whole;
    const double s = at_start ? 0.0 : 1.0;
    const Point2 end = carried->point_at(s);
    const Vector2 left = (pcurve.point_at(s) + offset) - end;
    if (!(std::hypot(left.x, left.y) <= carry_left * std::hypot(offset.x, offset.y)) ||
        !within(surface.point_at(end.x, end.y), point_at(conic, s), linear_tolerance)) {
        return whole;
    }
    auto moved = pcurve_moved_by(*carried, surface, at_start, left, linear_tolerance);
    if (!moved || end_span_deviation(conic, surface, *carried, *moved, at_start) >
                      end_span_deviation(conic, surface, pcurve, *whole, at_start)) {
        return whole;
    }
    return moved;
}

// Moves the end of `piece` at branch parameter `at` onto the first record
// within `step_tolerance` of it: the 3D curve only when it ends farther than
// `linear_tolerance` from the record's point (a conic along itself, see
// `conic_ending_at`), both pcurves always. A conic of a transversal section
// reaches across to a record where a boundary of one face meets one of the
// other (`across_reach`): that point is where the loop of sections turns,
// and an end of its own beside it, a few tolerances off, would leave a
// piece of boundary between the two that closes the loop on neither side.
// A contact of a boundary with the other face may lie off a conic that
// nearly touches that face by far more than its place across is known
// (a ball holding a slanted disc's rim), and keeps the conic's own point.
std::expected<void, BooleanError> snap_piece_end(BranchPiece& piece, double at, bool at_start,
                                                 std::span<const SnapRecord> records, const BranchFaces& faces,
                                                 bool tangential, double step_tolerance, double linear_tolerance,
                                                 double snap_distance) {
    const auto record = std::ranges::find_if(records, [&](const SnapRecord& r) {
        return std::fabs(r.s - at) <= step_tolerance;
    });
    if (record == records.end()) return {};
    const auto& interval = piece.curve.interval;
    const Point3 end = piece.curve.curve.point_at(at_start ? interval.start.value : interval.end.value);
    // The interval of the 3D conic before it was carried along itself.
    std::optional<Interval> carried_from;
    if (!within(end, record->point, linear_tolerance)) {
        const double across = record->joins_boundaries && !tangential
                                  ? across_reach(faces, record->point, linear_tolerance, snap_distance)
                                  : linear_tolerance;
        if (auto along = conic_ending_at(piece.curve, at_start, record->point, snap_distance, linear_tolerance,
                                         across)) {
            carried_from = piece.curve.interval;
            piece.curve = std::move(*along);
        } else {
            auto moved = curve_ending_at(piece.curve, at_start, record->point);
            if (!moved) return std::unexpected(contact_curve_failed(std::move(moved.error())));
            piece.curve = std::move(*moved);
        }
    }
    const auto moved_pcurve = [&](const TrimmedCurve2& pcurve, const geometry::dim3::Surface& surface, Vector2 offset) {
        if (carried_from) {
            return pcurve_moved_along(pcurve, surface, at_start, offset, piece.curve, *carried_from, linear_tolerance);
        }
        return pcurve_moved_by(pcurve, surface, at_start, offset, linear_tolerance);
    };
    auto first = moved_pcurve(piece.first, faces.first_surface, record->first_offset);
    if (!first) return std::unexpected(contact_curve_failed(std::move(first.error())));
    auto second = moved_pcurve(piece.second, faces.second_surface, record->second_offset);
    if (!second) return std::unexpected(contact_curve_failed(std::move(second.error())));
    piece.first = std::move(*first);
    piece.second = std::move(*second);
    return {};
}

// The normalised parameter of native `t` on `curve`, an angle first moved by
// whole turns next to the interval's middle; not clamped.
double unclamped_parameter(const TrimmedCurve& curve, double t) {
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    if (curve.curve.is<geometry::dim3::Circle>() || curve.curve.is<geometry::dim3::Ellipse>()) {
        t = nearest_turn_to(t, t0 + 0.5 * (t1 - t0));
    }
    return t1 == t0 ? 0.0 : (t - t0) / (t1 - t0);
}

// Whether native `t` lies on the trimmed `curve`, or past one of its ends by
// at most `distance`.
bool is_on_piece(const TrimmedCurve& curve, double t, double distance) {
    const double s = unclamped_parameter(curve, t);
    if (s >= 0.0 && s <= 1.0) return true;
    return within(curve.curve.point_at(t), point_at(curve, s < 0.0 ? 0.0 : 1.0), distance);
}

// Whether `q` lies within `tolerance` of `surface`, through the surface's
// own inversion.
bool lies_on(const geometry::dim3::Surface& surface, const Point3& q, double tolerance) {
    const auto uv = surface.param_at(q);
    return uv && within(surface.point_at(uv->x, uv->y), q, tolerance);
}

// A point of a boundary edge, at its native parameter `t`.
struct EdgePoint {
    double t = 0.0;
    Point3 point;
};

// Whether the edge lies on `surface` within `tolerance`: at its native
// parameter `t` and at its ends and quarters. An edge that only touches the
// surface (a block's bottom edge on a floor's plane, which the round above
// the floor touches along a circle) leaves it before its ends.
bool runs_on(const geometry::dim3::Surface& surface, const TrimmedCurve& edge, double t, double tolerance) {
    if (!lies_on(surface, edge.curve.point_at(t), tolerance)) return false;
    constexpr std::array<double, 5> fractions{0.0, 0.25, 0.5, 0.75, 1.0};
    return std::ranges::all_of(fractions, [&](double f) { return lies_on(surface, point_at(edge, f), tolerance); });
}

// The exact point near `estimate` where `edge` (on the face's surface)
// meets the other surface `other`, from the edge's parameter there and the
// other surface's `other_uv`. Where the edge lies on `other` (a rim on a
// ball whose section with the wall crosses the rim), every point of the
// edge solves that, and Newton's method would slide along it off the
// branch: the point is then where `branch` meets the edge, from `branch`'s
// parameter `s`. None where the refinement finds no point.
std::optional<EdgePoint> exact_edge_point(const TrimmedCurve& edge, const TrimmedCurve& branch, double s,
                                          const Point3& estimate, const geometry::dim3::Surface& other, Point2 other_uv,
                                          const BooleanOptions& options) {
    namespace intersections = geometry::dim3::intersections;
    const auto& tolerances = options.intersection;
    const double linear = tolerances.linear_tolerance;
    const double t = edge.curve.parameter_at(estimate);
    if (runs_on(other, edge, t, linear)) {
        const double on_branch = branch.interval.at(NormalizedParam{s}).value;
        const auto met = intersections::curve_curve::refine_native_point(edge.curve, branch.curve, t, on_branch, linear,
                                                                         tolerances.max_newton_iterations);
        if (!met) return std::nullopt;
        return EdgePoint{met->s, met->point};
    }
    const auto refined = intersections::curve_surface::refine_native_point(edge.curve, other, t, other_uv, linear,
                                                                           tolerances.max_newton_iterations);
    if (!refined) return std::nullopt;
    return EdgePoint{refined->t, refined->point};
}

// The branch parameter of a trim crossing moved onto the exact point where
// the boundary edge it meets (on the face's surface) meets the other
// surface. The crossing comes from fitted pcurves: off the exact point by at
// most about the contact tolerance `snap_distance` across the edge, but
// where the branch meets the edge at a small angle phi by up to
// snap_distance / sin(phi) along it, too far for the point contact there to
// be found. The refined point is kept when it lies on the edge, on the
// branch, and within that window of the crossing; otherwise, and for the
// ends of an overlap, the crossing stays.
double refined_crossing(const TrimmedCurve& branch, const TrimCrossing& crossing, const FaceTrimDomain& domain,
                        const geometry::dim3::Surface& other, Point2 other_uv, double snap_distance,
                        const BooleanOptions& options) {
    if (crossing.overlap_end) return crossing.t;
    const Point3 estimate = point_at(branch, crossing.t);
    const TrimmedCurve& edge = domain.domain().loops.at(crossing.loop).curves.at(crossing.piece).curve;
    const auto refined = exact_edge_point(edge, branch, crossing.t, estimate, other, other_uv, options);
    if (!refined || !is_on_piece(edge, refined->t, snap_distance)) return crossing.t;
    const double s = normalized_parameter_of(branch, refined->point);
    if (!within(point_at(branch, s), refined->point, snap_distance)) return crossing.t;
    const double sine = sine_between(edge.curve.derivative_at(refined->t, 1),
                                     branch.curve.derivative_at(branch.interval.at(NormalizedParam{s}).value, 1));
    if (!(geometry::distance(estimate, refined->point) * sine <= snap_distance)) return crossing.t;
    return s;
}

// How far from a trim crossing of an imprint a snap point may lie and still
// be where the imprint meets the boundary edge: the snap distance across the
// edge, which along it is that over the sine of the angle phi between the
// two (a rim lying in a wall a microradian off the other rim meets it at
// that angle, and a crossing of fitted pcurves there strays far along it).
// The snap distance alone at the ends of an overlap and where the angle is
// not known.
double snap_window(const TrimmedCurve& imprint, const TrimCrossing& crossing, const FaceTrimDomain& domain,
                   double snap_distance) {
    if (crossing.overlap_end) return snap_distance;
    const TrimmedCurve& edge = domain.domain().loops.at(crossing.loop).curves.at(crossing.piece).curve;
    const Point3 at = point_at(imprint, crossing.t);
    const double t = imprint.interval.at(NormalizedParam{crossing.t}).value;
    const double sine = sine_between(edge.curve.derivative_at(edge.curve.parameter_at(at), 1),
                                     imprint.curve.derivative_at(t, 1));
    return sine > 0.0 ? std::fmax(snap_distance, snap_distance / sine) : snap_distance;
}

// Whether `q` lies within `distance` of both the imprint and the boundary
// edge of its trim crossing, on the pieces of them that the face holds.
bool lies_on_both(const TrimmedCurve& imprint, const TrimCrossing& crossing, const FaceTrimDomain& domain,
                  const Point3& q, double distance) {
    const TrimmedCurve& edge = domain.domain().loops.at(crossing.loop).curves.at(crossing.piece).curve;
    const double t = edge.curve.parameter_at(q);
    if (!within(edge.curve.point_at(t), q, distance) || !is_on_piece(edge, t, distance)) return false;
    const double s = normalized_parameter_of(imprint, q);
    return s >= 0.0 && s <= 1.0 && within(point_at(imprint, s), q, distance);
}

// Whether `cell` is an edge or a vertex on the boundary of `face`.
bool bounds(const model::Model& model, const BooleanCell& cell, topology::FaceKey face) {
    const model::views::Face view(model, face, false);
    if (const auto* edge = cell.get_if<topology::EdgeKey>()) {
        return std::ranges::any_of(view.edges(), [&](const model::views::Edge& e) { return e.core().key() == *edge; });
    }
    if (const auto* vertex = cell.get_if<topology::VertexKey>()) {
        return std::ranges::any_of(view.vertices(), [&](const model::views::Vertex& v) { return v.key() == *vertex; });
    }
    return false;
}

// Whether a branch of the faces `first` and `second` may end at the point
// contact `snap`. The contact of a cell bounding one of the faces lies on a
// trim the branch crosses, however far the fitted geometry that found it
// puts it off the surfaces. A contact of other cells, such as the third edge
// at a corner of the other faces' operand, lies on no trim of the pair: near
// such a corner it passes within the contact tolerance of the branch, and
// is taken only where it lies on both surfaces.
bool may_end_at(const model::Model& model, const RawIntersection::Point& snap, const BranchFaces& faces,
                double tolerance) {
    for (const auto& cell : {snap.first, snap.second}) {
        if (bounds(model, cell, faces.first) || bounds(model, cell, faces.second)) return true;
    }
    return lies_on(faces.first_surface, snap.point, tolerance) && lies_on(faces.second_surface, snap.point, tolerance);
}

// Whether the point contact `snap` is where a boundary edge or vertex of
// one of the faces meets one of the other.
bool joins_boundaries(const model::Model& model, const RawIntersection::Point& snap, const BranchFaces& faces) {
    return (bounds(model, snap.first, faces.first) && bounds(model, snap.second, faces.second)) ||
           (bounds(model, snap.first, faces.second) && bounds(model, snap.second, faces.first));
}

// A snap point that a branch may end at, its parameter on the branch, and
// whether it joins the faces' boundaries.
struct SnapCandidate {
    Point3 point;
    double s = 0.0;
    bool joins_boundaries = false;
};

// A trim crossing or an end of a branch, and how far (mm) from it a snap
// point may lie.
struct SnapSite {
    Point3 point;
    double reach = 0.0;
};

// The snap points, in their order, that lie on `curve` within `snap_distance`
// and that `may_end_at` lets a branch of the faces end at, each within the
// reach of one of `sites` of which it is the nearest such point (or within
// the linear tolerance `linear` of that). The contact tolerance can be wider
// than a sliver between two sections: where the top line of a cylinder pokes
// through a plane by a few 1e-8, the two lines of its section lie about 1e-4
// apart, closer than that tolerance, and each line's crossings must end at
// their own points, not at those across the sliver.
std::vector<SnapCandidate> snap_candidates(const model::Model& model, const TrimmedCurve& curve,
                                           std::span<const RawIntersection::Point> snap_points,
                                           std::span<const SnapSite> sites, const BranchFaces& faces,
                                           double snap_distance, double linear) {
    const auto reaches = [](const SnapSite& site, const Point3& q) { return within(site.point, q, site.reach); };
    std::vector<SnapCandidate> eligible;
    for (const auto& snap : snap_points) {
        const Point3& q = snap.point;
        const double s = normalized_parameter_of(curve, q);
        if (!within(point_at(curve, s), q, snap_distance)) continue;
        if (std::ranges::none_of(sites, [&](const SnapSite& site) { return reaches(site, q); })) continue;
        if (!may_end_at(model, snap, faces, linear)) continue;
        eligible.push_back({q, s, joins_boundaries(model, snap, faces)});
    }
    std::vector<bool> nearest(eligible.size(), false);
    for (const SnapSite& site : sites) {
        double least = site.reach;
        for (const SnapCandidate& candidate : eligible) {
            least = std::min(least, geometry::distance(site.point, candidate.point));
        }
        for (std::size_t i = 0; i < eligible.size(); ++i) {
            if (reaches(site, eligible[i].point) &&
                geometry::distance(site.point, eligible[i].point) <= least + linear) {
                nearest[i] = true;
            }
        }
    }
    std::vector<SnapCandidate> kept;
    for (std::size_t i = 0; i < eligible.size(); ++i) {
        if (nearest[i]) kept.push_back(eligible[i]);
    }
    return kept;
}

// The branch's pcurve on a face moved next to the face's domain.
std::expected<TrimmedCurve2, BooleanError> pcurve_near_face(const TrimmedCurve2& pcurve,
                                                            const geometry::dim3::Surface& surface,
                                                            const FaceTrimDomain& domain) {
    auto moved = periodic_pcurve_image(pcurve, surface, domain);
    if (!moved) return std::unexpected(contact_curve_failed(std::move(moved.error())));
    return std::move(*moved);
}

// The pcurves of a branch on its two faces and those faces' surfaces.
struct BranchCharts {
    const TrimmedCurve2& first_pcurve;
    const TrimmedCurve2& second_pcurve;
    const geometry::dim3::Surface& first_surface;
    const geometry::dim3::Surface& second_surface;
};

// The record at `s` of the snap point `q`; none where `q` does not invert
// onto both surfaces.
std::optional<SnapRecord> record_of(const BranchCharts& charts, const Point3& q, double s, double tolerance) {
    const auto first_offset = snap_offset(charts.first_surface, q, charts.first_pcurve.point_at(s), tolerance);
    const auto second_offset = snap_offset(charts.second_surface, q, charts.second_pcurve.point_at(s), tolerance);
    if (!first_offset || !second_offset) return std::nullopt;
    return SnapRecord{*first_offset, *second_offset, s, q};
}

// Whether the two ends of a closed branch's `pcurve` on `surface` meet in
// the chart, up to whole periods.
bool ends_meet(const TrimmedCurve2& pcurve, const geometry::dim3::Surface& surface) {
    const Point2 start = pcurve.point_at(0.0);
    const Point2 end = pcurve.point_at(1.0);
    const auto periodicity = surface.periodicity();
    const Point2 image{nearest_image(end.x, start.x, periodicity.period_u()),
                       nearest_image(end.y, start.y, periodicity.period_v())};
    return geometry::distance(start, image) <= faces::imprint_tolerance;
}

// The record nearest the start of the closed branch `curve` across it when
// the piece between the two is too short to keep: within `least_piece` in
// parameter (dropped when cut), or with its ends and middle within
// `tolerance` of the start in space, which the network records as nothing.
// A circle cut by a face's edge a few 1e-9 mm from where it starts (a
// section through a ball's pole beside the edge that pierces the ball there)
// leaves such a piece longer than `least_piece`; the piece beside it would
// otherwise end at the start, off the edge, and beside the pole off the
// other sections' end across the chart. A circle or ellipse takes a record
// within `reach` (mm) of its start so as well: the piece beside it runs on
// along the conic onto the record (`conic_ending_at`), and the two pieces
// either side of the start, one stretch, stay one. Where a plane touches a
// hole's exit on a wall's seam within the tolerance, the touch lies
// anywhere along the stretch where the circle keeps within the tolerance
// of the exit, up to about 1e-3 mm from the seam, and a piece from the seam
// to it would be left over: too short to cut the face, and a gap in the
// circle's loop.
std::optional<SnapRecord> record_beyond_start(std::span<const SnapRecord> records, const TrimmedCurve& curve,
                                              double tolerance, double reach) {
    const auto across = [](const SnapRecord& r) { return std::min(r.s, 1.0 - r.s); };
    const auto nearest = std::ranges::min_element(records, {}, across);
    if (nearest == records.end()) return std::nullopt;
    if (across(*nearest) <= least_piece) return *nearest;
    const Point3 start = point_at(curve, 0.0);
    const double middle = nearest->s < 0.5 ? 0.5 * nearest->s : 0.5 * (1.0 + nearest->s);
    const bool is_conic = curve.curve.is<geometry::dim3::Circle>() || curve.curve.is<geometry::dim3::Ellipse>();
    const double near = is_conic ? std::max(reach, tolerance) : tolerance;
    if (within(nearest->point, start, near) && within(point_at(curve, middle), start, near)) return *nearest;
    return std::nullopt;
}

// Whether the piece [a, b] of a closed branch lies between its start and
// the record `beyond` across it, which stands for the start.
bool is_before_beyond(const std::optional<SnapRecord>& beyond, double a, double b) {
    if (!beyond) return false;
    return beyond->s < 0.5 ? b <= beyond->s : a >= beyond->s;
}

// The records at the start point `start` of a closed branch, which is no
// cut: the pieces beside it end there, at the point of the record `beyond`
// across it (the piece between, too short to keep, is dropped), or else at
// `start` itself, moved there only in a chart where the branch's pcurve does
// not meet itself (next to a pole a fitted pcurve's ends lie apart in u).
// Each of its two ends without a record of its own gets one, its offsets
// taken at that end, so that the pieces meet there in both charts too.
std::vector<SnapRecord> closure_records(std::span<const SnapRecord> records, const std::optional<SnapRecord>& beyond,
                                        const Point3& start, const BranchCharts& charts, double step_tolerance,
                                        double tolerance) {
    const bool dropped = beyond.has_value();
    const bool first_meets = !dropped && ends_meet(charts.first_pcurve, charts.first_surface);
    const bool second_meets = !dropped && ends_meet(charts.second_pcurve, charts.second_surface);
    if (first_meets && second_meets) return {};
    const Point3 q = dropped ? beyond->point : start;
    std::vector<SnapRecord> made;
    for (const double end : {0.0, 1.0}) {
        if (std::ranges::any_of(records, [&](const SnapRecord& r) { return std::fabs(r.s - end) <= step_tolerance; })) {
            continue;
        }
        auto record = record_of(charts, q, end, tolerance);
        if (!record) continue;
        if (first_meets) record->first_offset = {0.0, 0.0};
        if (second_meets) record->second_offset = {0.0, 0.0};
        made.push_back(*record);
    }
    return made;
}

// The fraction of an imprint at which its piece [a, b] (one of `pieces`,
// cut at `cuts`) is told inside the trim or not: the piece's middle, but
// for a closed imprint whose start lies at no cut, the first and the last
// piece are one stretch between two crossings and both take its middle. The
// start is then no crossing, only where the curve's parameter wraps: a rim
// crossed by another at a tiny angle a few 1e-6 mm past its start (the end
// discs of a cylinder and its copy turned a few microradians about a
// parallel axis, whose rims lie within the tolerance of each other over
// some 1e-3 rad) leaves a short first piece within the tolerance of the
// trim's boundary all along, whose own middle tells nothing.
double classified_fraction(std::span<const std::pair<double, double>> pieces, std::span<const double> cuts, bool closed,
                           double step_tolerance, double a, double b) {
    const double middle = a + (b - a) / 2.0;
    const bool cut_at_an_end = std::ranges::any_of(cuts, [&](double c) {
        return !(c > step_tolerance && c < 1.0 - step_tolerance);
    });
    if (!closed || cut_at_an_end || pieces.size() < 2) return middle;
    const auto [first_start, first_end] = pieces.front();
    const auto [last_start, last_end] = pieces.back();
    if (first_start != 0.0 || last_end != 1.0 || (a != first_start && b != last_end)) return middle;
    const double wrapped = last_start + (1.0 + first_end - last_start) / 2.0;
    return wrapped > 1.0 ? wrapped - 1.0 : wrapped;
}

std::expected<std::vector<Contact>, BooleanError> clip_branch(const model::Model& model, TrimCache& trims,
                                                              const PairKind& pair, const Deferred::Branch& item,
                                                              std::span<const RawIntersection::Point> snap_points,
                                                              double snap_distance, const BooleanOptions& options) {
    const auto& tolerances = options.intersection;
    const auto first_face = pair::face_of(pair, ContactCell::First);
    const auto second_face = pair::face_of(pair, ContactCell::Second);
    const auto& first_surface = face_surface(model, first_face);
    const auto& second_surface = face_surface(model, second_face);
    const auto first_domain = trims.get(model, first_face, tolerances.step_tolerance);
    if (!first_domain) return std::unexpected(first_domain.error());
    const auto second_domain = trims.get(model, second_face, tolerances.step_tolerance);
    if (!second_domain) return std::unexpected(second_domain.error());

    VOREL_CHECK(item.branch != nullptr, "a deferred branch holds its branch");
    const auto& branch = *item.branch;
    const auto first_pcurve = pcurve_near_face(branch.pcurve_a, first_surface, **first_domain);
    if (!first_pcurve) return std::unexpected(first_pcurve.error());
    const auto second_pcurve = pcurve_near_face(branch.pcurve_b, second_surface, **second_domain);
    if (!second_pcurve) return std::unexpected(second_pcurve.error());

    const auto settings = crossing_settings(options);
    std::vector<TrimCrossing> first_crossings;
    std::vector<TrimCrossing> second_crossings;
    if (!(*first_domain)->crossings(*first_pcurve, settings, first_crossings) ||
        !(*second_domain)->crossings(*second_pcurve, settings, second_crossings)) {
        return std::unexpected(BooleanError::TrimIntersectionFailed{});
    }
    const auto& curve = branch.curve;
    std::vector<double> crossings;
    crossings.reserve(first_crossings.size() + second_crossings.size());
    for (const auto& crossing : first_crossings) {
        crossings.push_back(refined_crossing(curve, crossing, **first_domain, second_surface,
                                             second_pcurve->point_at(crossing.t), snap_distance, options));
    }
    for (const auto& crossing : second_crossings) {
        crossings.push_back(refined_crossing(curve, crossing, **second_domain, first_surface,
                                             first_pcurve->point_at(crossing.t), snap_distance, options));
    }
    std::vector<Point3> crossing_points;
    crossing_points.reserve(crossings.size());
    for (const double c : crossings) crossing_points.push_back(point_at(curve, c));

    // Only a snap point on the branch next to a trim crossing, or next to an
    // end of an open branch, gets a record. A branch that the tracing
    // stopped on a face's boundary has no crossing there, and its end, off
    // the exact point by about the fitting's error, must meet the contact.
    // An end that lies inside both faces was not stopped by a boundary: it
    // is where two traced pieces of one curve meet (at the vertex of a near
    // touch's section, where the halves were fitted apart), and it meets a
    // contact only within the fitting's error. An end on a collapsed row
    // is where the intersection cut a section passing a pole: a snap point
    // beside the pole lies on the next piece, which its own crossing cuts
    // there, and moving this end onto it would swing its pcurve round the
    // pole across the chart (a meridian onto the opposite one).
    const double linear = tolerances.linear_tolerance;
    std::vector<SnapSite> ends_and_crossings;
    for (const Point3& p : crossing_points) ends_and_crossings.push_back({p, snap_distance});
    if (!branch.closed) {
        for (const double end : {0.0, 1.0}) {
            const bool inner = is_inside(**first_domain, first_pcurve->point_at(end)) &&
                               is_inside(**second_domain, second_pcurve->point_at(end));
            const bool on_row = is_on_collapsed_row(first_surface, *first_pcurve, end) ||
                                is_on_collapsed_row(second_surface, *second_pcurve, end);
            const double reach = on_row  ? linear
                                 : inner ? std::max(inner_end_reach * linear, 10.0 * branch.deviation)
                                         : snap_distance;
            ends_and_crossings.push_back({point_at(curve, end), std::min(reach, snap_distance)});
        }
    }
    const BranchCharts charts{*first_pcurve, *second_pcurve, first_surface, second_surface};
    const BranchFaces faces{first_face, second_face, first_surface, second_surface};
    const auto candidates = snap_candidates(model, curve, snap_points, ends_and_crossings, faces, snap_distance,
                                            linear);
    std::vector<SnapRecord> records;
    for (const auto& [q, s, joins] : candidates) {
        auto record = record_of(charts, q, s, linear);
        if (!record) continue;
        if (std::ranges::any_of(records,
                                [&](const SnapRecord& r) { return std::fabs(r.s - s) <= same_branch_parameter; })) {
            continue;
        }
        record->joins_boundaries = joins;
        records.push_back(*record);
    }

    std::vector<double> cuts;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        const bool replaced = std::ranges::any_of(records, [&](const SnapRecord& r) {
            return within(crossing_points[i], r.point, snap_distance);
        });
        if (!replaced) cuts.push_back(crossings[i]);
    }
    for (const auto& record : records) cuts.push_back(record.s);
    std::optional<SnapRecord> beyond;
    if (branch.closed && !cuts.empty()) {
        beyond = record_beyond_start(records, curve, linear, snap_distance);
        std::ranges::copy(closure_records(records, beyond, point_at(curve, 0.0), charts, tolerances.step_tolerance,
                                          linear),
                          std::back_inserter(records));
    }

    // A piece's point within the polylines' deviation of a curved trim takes
    // its side from the exact trim: where a plane dips 1e-4 mm into a hole
    // that a wall's seam runs through, the wall's circle crosses the hole's
    // rim 0.025 mm either side of the seam, the polylines of a wall 100 mm
    // high stray 1e-2 from the rim, and the stretch between lies in the
    // hole. A closed branch's first and last pieces are one stretch when
    // its start is no cut (`classified_fraction`): where the plane touches
    // the hole's rim within the tolerance, the first piece, from the seam to
    // the touch, lies in the hole by less than the tolerance, where the
    // exact trim may put it, while the last piece, which the seam joins to
    // it, lies on the face; told apart, the circle would stop at the seam.
    std::vector<Contact> contacts;
    const auto pieces = cut_pieces(cuts, tolerances.step_tolerance);
    const bool wraps = branch.closed && !beyond;
    for (const auto& [a, b] : pieces) {
        if (is_before_beyond(beyond, a, b)) continue;
        const double m = classified_fraction(pieces, cuts, wraps, tolerances.step_tolerance, a, b);
        if (!faces::is_inside_trim(**first_domain, first_pcurve->point_at(m)) ||
            !faces::is_inside_trim(**second_domain, second_pcurve->point_at(m))) {
            continue;
        }
        auto piece_3d = piece_curve(curve, a, b, branch.closed);
        if (!piece_3d) return std::unexpected(contact_curve_failed(std::move(piece_3d.error())));
        BranchPiece piece{std::move(*piece_3d),
                          {first_pcurve->curve, mapped(first_pcurve->interval, a, b)},
                          {second_pcurve->curve, mapped(second_pcurve->interval, a, b)}};
        for (const bool at_start : {true, false}) {
            const auto snapped = snap_piece_end(piece, at_start ? a : b, at_start, records, faces, item.tangential,
                                                tolerances.step_tolerance, tolerances.linear_tolerance, snap_distance);
            if (!snapped) return std::unexpected(snapped.error());
        }
        contacts.emplace_back(Contact::Imprint{faces::FaceImprint{piece.curve, std::move(piece.first)}, item.tangential,
                                               ContactCell::First});
        contacts.emplace_back(Contact::Imprint{faces::FaceImprint{std::move(piece.curve), std::move(piece.second)},
                                               item.tangential, ContactCell::Second});
    }
    return contacts;
}

}  // namespace

namespace contacts {

std::expected<std::vector<Contact>, BooleanError> clip_deferred(const model::Model& model, TrimCache& trims,
                                                                const PairKind& pair, Deferred deferred,
                                                                std::span<const RawIntersection::Point> snap_points,
                                                                double snap_distance, const BooleanOptions& options) {
    if (const auto* imprint = deferred.get_if<Deferred::Imprint>()) {
        return clip_imprint_to_trim(model, trims, pair, imprint->imprint, snap_points, snap_distance, options);
    }
    return clip_branch(model, trims, pair, std::get<Deferred::Branch>(deferred.value), snap_points, snap_distance,
                       options);
}

}  // namespace contacts

std::expected<std::vector<Contact>, BooleanError> clip_imprint_to_trim(
    const model::Model& model, TrimCache& trims, const PairKind& pair, const faces::FaceImprint& imprint,
    std::span<const RawIntersection::Point> snap_points, double snap_distance, const BooleanOptions& options) {
    const double step_tolerance = options.intersection.step_tolerance;
    const auto face = pair::face_of(pair, ContactCell::Face);
    const auto domain = trims.get(model, face, step_tolerance);
    if (!domain) return std::unexpected(domain.error());
    std::vector<TrimCrossing> found;
    if (!(*domain)->crossings(imprint.pcurve, crossing_settings(options), found)) {
        return std::unexpected(BooleanError::TrimIntersectionFailed{});
    }

    // A crossing next to a snap point is cut at that point instead: within
    // the snap distance, or farther along where the imprint meets the
    // boundary edge at a small angle (`snap_window`).
    std::vector<Point3> snapped_points;
    std::vector<double> snapped;
    for (const TrimCrossing& crossing : found) {
        const Point3 at = point_at(imprint.curve, crossing.t);
        const double window = snap_window(imprint.curve, crossing, **domain, snap_distance);
        const RawIntersection::Point* nearest = nullptr;
        for (const auto& p : snap_points) {
            const double apart = geometry::distance(p.point, at);
            if (!(apart <= window) || (nearest != nullptr && apart >= geometry::distance(nearest->point, at))) {
                continue;
            }
            if (apart <= snap_distance || lies_on_both(imprint.curve, crossing, **domain, p.point, snap_distance)) {
                nearest = &p;
            }
        }
        if (nearest == nullptr) continue;
        snapped.push_back(normalized_parameter_of(imprint.curve, nearest->point));
        snapped_points.push_back(point_at(imprint.curve, snapped.back()));
    }
    std::vector<double> cuts;
    for (const TrimCrossing& crossing : found) {
        const Point3 at = point_at(imprint.curve, crossing.t);
        const double window = snap_window(imprint.curve, crossing, **domain, snap_distance);
        if (std::ranges::none_of(snapped_points, [&](const Point3& p) { return within(p, at, window); })) {
            cuts.push_back(crossing.t);
        }
    }
    cuts.insert(cuts.end(), snapped.begin(), snapped.end());

    std::vector<Contact> contacts;
    const auto& surface = face_surface(model, face);
    const bool closed = within(point_at(imprint.curve, 0.0), point_at(imprint.curve, 1.0),
                               options.intersection.linear_tolerance);
    const auto pieces = cut_pieces(cuts, step_tolerance);
    for (const auto& [a, b] : pieces) {
        const double probe = classified_fraction(pieces, cuts, closed, step_tolerance, a, b);
        if (!is_inside(**domain, imprint.pcurve.point_at(probe))) continue;
        auto piece = imprint.trimmed(a, b);
        // An end cut at a snap point starts its pcurve at that point's
        // (u, v): the pcurve, sampled, may stray from it across the trim
        // by more than the corners are matched within.
        for (const bool at_start : {true, false}) {
            const auto k = std::ranges::find(snapped, at_start ? a : b);
            if (k == snapped.end()) continue;
            const Point2 end = piece.pcurve.point_at(at_start ? 0.0 : 1.0);
            const auto offset = snap_offset(surface, snapped_points[static_cast<std::size_t>(k - snapped.begin())], end,
                                            snap_distance);
            if (!offset) continue;
            const double reach = snap_reach(surface, piece.pcurve, at_start, *offset,
                                            options.intersection.linear_tolerance);
            auto moved = snapped_pcurve(piece.pcurve, at_start, offset->x, offset->y, reach);
            if (!moved) return std::unexpected(contact_curve_failed(std::move(moved.error())));
            piece.pcurve = std::move(*moved);
        }
        contacts.emplace_back(Contact::EdgeCurve{piece.curve, ContactCell::Edge});
        contacts.emplace_back(Contact::Imprint{std::move(piece), false, ContactCell::Face});
    }
    return contacts;
}

namespace {

// A circle or ellipse pcurve with its start (`at_start`) or end moved along
// the conic to `target`, where the conic passes within the chart's
// tolerance of it; none for any other pcurve or target.
std::optional<TrimmedCurve2> conic_pcurve_ending_at(const TrimmedCurve2& pcurve, bool at_start, Point2 target) {
    const auto along = [&](const auto& conic) -> std::optional<TrimmedCurve2> {
        const double from = at_start ? pcurve.interval.start.value : pcurve.interval.end.value;
        const double t = nearest_turn_to(conic.parameter_at(target), from);
        if (!(geometry::distance(conic.point_at(t), target) <= faces::imprint_tolerance)) return std::nullopt;
        Interval interval = pcurve.interval;
        (at_start ? interval.start : interval.end) = NativeParam{t};
        return TrimmedCurve2{pcurve.curve, interval};
    };
    if (const auto* circle = pcurve.curve.get_if<geometry::dim2::Circle2>()) return along(*circle);
    if (const auto* ellipse = pcurve.curve.get_if<geometry::dim2::Ellipse2>()) return along(*ellipse);
    return std::nullopt;
}

}  // namespace

std::optional<geometry::dim2::NurbsCurve2> nurbs_extended_to(const geometry::dim2::NurbsCurve2& curve, double t) {
    using geometry::dim3::nurbs::HPoint2;
    const auto [lo, hi] = curve.domain();
    if (t >= lo && t <= hi) return curve;
    const bool above = t > hi;
    const std::size_t p = curve.degree();
    const std::vector<double> knots(curve.knots().begin(), curve.knots().end());
    const std::vector<HPoint2> points(curve.control_points().begin(), curve.control_points().end());
    const std::size_t n = points.size() - 1;
    // The end knots move to t; the end span [knots[span], knots[span + 1]]
    // keeps its polynomial.
    std::vector<double> extended = knots;
    if (above) {
        std::fill(extended.begin() + static_cast<std::ptrdiff_t>(n + 1), extended.end(), t);
    } else {
        std::fill(extended.begin(), extended.begin() + static_cast<std::ptrdiff_t>(p + 1), t);
    }
    const std::size_t span = above ? n : p;
    // The span's blossom at the new knots i + 1 .. i + p: de Boor's scheme
    // over its control points span - p .. span (d[k] for span - p + k),
    // taking the knot i + r at level r.
    const auto blossom = [&](std::size_t i) {
        std::vector<HPoint2> d(points.begin() + static_cast<std::ptrdiff_t>(span - p),
                               points.begin() + static_cast<std::ptrdiff_t>(span + 1));
        for (std::size_t r = 1; r <= p; ++r) {
            const double x = extended[i + r];
            for (std::size_t k = p; k >= r; --k) {
                const std::size_t j = span - p + k;
                const double a = (x - knots[j]) / (knots[j + p + 1 - r] - knots[j]);
                d[k] = {(1.0 - a) * d[k - 1].x + a * d[k].x, (1.0 - a) * d[k - 1].y + a * d[k].y,
                        (1.0 - a) * d[k - 1].w + a * d[k].w};
            }
        }
        return d[p];
    };
    std::vector<HPoint2> moved = points;
    const std::size_t first = above ? n + 1 - p : 0;
    for (std::size_t i = first; i < first + p; ++i) {
        moved[i] = blossom(i);
        if (!(moved[i].w > 0.0)) return std::nullopt;
    }
    auto polygon = geometry::dim3::nurbs::ControlPolygon2::from_homogeneous(std::move(moved));
    auto vector = geometry::dim3::nurbs::KnotVector::create(std::move(extended));
    if (!polygon || !vector) return std::nullopt;
    auto result = geometry::dim2::NurbsCurve2::create(curve.degree(), std::move(*polygon), std::move(*vector));
    if (!result) return std::nullopt;
    return std::move(*result);
}

double snap_reach(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve, bool at_start, Vector2 offset,
                  double tolerance) {
    const auto shift_at = [&](double s) {
        const Point2 p = pcurve.point_at(at_start ? s : 1.0 - s);
        return geometry::distance(surface.point_at(p.x + offset.x, p.y + offset.y), surface.point_at(p.x, p.y));
    };
    const double bound = std::max(tolerance, 2.0 * shift_at(0.0));
    double reach = 1.0;
    for (int halving = 0; halving < reach_halvings; ++halving) {
        bool holds = true;
        for (int k = 1; k <= reach_samples && holds; ++k) holds = !(shift_at(reach * k / reach_samples) > bound);
        if (holds) return reach;
        reach /= 2.0;
    }
    return reach;
}

std::expected<TrimmedCurve2, NurbsError> snapped_pcurve(const TrimmedCurve2& pcurve, bool at_start, double du,
                                                        double dv, double reach) {
    if (du * du + dv * dv == 0.0) return pcurve;
    const Vector2 offset{du, dv};
    const bool is_line = pcurve.curve.is<geometry::dim2::Line2>();
    // A conic pcurve keeps its form. Its end moves only when it lies farther
    // than the chart's tolerance from its target, and then along the conic,
    // as the 3D conic does (`conic_ending_at`): a closed section whose start
    // lies within the step tolerance of a trim crossing ends at its start,
    // a few linear tolerances from the crossing where it meets the boundary
    // edge almost head on, and its pcurve must reach the edge there too.
    if (!is_line && !pcurve.curve.is<geometry::dim2::NurbsCurve2>()) {
        if (!(std::hypot(du, dv) > faces::imprint_tolerance)) return pcurve;
        const Point2 target = pcurve.point_at(at_start ? 0.0 : 1.0) + offset;
        return conic_pcurve_ending_at(pcurve, at_start, target).value_or(pcurve);
    }
    if (is_line && !(reach < 1.0)) {
        Point2 start = pcurve.point_at(0.0);
        Point2 end = pcurve.point_at(1.0);
        (at_start ? start : end) = (at_start ? start : end) + offset;
        const Vector2 chord = end - start;
        const double length = std::hypot(chord.x, chord.y);
        const Interval unit{NativeParam{0.0}, NativeParam{1.0}};
        if (length <= 1e-9) return TrimmedCurve2{geometry::dim2::Line2{start, {1.0, 0.0}, 0.0}, unit};
        return TrimmedCurve2{geometry::dim2::Line2{start, {chord.x / length, chord.y / length}, length}, unit};
    }
    auto nurbs = is_line ? pcurve.to_nurbs()
                         : pcurve.curve.trimmed_native(pcurve.interval.start.value, pcurve.interval.end.value);
    if (!nurbs) return std::unexpected(std::move(nurbs.error()));
    // The end control point moves only the span next to it: a knot at the
    // reach confines the move there. An end span longer than the reach by
    // no more than the parameter tolerance confines it as well: the reach
    // halves down to a width that the pcurve's own end span may have but for
    // the rounding of the trimmed piece's normalised knots, and a knot so
    // near leaves a span too short to be split into its Bezier form.
    if (reach < 1.0) {
        const auto [lo, hi] = nurbs->domain();
        const double knot = at_start ? lo + reach * (hi - lo) : hi - reach * (hi - lo);
        const auto inner = nurbs->interior_knots();
        const double gap = geometry::tolerance::parameter;
        const bool end_span_longer = inner.empty() ||
                                     (at_start ? knot < inner.front() - gap : knot > inner.back() + gap);
        if (knot > lo && knot < hi && end_span_longer) nurbs->insert_knot(knot);
    }
    // The trim cuts within 1e-9 of a knot at the knot, which moves an end
    // far where the pcurve sweeps fast (a sphere's u next to its pole): both
    // ends are pinned to the pcurve's own, the moved one then moved.
    std::vector<geometry::dim3::nurbs::HPoint2> points(nurbs->control_points().begin(), nurbs->control_points().end());
    const auto pin = [](geometry::dim3::nurbs::HPoint2& h, const Point2& p) { h = {p.x * h.w, p.y * h.w, h.w}; };
    pin(points.front(), pcurve.point_at(0.0) + (at_start ? offset : Vector2{0.0, 0.0}));
    pin(points.back(), pcurve.point_at(1.0) + (at_start ? Vector2{0.0, 0.0} : offset));
    auto polygon = geometry::dim3::nurbs::ControlPolygon2::from_homogeneous(std::move(points));
    if (!polygon) return std::unexpected(std::move(polygon.error()));
    auto rebuilt = geometry::dim2::NurbsCurve2::create(nurbs->degree(), std::move(*polygon), nurbs->knots());
    if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
    return TrimmedCurve2::whole(std::move(*rebuilt));
}

std::expected<TrimmedCurve2, NurbsError> periodic_pcurve_image(const TrimmedCurve2& pcurve,
                                                               const geometry::dim3::Surface& surface,
                                                               const FaceTrimDomain& domain) {
    const Point2 middle = pcurve.point_at(0.5);
    Point2 reference{0.0, 0.0};
    if (const auto& box = domain.surface_box()) {
        reference = {(box->first.x + box->second.x) / 2.0, (box->first.y + box->second.y) / 2.0};
    } else if (!domain.polylines().empty() && !domain.polylines().front().empty()) {
        const auto& loop = domain.polylines().front();
        const auto [u_lo, u_hi] = std::ranges::minmax(loop, {}, &Point2::x);
        const auto [v_lo, v_hi] = std::ranges::minmax(loop, {}, &Point2::y);
        reference = {(u_lo.x + u_hi.x) / 2.0, (v_lo.y + v_hi.y) / 2.0};
    }
    const auto periodicity = surface.periodicity();
    const double du = nearest_image(middle.x, reference.x, periodicity.period_u()) - middle.x;
    const double dv = nearest_image(middle.y, reference.y, periodicity.period_v()) - middle.y;
    return pcurve.translated(du, dv);
}

double normalized_parameter_of(const TrimmedCurve& curve, const Point3& q) {
    double t = curve.curve.parameter_at(q);
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    if (curve.curve.is<geometry::dim3::Circle>() || curve.curve.is<geometry::dim3::Ellipse>()) {
        t = nearest_turn_to(t, t0 + 0.5 * (t1 - t0));
    }
    if (t1 == t0) return 0.0;
    return std::clamp((t - t0) / (t1 - t0), 0.0, 1.0);
}

std::vector<std::pair<double, double>> cut_pieces(std::vector<double> cuts, double step_tolerance) {
    std::vector<double> values{0.0, 1.0};
    std::ranges::copy_if(cuts, std::back_inserter(values), [](double c) { return std::isfinite(c); });
    std::ranges::sort(values, [](double a, double b) { return std::strong_order(a, b) < 0; });
    std::vector<double> kept;
    for (const double v : values) {
        if (!kept.empty() && v - kept.back() <= step_tolerance) continue;
        kept.push_back(v);
    }
    std::vector<std::pair<double, double>> pieces;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        if (kept[i] - kept[i - 1] > least_piece) pieces.emplace_back(kept[i - 1], kept[i]);
    }
    return pieces;
}

}  // namespace vorel::builders::boolean
