#pragma once

#include <expected>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"

namespace vorel::geometry::dim2 {

using geometry::nurbs::NurbsError;

// An ellipse in a face's parameter plane: center + major_radius cos t x_dir
// + minor_radius sin t y_dir, natural domain [0, 2pi]. The axes are expected
// orthonormal (either handedness); nothing is validated.
struct Ellipse2 {
    Point2 center;
    Vector2 x_dir;
    Vector2 y_dir;
    double major_radius = 0.0;
    double minor_radius = 0.0;

    friend constexpr bool operator==(const Ellipse2&, const Ellipse2&) = default;

    [[nodiscard]] Point2 point_at(double t) const;
    // minor_radius cos t y_dir - major_radius sin t x_dir.
    [[nodiscard]] Vector2 derivative_at(double t) const;
    // The eccentric angle of `p`: atan2((d . y_dir) / minor_radius, (d .
    // x_dir) / major_radius) with d = p - center, in [-pi, pi], without
    // refinement towards the true nearest point.
    [[nodiscard]] double parameter_at(const Point2& p) const;
    // The ellipse point at `parameter_at` (p).
    [[nodiscard]] Point2 project(const Point2& p) const { return point_at(parameter_at(p)); }
    // The arc from angle a to angle b as a rational quadratic curve with
    // knots in angle units (see `conic_arc_nurbs2`).
    [[nodiscard]] std::expected<NurbsCurve2, NurbsError> arc_nurbs(double a, double b) const;
};

}  // namespace vorel::geometry::dim2
