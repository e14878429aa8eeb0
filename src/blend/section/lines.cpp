/*
 * Tests an edge's curve for straightness and finds where two lines meet, both by comparing
 * distances with small tolerances. The comparisons are negated so that NaN counts as a failure.
 */
#include "blend/section/lines.h"

#include <cmath>

#include "geometry/dim3/line.h"

namespace vorel::builders::blend::section::lines {

namespace {

using geometry::dot;
using geometry::Point3;
using geometry::Vector3;

constexpr double length_tolerance = 1e-9;
// Two lines meet when their closest points lie this close (sqrt(1e-9)).
constexpr double meeting_distance = 3.1622776601683795e-05;

}  // namespace

bool is_straight(const geometry::dim3::TrimmedCurve& curve) {
    if (curve.curve.get_if<geometry::dim3::Line>() != nullptr) return true;
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    const Point3 p = curve.curve.point_at(t0);
    const Vector3 chord = curve.curve.point_at(t1) - p;
    const double chord_length = chord.length();
    // Ends that coincide leave no chord direction to measure the other points against.
    if (!(chord_length > length_tolerance)) return false;
    const Vector3 along = chord / chord_length;
    for (int k = 1; k <= 7; ++k) {
        const Vector3 offset = curve.curve.point_at(t0 + (t1 - t0) * (k / 8.0)) - p;
        const Vector3 square = offset - dot(offset, along) * along;
        if (!(square.length() <= length_tolerance)) return false;
    }
    return true;
}

std::optional<Point3> line_line(const Point3& p0, const Vector3& d0, const Point3& p1, const Vector3& d1) {
    const double l0 = d0.length();
    const double l1 = d1.length();
    if (!(l0 > 0.0) || !(l1 > 0.0)) return std::nullopt;
    const Vector3 a = d0 / l0;
    const Vector3 b = d1 / l1;
    const double c = dot(a, b);
    const double sine_squared = 1.0 - c * c;
    // This is the divisor below; lines within about 3.2e-5 rad of parallel stop here.
    if (!(sine_squared > length_tolerance)) return std::nullopt;
    const Vector3 w = p1 - p0;
    // Both are distances in mm, since a and b are unit vectors. The x axis and a line through (3,
    // 4, 0) along +y give c = 0, s = 3 and t = -4, which both land on (3, 0, 0).
    const double s = (dot(a, w) - c * dot(b, w)) / sine_squared;
    const double t = (c * dot(a, w) - dot(b, w)) / sine_squared;
    const Point3 on0 = p0 + s * a;
    const Point3 on1 = p1 + t * b;
    if (!(geometry::distance(on0, on1) <= meeting_distance)) return std::nullopt;
    return geometry::midpoint(on0, on1);
}

}  // namespace vorel::builders::blend::section::lines
