#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"

// Surface pairs with known intersections for the tracer and fitting tests.
namespace vorel::geometry::dim3::intersections::surface_surface::fixtures {

inline constexpr double pi = std::numbers::pi;

// The unit sphere about the origin, axis z.
inline Sphere unit_sphere() { return {Frame::xyz(), 1.0}; }

// The plane x = -0.5 whose (u, v) are (y, z).
inline Plane plane_x_minus_half() { return {Frame{{-0.5, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}; }

// The plane z = height whose (u, v) are (x, y).
inline Plane plane_at_height(double height) { return {Frame{{0, 0, height}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// The plane x = 0.5 whose (u, v) are (y, z).
inline Plane plane_x_half() { return {Frame{{0.5, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}; }

inline nurbs::NurbsSurface nurbs_of(const std::expected<nurbs::NurbsSurface, NurbsError>& form) {
    EXPECT_TRUE(form.has_value());
    return *form;
}

inline nurbs::NurbsSurface nurbs_sphere() { return nurbs_of(unit_sphere().to_nurbs_over(0, 2 * pi, -pi / 2, pi / 2)); }

// The seed at p on both surfaces: each surface's nearest parameters, their
// midpoint and gap.
inline TraceState seed_at(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, const Point3& p) {
    const Point2 on_a = a.closest_parameter(p);
    const Point2 on_b = b.closest_parameter(p);
    const Point3 pa = a.point_at(on_a.x, on_a.y);
    const Point3 pb = b.point_at(on_b.x, on_b.y);
    return {on_a.x, on_a.y, on_b.x, on_b.y, midpoint(pa, pb), distance(pa, pb)};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fixtures
