#pragma once

#include "geometry/dim3/line.h"
#include "geometry/point3.h"

namespace vorel::builders::edges {

// The line of a straight edge from `start` to `end`: origin `start`, the
// unit direction towards `end` and the distance as scale, so that the
// parameter runs from 0 at `start` to 1 at `end`. Two equal points give
// direction (1, 0, 0) and scale 0, never a NaN direction.
[[nodiscard]] inline geometry::dim3::Line segment_line(const geometry::Point3& start, const geometry::Point3& end) {
    const auto chord = end - start;
    const double length = chord.length();
    if (!(length > 0.0)) return {{start, {1.0, 0.0, 0.0}}, 0.0};
    return {{start, chord / length}, length};
}

}  // namespace vorel::builders::edges
