#pragma once

#include <expected>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"

namespace vorel::geometry::dim2 {

using geometry::nurbs::NurbsError;

// A circle in a face's parameter plane: center + radius (cos t x_dir + sin t
// y_dir), natural domain [0, 2pi]. The axes are expected orthonormal and may
// form a left-handed pair (a circle running clockwise); nothing is validated.
struct Circle2 {
    Point2 center;
    Vector2 x_dir;
    Vector2 y_dir;
    double radius = 0.0;

    friend constexpr bool operator==(const Circle2&, const Circle2&) = default;

    [[nodiscard]] Point2 point_at(double t) const;
    // radius (cos t y_dir - sin t x_dir).
    [[nodiscard]] Vector2 derivative_at(double t) const;
    // The angle atan2(d . y_dir, d . x_dir) of d = p - center, in [-pi, pi].
    [[nodiscard]] double parameter_at(const Point2& p) const;
    // The circle point nearest to `p`; center + radius x_dir for a point at
    // most 1e-9 from the center.
    [[nodiscard]] Point2 project(const Point2& p) const;
    // The arc from angle a to angle b as a rational quadratic curve with
    // knots in angle units (see `conic_arc_nurbs2`).
    [[nodiscard]] std::expected<NurbsCurve2, NurbsError> arc_nurbs(double a, double b) const;
};

}  // namespace vorel::geometry::dim2
