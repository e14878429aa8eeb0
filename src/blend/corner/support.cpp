/*
 * Plane geometry for finding the centre of a circle that touches two edges. A support, an
 * unbounded line or a full circle, is shifted by the radius to both sides, and the meeting points
 * of two shifted supports are the candidate centres; the foot then gives the touching point. Line
 * directions must be unit vectors throughout.
 */
#include "blend/corner/support.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/tolerance.h"

namespace vorel::builders::blend::corner {

namespace {

using geometry::Point2;
using geometry::Vector2;
using geometry::tolerance::length;

// The direction turned a quarter to the left.
Vector2 left_of(const Vector2& d) { return {-d.y, d.x}; }

std::vector<Point2> circle_circle(const Support::Circle& first, const Support::Circle& second) {
    const Vector2 between = second.center - first.center;
    const double d = between.length();
    // No common points: the centres coincide, the circles are too far apart, or one lies inside
    // the other.
    if (d <= length || d > first.radius + second.radius + length ||
        d < std::abs(first.radius - second.radius) - length) {
        return {};
    }
    const Vector2 e = between / d;
    // The distance from the first centre to the common chord, and h is half that chord. Two radii
    // of 5 with centres 6 apart give a = 3 and h = 4.
    const double a = (first.radius * first.radius - second.radius * second.radius + d * d) / (2.0 * d);
    // Circles that miss each other within the tolerance would give a negative value here. Clamped
    // to zero, they yield the touching point twice.
    const double h = std::sqrt(std::max(0.0, first.radius * first.radius - a * a));
    const Point2 middle = first.center + a * e;
    return {middle + h * left_of(e), middle - h * left_of(e)};
}

std::vector<Point2> line_circle(const Support::Line& line, const Support::Circle& circle) {
    const Point2 foot = line.point + geometry::dot(circle.center - line.point, line.direction) * line.direction;
    const double miss = (foot - circle.center).length();
    if (miss > circle.radius + length) return {};
    const double half = std::sqrt(std::max(0.0, circle.radius * circle.radius - miss * miss));
    return {foot - half * line.direction, foot + half * line.direction};
}

std::vector<Point2> line_line(const Support::Line& first, const Support::Line& second) {
    const double k = geometry::cross(first.direction, second.direction);
    // k is the sine of the angle between the lines. Parallel lines give no point, even when they
    // coincide.
    if (std::abs(k) <= length) return {};
    const double along = geometry::cross(second.point - first.point, second.direction) / k;
    return {first.point + along * first.direction};
}

struct Meeting {
    std::vector<Point2> operator()(const Support::Circle& a, const Support::Circle& b) const {
        return circle_circle(a, b);
    }
    std::vector<Point2> operator()(const Support::Line& a, const Support::Circle& b) const { return line_circle(a, b); }
    // The arguments are swapped, so a mixed pair gives the same points in either order.
    std::vector<Point2> operator()(const Support::Circle& a, const Support::Line& b) const { return line_circle(b, a); }
    std::vector<Point2> operator()(const Support::Line& a, const Support::Line& b) const { return line_line(a, b); }
};

}  // namespace

std::vector<Support> Support::offsets(double distance) const {
    if (const auto* line = std::get_if<Line>(&value)) {
        const Vector2 side = distance * left_of(line->direction);
        return {Support{Line{line->point + side, line->direction}}, Support{Line{line->point - side, line->direction}}};
    }
    const auto& circle = std::get<Circle>(value);
    std::vector<Support> result;
    if (circle.radius + distance > length) result.push_back(Support{Circle{circle.center, circle.radius + distance}});
    // A distance beyond the radius passes through the centre and out the other side: radius 3 and
    // distance 5 give circles of 8 and 2. At equal values the inner circle shrinks to a point and
    // is left out.
    const double inner = std::abs(circle.radius - distance);
    if (inner > length) result.push_back(Support{Circle{circle.center, inner}});
    return result;
}

std::optional<Point2> Support::foot(const Point2& p) const {
    if (const auto* line = std::get_if<Line>(&value)) {
        return line->point + geometry::dot(p - line->point, line->direction) * line->direction;
    }
    const auto& circle = std::get<Circle>(value);
    const Vector2 out = p - circle.center;
    const double distance = out.length();
    // At the centre every point of the circle is equally near, so there is no single foot.
    if (distance <= length) return std::nullopt;
    return circle.center + (circle.radius / distance) * out;
}

std::vector<Point2> meeting_points(const Support& first, const Support& second) {
    return std::visit(Meeting{}, first.value, second.value);
}

}  // namespace vorel::builders::blend::corner
