#include "geometry/dim2/intersections/intersect_curves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/angle.h"
#include "geometry/dim2/intersections/curve_segment.h"
#include "geometry/dim2/intersections/dedup_intersections.h"
#include "geometry/dim2/intersections/search.h"
#include "geometry/dim3/intersections/analytic/roots.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim2::intersections {

namespace {

bool is_conic(const TrimmedCurve2& pcurve) { return pcurve.curve.is<Circle2>() || pcurve.curve.is<Ellipse2>(); }

// The fraction of the knot domain [lo, hi] at t; 0 for an empty domain.
double domain_fraction(double t, std::pair<double, double> domain) {
    const auto [lo, hi] = domain;
    if (hi == lo) return 0.0;
    return (t - lo) / (hi - lo);
}

// The fraction along a conic pcurve's interval of the angle of p, clamped
// into [0, 1]. The angle is taken on the turn of the fraction `hint`, the
// normalised NURBS parameter of p, which stays within a few hundredths of
// the angle's fraction: on a pcurve of a whole turn, the start and the end
// are one point, and only the NURBS parameter tells which of them was hit.
double conic_fraction(const TrimmedCurve2& pcurve, const Point2& p, double hint) {
    const double reference = pcurve.native_at(support::clamp_keep_nan(hint, 0.0, 1.0));
    const double t = angle_near(pcurve.native_parameter_at(p), reference);
    return support::clamp_keep_nan(pcurve.interval.fraction_of(NativeParam{t}).value, 0.0, 1.0);
}

// One side of a hit, from the NURBS parameters of the search to the
// pcurve's normalised parameters.
struct Side {
    const TrimmedCurve2& pcurve;
    const NurbsCurve2& nurbs;

    [[nodiscard]] double point_parameter(double t, const Point2& p) const {
        const double fraction = domain_fraction(t, nurbs.domain());
        return is_conic(pcurve) ? conic_fraction(pcurve, p, fraction) : fraction;
    }
    [[nodiscard]] NormalizedRange range(double start, double end) const {
        return span_interval(pcurve, nurbs, domain_fraction(start, nurbs.domain()),
                             domain_fraction(end, nurbs.domain()));
    }
};

CurveIntersection2 normalized(const CurveIntersection2& hit, const Side& a, const Side& b) {
    if (const auto* point = hit.get_if<CurveIntersection2::Point>()) {
        return CurveIntersection2::Point{a.point_parameter(point->t_a, point->point),
                                         b.point_parameter(point->t_b, point->point), point->point};
    }
    const auto& overlap = *hit.get_if<CurveIntersection2::Overlap>();
    return CurveIntersection2::Overlap{a.range(overlap.range_a.start, overlap.range_a.end),
                                       b.range(overlap.range_b.start, overlap.range_b.end)};
}

using Hull = std::optional<std::pair<Point2, Point2>>;

// The box of the curve's control points; none when a point is not finite
// or a weight is not positive, where the spans need not lie inside it.
Hull hull_of(const NurbsCurve2& nurbs) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Point2 low{inf, inf};
    Point2 high{-inf, -inf};
    for (const auto& h : nurbs.control_points()) {
        if (!(h.w > 0.0)) return std::nullopt;
        const Point2 p = h.cartesian();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    if (!(low.x <= high.x && low.y <= high.y)) return std::nullopt;
    return std::pair{low, high};
}

// The relative slack that covers the rounding by which the control points
// of a span, made by knot insertion, can stray from the box of the curve's.
constexpr double hull_slack = 1e-9;

// Whether two control point boxes lie apart by more than `margin` and the
// slack on some axis: then no box of a span of the one meets a box of a
// span of the other with that margin.
bool hulls_apart(const Hull& a, const Hull& b, double margin) {
    if (!a || !b) return false;
    const double scale = std::max({1.0, std::fabs(a->first.x), std::fabs(a->first.y), std::fabs(a->second.x),
                                   std::fabs(a->second.y), std::fabs(b->first.x), std::fabs(b->first.y),
                                   std::fabs(b->second.x), std::fabs(b->second.y)});
    const double gap = margin + hull_slack * scale;
    return b->first.x > a->second.x + gap || a->first.x > b->second.x + gap || b->first.y > a->second.y + gap ||
           a->first.y > b->second.y + gap;
}

// More control points than the NURBS form of a line or of a circle arc of
// at most a whole turn has: the ends and the corner of each of at most
// four quarter pieces, one more piece allowed for the rounding of the
// count.
constexpr std::size_t most_form_points = 11;

// The farthest angle from zero at which a circle's form is made without
// knots that rounding could bring together.
constexpr double largest_plain_angle = 1e3;

// A box that holds every control point of the NURBS form of `curve`, read
// without making that form, for the kinds whose form is always made: a line
// with finite ends (the box of its two ends, which are its control points)
// and an arc of a circle with finite data, positive radius and an angle
// from 1e-9 up to a whole turn (each control point lies within sqrt 2 radii
// of the centre in the circle's own axes, the corner of a quarter piece
// farthest). None otherwise.
Hull form_hull(const TrimmedCurve2& curve) {
    const double a = curve.interval.start.value;
    const double b = curve.interval.end.value;
    if (const auto* line = curve.curve.get_if<Line2>()) {
        const Point2 p = line->point_at(a);
        const Point2 q = line->point_at(b);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) {
            return std::nullopt;
        }
        return std::pair{Point2{std::min(p.x, q.x), std::min(p.y, q.y)},
                         Point2{std::max(p.x, q.x), std::max(p.y, q.y)}};
    }
    const auto* circle = curve.curve.get_if<Circle2>();
    if (circle == nullptr) return std::nullopt;
    const double angle = std::fabs(b - a);
    if (!(std::fabs(a) <= largest_plain_angle && std::fabs(b) <= largest_plain_angle) ||
        !(angle > tolerance::parameter && angle <= 2.0 * std::numbers::pi) || !(circle->radius > 0.0)) {
        return std::nullopt;
    }
    const double reach = std::numbers::sqrt2 * circle->radius;
    const double half_x = reach * std::hypot(circle->x_dir.x, circle->y_dir.x);
    const double half_y = reach * std::hypot(circle->x_dir.y, circle->y_dir.y);
    const Point2 low{circle->center.x - half_x, circle->center.y - half_y};
    const Point2 high{circle->center.x + half_x, circle->center.y + half_y};
    if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(high.x) || !std::isfinite(high.y)) {
        return std::nullopt;
    }
    return std::pair{low, high};
}

