#pragma once

#include <numbers>

#include "builders/faces/imprint_records.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

// Imprints made of straight pieces, for the tests of the face splits.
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

}  // namespace vorel::builders::faces::fixtures
