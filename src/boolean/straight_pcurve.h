#pragma once

#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/point2.h"
#include "geometry/tolerance.h"

namespace vorel::builders::boolean {

// The straight pcurve from `a` to `b` over [0, 1]: a unit direction and the
// distance as scale, or direction (1, 0) and scale 0 when the two points lie
// within 1e-9 of each other.
[[nodiscard]] inline geometry::dim2::TrimmedCurve2 straight_pcurve(const geometry::Point2& a,
                                                                   const geometry::Point2& b) {
    const double length = geometry::distance(a, b);
    geometry::dim2::Line2 line{a, {1.0, 0.0}, 0.0};
    if (length > geometry::tolerance::length) line = {a, (b - a) / length, length};
    return {line, {{0.0}, {1.0}}};
}

}  // namespace vorel::builders::boolean
