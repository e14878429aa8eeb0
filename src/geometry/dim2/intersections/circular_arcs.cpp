#include "geometry/dim2/intersections/circular_arcs.h"

#include <algorithm>
#include <cmath>

#include "geometry/vector2.h"

namespace vorel::geometry::dim2::intersections {

namespace {

// The rounding allowed in a circular arc's form, relative to its largest
// coordinate: far above that of the arc forms made from circles (a few
// units in the last place), far below any other conic a curve search
// meets.
constexpr double arc_rounding = 1e-13;

bool is_finite(const Point2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

std::optional<Circle2> circle_of_span(const Bezier2& span) {
    if (span.degree != 2 || span.control_points.size() != 3) return std::nullopt;
    const auto& h = span.control_points;
    if (!(h[0].w > 0.0 && h[1].w > 0.0 && h[2].w > 0.0)) return std::nullopt;
    const Point2 p0 = h[0].cartesian();
    const Point2 p1 = h[1].cartesian();
    const Point2 p2 = h[2].cartesian();
    if (!is_finite(p0) || !is_finite(p1) || !is_finite(p2)) return std::nullopt;
    const Vector2 leg = p1 - p0;
    const Vector2 chord = p2 - p0;
    const double leg_length = leg.length();
    const double chord_length = chord.length();
    if (!(leg_length > 0.0 && chord_length > 0.0) || !std::isfinite(leg_length) || !std::isfinite(chord_length)) {
        return std::nullopt;
    }
    const double rounding = arc_rounding * std::max({std::fabs(p0.x), std::fabs(p0.y), std::fabs(p1.x), std::fabs(p1.y),
                                                     std::fabs(p2.x), std::fabs(p2.y), leg_length});
    if (!(std::fabs((p2 - p1).length() - leg_length) <= rounding)) return std::nullopt;
    // The chord makes half the arc's angle with each leg; its cosine is the
    // middle weight of the arc's form with the end weights made 1. A point
    // moved by the rounding turns a leg by up to rounding / leg.
    const double shape = h[1].w / std::sqrt(h[0].w * h[2].w);
    const double cosine = dot(leg, chord) / (leg_length * chord_length);
    if (!(std::fabs(shape - cosine) <= rounding / std::min(leg_length, chord_length))) return std::nullopt;
    // The centre lies on the normal of the leg at p0, on the chord's side,
    // as far from p0 as from p2.
    const Vector2 normal = Vector2{-leg.y, leg.x} / leg_length;
    const double towards = dot(chord, normal);
    if (!(std::fabs(towards) > 0.0)) return std::nullopt;
    const double radius = chord.length_squared() / (2.0 * std::fabs(towards));
    const Point2 centre = p0 + (towards > 0.0 ? radius : -radius) * normal;
    if (!is_finite(centre) || !std::isfinite(radius)) return std::nullopt;
    return Circle2{centre, {1.0, 0.0}, {0.0, 1.0}, radius};
}

std::optional<std::vector<Point2>> circle_crossings(const Circle2& a, const Circle2& b, double tolerance) {
    const Vector2 between = b.center - a.center;
    const double apart = between.length();
    const double radii_gap = std::fabs(a.radius - b.radius);
    // The farthest a point of the one lies from the other.
    if (apart + radii_gap <= tolerance) return std::nullopt;
    if (apart < radii_gap - tolerance || apart > a.radius + b.radius + tolerance) return std::vector<Point2>{};
    // Here the centres are apart: either the radii differ by at most the
    // tolerance and the centres by more, or the centres by at least the
    // radii's gap less the tolerance, which is positive.
    const Vector2 along = between / apart;
    // Touching within the tolerance, inside or outside: one point, a's on
    // the line of the centres, whatever the rounding of the crossings, which
    // would put two of them far apart where the radii are nearly equal.
    if (apart <= radii_gap + tolerance) {
        return std::vector<Point2>{a.center + (a.radius >= b.radius ? a.radius : -a.radius) * along};
    }
    if (apart >= a.radius + b.radius - tolerance) return std::vector<Point2>{a.center + a.radius * along};
    const Vector2 across{-along.y, along.x};
    // The foot of the chord through the crossings, from a's centre along
    // the line of centres, and the half chord.
    const double foot = ((a.radius - b.radius) * (a.radius + b.radius) + apart * apart) / (2.0 * apart);
    const double clamped = std::clamp(foot, -a.radius, a.radius);
    const double half_chord = std::sqrt(std::max((a.radius - clamped) * (a.radius + clamped), 0.0));
    const Point2 middle = a.center + clamped * along;
    return std::vector<Point2>{middle + half_chord * across, middle - half_chord * across};
}

}  // namespace vorel::geometry::dim2::intersections
