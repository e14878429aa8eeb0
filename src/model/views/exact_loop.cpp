#include "model/views/exact_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/dim2/curve2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/nearest_on_segment.h"
#include "geometry/vector2.h"

namespace vorel::model::views {
namespace {

using geometry::Point2;
using geometry::Vector2;

constexpr double pi = std::numbers::pi;
constexpr double full_turn = 2.0 * pi;

// The signed angle (rad, in (-pi, pi]) by which the direction from `p`
// turns from `a` to `b`: the turn along the segment a b, which never
// subtends half a turn or more unless it passes through `p`.
double segment_turn(Point2 p, Point2 a, Point2 b) {
    const Vector2 from = a - p;
    const Vector2 to = b - p;
    return std::atan2(cross(from, to), dot(from, to));
}

bool is_straight_nurbs(const geometry::dim2::Curve2& curve) {
    const auto* nurbs = curve.get_if<geometry::dim2::NurbsCurve2>();
    return nurbs != nullptr && nurbs->degree() == 1 && nurbs->control_points().size() == 2;
}

// The turn along the arc of the circle (or ellipse) with centre c,
// orthonormal axes x and y and radii a and b from native t0 to t1. Seen
// from outside the conic, which is convex, the arc subtends less than half
// a turn, so the turn is that of its chord. From inside, the direction turns one way
// only, the way the arc runs, by less than a whole turn unless the arc
// closes; the chord's turn gives it up to a whole turn, and where the chord
// subtends almost nothing the arc's sweep tells a short arc from one that
// nearly closes.
double conic_turn(Point2 p, Point2 c, Vector2 x, Vector2 y, double a, double b, double t0, double t1) {
    const auto at = [&](double t) { return c + (a * std::cos(t)) * x + (b * std::sin(t)) * y; };
    const double chord = segment_turn(p, at(t0), at(t1));
    const Vector2 d = p - c;
    const double across_x = dot(d, x) / a;
    const double across_y = dot(d, y) / b;
    if (!(across_x * across_x + across_y * across_y < 1.0)) return chord;
    const double sense = ((t1 - t0) * cross(x, y)) < 0.0 ? -1.0 : 1.0;
    const double sweep = std::fabs(t1 - t0);
    if (std::fabs(chord) < 0.5) return sweep < pi ? chord : chord + sense * full_turn;
    const double ahead = sense * chord;
    return sense * (ahead < 0.0 ? ahead + full_turn : ahead);
}

// The distance from `p` to the arc of `circle` over native [t0, t1]: to
// the circle where the direction of `p` from the centre falls within the
// arc, else to the nearer end.
double arc_distance(Point2 p, const geometry::dim2::Circle2& circle, double t0, double t1) {
    const Vector2 d = p - circle.center;
    const double lo = std::fmin(t0, t1);
    const double hi = std::fmax(t0, t1);
    double angle = std::atan2(dot(d, circle.y_dir), dot(d, circle.x_dir));
    angle += full_turn * std::ceil((lo - angle) / full_turn);
    if (angle <= hi) return std::fabs(std::hypot(d.x, d.y) - circle.radius);
    return std::fmin(distance(p, circle.point_at(t0)), distance(p, circle.point_at(t1)));
}

// How closely a rational quadratic span must follow a circle, relative to
// its legs, to be measured as its arc: far inside the trim tolerance, and
// far above the rounding that a circle's arc carried into the chart leaves
// in the middle weight (a few 1e-12, which moves the span's middle by about
// a quarter of that times the leg).
constexpr double arc_agreement = 1e-11;

// The circle (axes along the chart's) traced by the rational quadratic span
// h0 h1 h2; none for one that is not a circular arc or too flat to place
// its centre. The circle tangent to both legs at the span's ends exists
// when the legs are as long as each other; the conics tangent to the legs
// there are a family by the middle weight, which stray from one another
// most at the span's middle, so the span follows the circle as closely as
// its middle point does.
std::optional<geometry::dim2::Circle2> span_circle(const geometry::dim2::NurbsCurve2::Homogeneous& h0,
                                                   const geometry::dim2::NurbsCurve2::Homogeneous& h1,
                                                   const geometry::dim2::NurbsCurve2::Homogeneous& h2) {
    if (!(h0.w > 0.0 && h1.w > 0.0 && h2.w > 0.0)) return std::nullopt;
    const Point2 p0 = h0.cartesian();
    const Point2 p1 = h1.cartesian();
    const Point2 p2 = h2.cartesian();
    const double leg0 = distance(p0, p1);
    const double leg1 = distance(p1, p2);
    const double leg = std::fmax(leg0, leg1);
    if (!(std::fabs(leg0 - leg1) <= arc_agreement * leg)) return std::nullopt;
    const Point2 middle = p0 + 0.5 * (p2 - p0);
    const Vector2 rise = middle - p1;
    const double height = std::hypot(rise.x, rise.y);
    if (!(height > arc_agreement * leg)) return std::nullopt;
    // The centre lies on the line from p1 through the chord's middle, as far
    // past the middle as the half chord squared over the height.
    const double half_chord = distance(p0, p2) / 2.0;
    const double past = (half_chord / height) * (half_chord / height);
    const Point2 centre = middle + past * rise;
    const double radius = distance(centre, p0);
    const double sum = h0.w + 2.0 * h1.w + h2.w;
    const Point2 span_middle{(h0.x + 2.0 * h1.x + h2.x) / sum, (h0.y + 2.0 * h1.y + h2.y) / sum};
    if (!(std::fabs(distance(centre, span_middle) - radius) <= arc_agreement * leg)) return std::nullopt;
    return geometry::dim2::Circle2{centre, {1.0, 0.0}, {0.0, 1.0}, radius};
}

// Whether the knots of a quadratic curve split it into Bezier spans: the
// ends of full multiplicity and every inner knot doubled, so that span j
// has control points 2j to 2j + 2.
bool has_bezier_spans(const geometry::dim2::NurbsCurve2& nurbs) {
    const auto& knots = nurbs.knots();
    const std::size_t n = nurbs.control_points().size();
    if (nurbs.degree() != 2 || n < 3 || n % 2 == 0 || knots.size() != n + 3) return false;
    if (knots[0] != knots[2] || knots[n] != knots[n + 2]) return false;
    for (std::size_t k = 3; k + 1 < n; k += 2) {
        if (knots[k] != knots[k + 1]) return false;
    }
    return true;
}

// Calls `visit(circle, t0, t1)` for the arc of each span that the pcurve's
// interval covers (angles t0 to t1 on `circle`, in the interval's sense)
// when the pcurve is a quadratic NURBS whose spans each trace a circular
// arc; false, having visited none, when it is not. A span with a positive
// middle weight runs the arc under half a turn that bulges towards its
// middle control point, so the angle from one point of it to another is
// the signed angle between them as seen from the centre.
template <class Visit>
bool visit_traced_arcs(const geometry::dim2::TrimmedCurve2& pcurve, Visit&& visit) {
    const auto* nurbs = pcurve.curve.get_if<geometry::dim2::NurbsCurve2>();
    if (nurbs == nullptr || !has_bezier_spans(*nurbs)) return false;
    const auto& points = nurbs->control_points();
    const std::size_t spans = (points.size() - 1) / 2;
    for (std::size_t j = 0; j < spans; ++j) {
        if (!span_circle(points[2 * j], points[2 * j + 1], points[2 * j + 2])) return false;
    }
    const double s0 = pcurve.interval.start.value;
    const double s1 = pcurve.interval.end.value;
    const double lo = std::fmin(s0, s1);
    const double hi = std::fmax(s0, s1);
    const auto& knots = nurbs->knots();
    for (std::size_t j = 0; j < spans; ++j) {
        const double a = std::fmax(lo, knots[2 * j + 2]);
        const double b = std::fmin(hi, knots[2 * j + 3]);
        if (!(a < b)) continue;
        const auto circle = *span_circle(points[2 * j], points[2 * j + 1], points[2 * j + 2]);
        const Vector2 from = nurbs->point_at(a) - circle.center;
        const Vector2 to = nurbs->point_at(b) - circle.center;
        const double ta = std::atan2(from.y, from.x);
        const double tb = ta + std::atan2(cross(from, to), dot(from, to));
        if (s0 <= s1) {
            visit(circle, ta, tb);
        } else {
            visit(circle, tb, ta);
        }
    }
    return true;
}

// The distance to one piece; none for a curved NURBS piece that does not
// trace circular arcs.
std::optional<double> piece_distance(Point2 p, const UnwrappedFaceDomainCurve& piece) {
    const auto& pcurve = piece.pcurve;
    const Point2 q = p - piece.offset;
    if (const auto* circle = pcurve.curve.get_if<geometry::dim2::Circle2>()) {
        return arc_distance(q, *circle, pcurve.interval.start.value, pcurve.interval.end.value);
    }
    if (pcurve.curve.is<geometry::dim2::Line2>() || is_straight_nurbs(pcurve.curve)) {
        return geometry::distance_to_segment(q, pcurve.point_at(0.0), pcurve.point_at(1.0));
    }
    double nearest = std::numeric_limits<double>::infinity();
    const bool traced = visit_traced_arcs(pcurve, [&](const geometry::dim2::Circle2& circle, double t0, double t1) {
        nearest = std::fmin(nearest, arc_distance(q, circle, t0, t1));
    });
    if (!traced) return std::nullopt;
    return nearest;
}

// The turn along one piece; none for a curved NURBS piece that does not
// trace circular arcs.
std::optional<double> piece_turn(Point2 p, const UnwrappedFaceDomainCurve& piece) {
    const auto& pcurve = piece.pcurve;
    const Point2 q = p - piece.offset;
    const double t0 = pcurve.interval.start.value;
    const double t1 = pcurve.interval.end.value;
    if (const auto* circle = pcurve.curve.get_if<geometry::dim2::Circle2>()) {
        return conic_turn(q, circle->center, circle->x_dir, circle->y_dir, circle->radius, circle->radius, t0, t1);
    }
    if (pcurve.curve.is<geometry::dim2::Line2>() || is_straight_nurbs(pcurve.curve)) {
        return segment_turn(q, pcurve.point_at(0.0), pcurve.point_at(1.0));
    }
    double turn = 0.0;
    const bool traced = visit_traced_arcs(pcurve, [&](const geometry::dim2::Circle2& circle, double a, double b) {
        turn += conic_turn(q, circle.center, circle.x_dir, circle.y_dir, circle.radius, circle.radius, a, b);
    });
    if (!traced) return std::nullopt;
    return turn;
}

}  // namespace

bool has_exact_pieces(const UnwrappedFaceDomainLoop& loop) {
    return std::ranges::all_of(loop.curves, [](const UnwrappedFaceDomainCurve& piece) {
        const auto& curve = piece.pcurve.curve;
        return curve.is<geometry::dim2::Line2>() || curve.is<geometry::dim2::Circle2>() || is_straight_nurbs(curve) ||
               visit_traced_arcs(piece.pcurve, [](const geometry::dim2::Circle2&, double, double) {});
    });
}

std::optional<bool> is_inside_exact_loop(Point2 point, const UnwrappedFaceDomainLoop& loop) {
    if (loop.curves.empty()) return false;
    double turns = 0.0;
    Point2 last = loop.curves.back().chart_end();
    for (const auto& piece : loop.curves) {
        for (const Point2& bridge : piece.bridge) {
            turns += segment_turn(point, last, bridge);
            last = bridge;
        }
        turns += segment_turn(point, last, piece.chart_start());
        const auto along = piece_turn(point, piece);
        if (!along) return std::nullopt;
        turns += *along;
        last = piece.chart_end();
    }
    return std::lround(turns / full_turn) % 2 != 0;
}

std::optional<double> exact_loop_distance(Point2 point, const UnwrappedFaceDomainLoop& loop) {
    double nearest = std::numeric_limits<double>::infinity();
    if (loop.curves.empty()) return nearest;
    Point2 last = loop.curves.back().chart_end();
    for (const auto& piece : loop.curves) {
        for (const Point2& bridge : piece.bridge) {
            nearest = std::fmin(nearest, geometry::distance_to_segment(point, last, bridge));
            last = bridge;
        }
        nearest = std::fmin(nearest, geometry::distance_to_segment(point, last, piece.chart_start()));
        const auto along = piece_distance(point, piece);
        if (!along) return std::nullopt;
        nearest = std::fmin(nearest, *along);
        last = piece.chart_end();
    }
    return nearest;
}

}  // namespace vorel::model::views