// The fraction along a conic pcurve's interval of the angle t, taken on
// the turn that lies in the interval (the lowest such turn); none when no
// turn does, within `slack` of a fraction.
std::optional<double> angle_fraction(const TrimmedCurve2& pcurve, double t, double slack) {
    const double start = pcurve.interval.start.value;
    const double end = pcurve.interval.end.value;
    const double low = std::min(start, end);
    const double turn = 2.0 * std::numbers::pi;
    const double k = std::ceil((low - t) / turn - slack);
    for (const double shift : {k, k + 1.0}) {
        const double f = pcurve.interval.fraction_of(NativeParam{t + shift * turn}).value;
        if (f >= -slack && f <= 1.0 + slack) return std::clamp(f, 0.0, 1.0);
    }
    return std::nullopt;
}

// Where an ellipse pcurve crosses or touches a circle pcurve, in closed
// form: the ellipse point E(t) = C + A cos t x + B sin t y lies on the
// circle of radius R about O where |E(t) - O|² - R² = |d|² + (A² + B²) / 2
// - R² + 2A (d·x) cos t + 2B (d·y) sin t + (A² - B²) / 2 cos 2t vanishes,
// d = C - O. Conics that run within the tolerance of each other throughout
// (or whose roots cannot be settled) are left to the search: none.
std::optional<CurveIntersections2> ellipse_circle(const TrimmedCurve2& a, const TrimmedCurve2& b,
                                                  const CurveIntersectionOptions2& options) {
    const bool ellipse_first = a.curve.is<Ellipse2>();
    const TrimmedCurve2& on_ellipse = ellipse_first ? a : b;
    const TrimmedCurve2& on_circle = ellipse_first ? b : a;
    const auto* ellipse = on_ellipse.curve.get_if<Ellipse2>();
    const auto* circle = on_circle.curve.get_if<Circle2>();
    if (ellipse == nullptr || circle == nullptr) return std::nullopt;
    const Vector2 d = ellipse->center - circle->center;
    const double big_a = ellipse->major_radius;
    const double big_b = ellipse->minor_radius;
    const double r = circle->radius;
    const dim3::intersections::analytic::DoubleHarmonic f{d.x * d.x + d.y * d.y +
                                                              ((big_a - r) * (big_a + r) + (big_b - r) * (big_b + r)) /
                                                                  2.0,
                                                          2.0 * big_a * dot(d, ellipse->x_dir),
                                                          2.0 * big_b * dot(d, ellipse->y_dir),
                                                          (big_a - big_b) * (big_a + big_b) / 2.0, 0.0};
    const auto roots = dim3::intersections::analytic::double_harmonic_roots(f, 2.0 * std::fabs(r) *
                                                                                   options.linear_tolerance);
    if (!roots) return std::nullopt;
    CurveIntersections2 result;
    for (const double t : *roots) {
        const Point2 p = ellipse->point_at(t);
        const auto on_e = angle_fraction(on_ellipse, t, tolerance::parameter);
        const auto on_c = angle_fraction(on_circle, circle->parameter_at(p), tolerance::parameter);
        if (!on_e || !on_c) continue;
        result.intersections.emplace_back(ellipse_first ? CurveIntersection2::Point{*on_e, *on_c, p}
                                                        : CurveIntersection2::Point{*on_c, *on_e, p});
    }
    return result;
}

}  // namespace

