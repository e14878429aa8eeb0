#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/nurbs/knot_vector.h"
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

// A degree-1 surface through a grid of points, u running fastest, with
// knots 0, 1, 2, ... in each direction; weights 1 unless given.
inline nurbs::NurbsSurface bilinear_grid(std::vector<Point3> points, std::size_t nu, std::size_t nv,
                                         std::vector<double> weights = {}) {
    if (weights.empty()) weights.assign(points.size(), 1.0);
    const auto knots = [](std::size_t n) {
        std::vector<double> k = {0.0};
        for (std::size_t i = 0; i < n; ++i) k.push_back(static_cast<double>(i));
        k.push_back(static_cast<double>(n - 1));
        return nurbs::KnotVector::create(std::move(k)).value();
    };
    return nurbs::NurbsSurface::create(1, 1,
                                       nurbs::ControlNet::from_cartesian(std::move(points), weights, nu, nv).value(),
                                       knots(nu), knots(nv))
        .value();
}

// A biquadratic bump over [0, 1]^2 whose middle control point rises by
// `height`.
inline nurbs::NurbsSurface bump(double height) {
    std::vector<Point3> points;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) points.push_back({0.5 * i, 0.5 * j, i == 1 && j == 1 ? height : 0.0});
    }
    const auto knots = nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}).value();
    return nurbs::NurbsSurface::create(2, 2,
                                       nurbs::ControlNet::from_cartesian(points, std::vector<double>(9, 1.0), 3, 3)
                                           .value(),
                                       knots, knots)
        .value();
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fixtures
