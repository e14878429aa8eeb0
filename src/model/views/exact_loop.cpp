#include "model/views/exact_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/dim2/curve2.h"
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

// The distance from `p` to the segment a b.
double segment_distance(Point2 p, Point2 a, Point2 b) {
    const Vector2 ab = b - a;
    const double length_squared = dot(ab, ab);
    const double t = length_squared > 0.0 ? std::clamp(dot(p - a, ab) / length_squared, 0.0, 1.0) : 0.0;
    return distance(p, a + t * ab);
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

// The distance to one piece; none for a curved NURBS piece.
std::optional<double> piece_distance(Point2 p, const UnwrappedFaceDomainCurve& piece) {
    const auto& pcurve = piece.pcurve;
    const Point2 q = p - piece.offset;
    if (const auto* circle = pcurve.curve.get_if<geometry::dim2::Circle2>()) {
        return arc_distance(q, *circle, pcurve.interval.start.value, pcurve.interval.end.value);
    }
    if (pcurve.curve.is<geometry::dim2::Line2>() || is_straight_nurbs(pcurve.curve)) {
        return segment_distance(q, pcurve.point_at(0.0), pcurve.point_at(1.0));
    }
    return std::nullopt;
}

// The turn along one piece; none for a curved NURBS piece.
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
    return std::nullopt;
}

}  // namespace

bool has_exact_pieces(const UnwrappedFaceDomainLoop& loop) {
    return std::ranges::all_of(loop.curves, [](const UnwrappedFaceDomainCurve& piece) {
        const auto& curve = piece.pcurve.curve;
        return curve.is<geometry::dim2::Line2>() || curve.is<geometry::dim2::Circle2>() || is_straight_nurbs(curve);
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
            nearest = std::fmin(nearest, segment_distance(point, last, bridge));
            last = bridge;
        }
        nearest = std::fmin(nearest, segment_distance(point, last, piece.chart_start()));
        const auto along = piece_distance(point, piece);
        if (!along) return std::nullopt;
        nearest = std::fmin(nearest, *along);
        last = piece.chart_end();
    }
    return nearest;
}

}  // namespace vorel::model::views