std::expected<CurveIntersections2, IntersectionError> intersect_curves_with_options(
    const TrimmedCurve2& a, const TrimmedCurve2& b, const CurveIntersectionOptions2& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    auto prepared_a = PreparedCurve2::of(a);
    if (!prepared_a) return std::unexpected(std::move(prepared_a.error()));
    return intersect_curves_with_options(a, *prepared_a, b, options);
}

std::expected<PreparedCurve2, IntersectionError> PreparedCurve2::of(const TrimmedCurve2& curve) {
    auto nurbs = curve.to_nurbs();
    if (!nurbs) return std::unexpected(IntersectionError::Nurbs{std::move(nurbs.error())});
    auto pieces = CurvePiece::pieces_of(*nurbs);
    if (!pieces) return std::unexpected(IntersectionError::Nurbs{std::move(pieces.error())});
    return PreparedCurve2(std::move(*nurbs), std::move(*pieces));
}

PreparedCurve2::PreparedCurve2(NurbsCurve2 nurbs, std::vector<CurvePiece> pieces)
    : nurbs_(std::move(nurbs)), pieces_(std::move(pieces)), hull_(hull_of(nurbs_)) {}

std::expected<CurveIntersections2, IntersectionError> intersect_curves_with_options(
    const TrimmedCurve2& a, const PreparedCurve2& prepared_a, const TrimmedCurve2& b,
    const CurveIntersectionOptions2& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    // An ellipse and a circle a hair apart run side by side, so that their
    // pieces' boxes keep meeting however far they are halved.
    if (auto closed = ellipse_circle(a, b, options)) return std::move(*closed);
    const auto& pieces_a = prepared_a.pieces();
    // A line or circle far away is answered before its form is made.
    if (pieces_a.size() * most_form_points <= visit_budget &&
        hulls_apart(prepared_a.hull(), form_hull(b), options.box_margin)) {
        return CurveIntersections2{};
    }
    auto nurbs_b = b.to_nurbs();
    if (!nurbs_b) return std::unexpected(IntersectionError::Nurbs{std::move(nurbs_b.error())});
    // A span has at most as many pieces as control points, so the search
    // would visit every top pair within its budget and drop each one.
    const bool within_budget = pieces_a.size() * nurbs_b->control_points().size() <= visit_budget;
    if (within_budget && hulls_apart(prepared_a.hull(), hull_of(*nurbs_b), options.box_margin)) {
        return CurveIntersections2{};
    }
    auto pieces_b = CurvePiece::pieces_of(*nurbs_b);
    if (!pieces_b) return std::unexpected(IntersectionError::Nurbs{std::move(pieces_b.error())});

    Search search(options);
    // Pairs whose boxes are apart are dropped here, as the search would drop
    // them, before their spans are copied: two long fits have thousands of
    // top pairs, nearly all of them apart.
    for (const CurvePiece& piece_a : pieces_a) {
        for (const CurvePiece& piece_b : *pieces_b) {
            if (piece_a.overlaps(piece_b, options.box_margin)) search.visit(piece_a, piece_b);
        }
    }

    const Side side_a{a, prepared_a.nurbs()};
    const Side side_b{b, *nurbs_b};
    CurveIntersections2 result;
    for (const CurveIntersection2& hit :
         dedup_intersections(search.hits, options.linear_tolerance, options.step_tolerance)) {
        result.intersections.push_back(normalized(hit, side_a, side_b));
    }
    result.incomplete = search.incomplete;
    return result;
}

NormalizedRange span_interval(const TrimmedCurve2& pcurve, const NurbsCurve2& nurbs, double start, double end) {
    if (!is_conic(pcurve)) return {start, end};
    const auto [lo, hi] = nurbs.domain();
    const auto fraction = [&](double x) {
        const double clamped = support::clamp_keep_nan(x, 0.0, 1.0);
        return conic_fraction(pcurve, nurbs.point_at(lo + clamped * (hi - lo)), clamped);
    };
    return {fraction(start), fraction(end)};
}

}  // namespace vorel::geometry::dim2::intersections
