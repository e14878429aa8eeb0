#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

// Spine segments for the sweep tests.
namespace vorel::builders::sweep::fixtures {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;

// The straight segment from `a` to `b`, parameter 0 at a and 1 at b.
inline TrimmedCurve line_segment(const Point3& a, const Point3& b) {
    const Vector3 chord = b - a;
    const double length = chord.length();
    return {geometry::dim3::Line{{a, chord / length}, length}, {{0.0}, {1.0}}};
}

// The arc of `radius` about the frame's origin in its x-y plane from angle
// `start` to `end` (rad).
inline TrimmedCurve arc_segment(const Frame& frame, double radius, double start, double end) {
    return {geometry::dim3::Circle{{frame}, radius}, {{start}, {end}}};
}

// The polyline through `points` as straight segments.
inline std::vector<TrimmedCurve> polyline_segments(const std::vector<Point3>& points) {
    std::vector<TrimmedCurve> segments;
    for (std::size_t i = 1; i < points.size(); ++i) segments.push_back(line_segment(points[i - 1], points[i]));
    return segments;
}

// The spine of the disc benchmark: a line of 10 up z, a quarter arc of
// radius 5 turning towards +x, a line of 10 along +x.
inline std::vector<TrimmedCurve> line_arc_line() {
    const Frame arc_frame = Frame::from_xz({5, 0, 10}, Vector3{-1, 0, 0}, Vector3{0, 1, 0});
    return {line_segment({0, 0, 0}, {0, 0, 10}), arc_segment(arc_frame, 5.0, 0.0, std::numbers::pi / 2),
            line_segment({5, 0, 15}, {15, 0, 15})};
}

}  // namespace vorel::builders::sweep::fixtures
