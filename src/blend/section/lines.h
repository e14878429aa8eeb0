#pragma once

#include <optional>

#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

// Straightness of an edge's piece of curve and the meeting point of two
// lines, as the blend's vertex treatments decide them.
namespace vorel::builders::blend::section::lines {

// Whether the piece is a straight segment: a line, or a curve whose ends
// differ and whose points at the eighths lie within 1e-9 mm of the chord's
// line.
[[nodiscard]] bool is_straight(const geometry::dim3::TrimmedCurve& curve);

// The point where the lines p0 + s d0 and p1 + t d1 meet: the midpoint of
// their closest points when those lie within sqrt(1e-9) mm of each other;
// none for parallel lines or lines that pass each other farther off.
[[nodiscard]] std::optional<geometry::Point3> line_line(const geometry::Point3& p0, const geometry::Vector3& d0,
                                                        const geometry::Point3& p1, const geometry::Vector3& d1);

}  // namespace vorel::builders::blend::section::lines
