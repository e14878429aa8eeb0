#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"

// Closed-form sections of two cylinders where the shape of their section is
// simple: parallel axes and axes that cross with equal radii.
namespace vorel::geometry::dim3::intersections::analytic {

// Two cylinders with parallel axes (within `angular_tolerance`): coincident
// when the axes and radii agree within `linear_tolerance`; nothing when they
// are coaxial with other radii, apart, or one holds the other; one tangent
// line (marked tangential) where they touch within the tolerance; else the
// two lines where the cross-section circles meet. Lines run along `a`'s axis,
// each over one unit from its origin, which lies in the plane through `a`'s
// origin across the axis. Axes that meet at one point (within the tolerance)
// with radii equal within it: two ellipses in the planes through that point
// that halve the angles of the axes, each cut at the two points where the
// ellipses cross (on the common perpendicular of the axes) into two arcs.
// Nothing for every other pair, which must be marched. Errors: InvalidOptions;
// those of `sections_between`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> cylinder_cylinder(
    const Cylinder& a, const Cylinder& b, const IntersectionOptions& options);

// The same sections, where axes that meet keep only the parts of their
// ellipses within `bound`: at a small angle s between the axes one ellipse
// reaches r / sin(s / 2) from the crossing, far beyond the patches of the
// walls that a caller meets, and its arcs could not be followed there.
// Every arc still ends where the ellipses cross.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> cylinder_cylinder(
    const Cylinder& a, const Cylinder& b, const IntersectionOptions& options, const SectionBound& bound);

// The nearest points of the axes of `a` and `b`, which must not be parallel.
struct AxisPoints {
    Point3 on_a;
    Point3 on_b;
};
[[nodiscard]] AxisPoints nearest_axis_points(const Cylinder& a, const Cylinder& b);

}  // namespace vorel::geometry::dim3::intersections::analytic
