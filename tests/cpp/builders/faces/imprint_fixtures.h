#pragma once

#include <numbers>

#include "builders/faces/imprint_records.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

// Imprints made of straight pieces and circle arcs, for the tests of the
// face splits.
namespace vorel::builders::faces::fixtures {

using geometry::Point2;
using geometry::Point3;
using geometry::dim2::TrimmedCurve2;

// The straight pcurve from `a` to `b` over [0, 1].
inline TrimmedCurve2 segment2(Point2 a, Point2 b) {
    const auto step = b - a;
    const double length = step.length();
    return {geometry::dim2::Line2{a, step / length, length}, {{0.0}, {1.0}}};
}

// The straight 3D piece from `a` to `b` over [0, 1].
inline geometry::dim3::TrimmedCurve segment3(Point3 a, Point3 b) {
    const auto step = b - a;
    const double length = step.length();
    return {geometry::dim3::Line{{a, step / length}, length}, {{0.0}, {1.0}}};
}

// The imprint on the plane z = 0 with u = x, v = y from `a` to `b`.
inline FaceImprint flat_imprint(Point2 a, Point2 b) {
    return {segment3({a.x, a.y, 0.0}, {b.x, b.y, 0.0}), segment2(a, b)};
}

// The arc of the circle about (cx, cy) on z = 0 (u = x, v = y) from the
// angle `from` to the angle `to`, counterclockwise seen from +z when from <
// to.
inline FaceImprint arc_imprint(double cx, double cy, double radius, double from, double to) {
    const auto frame = geometry::dim3::Frame::from_xz({cx, cy, 0.0}, geometry::Vector3{1, 0, 0},
                                                      geometry::Vector3{0, 0, 1});
    return {{geometry::dim3::Circle{geometry::dim3::Plane{frame}, radius}, {{from}, {to}}},
            {geometry::dim2::Circle2{{cx, cy}, {1, 0}, {0, 1}, radius}, {{from}, {to}}}};
}

// The whole circle about (cx, cy) on z = 0, counterclockwise seen from +z.
inline FaceImprint circle_imprint(double cx, double cy, double radius) {
    return arc_imprint(cx, cy, radius, 0.0, 2.0 * std::numbers::pi);
}

}  // namespace vorel::builders::faces::fixtures
