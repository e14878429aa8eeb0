#pragma once

#include <optional>
#include <span>

#include "geometry/point2.h"

namespace vorel::geometry::dim3::intersections::surface_surface::detail {

// The centre of the circle x^2 + y^2 = 2 a x + 2 b y + k that fits `points`
// best in the algebraic sense (the Kasa fit): the normal equations of that
// linear least-squares problem solved by LU. Absent when the system is
// singular (fewer than three distinct points, or all on one line).
[[nodiscard]] std::optional<Point2> algebraic_circle_center(std::span<const Point2> points);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::detail
