#include "geometry/dim3/intersections/surface_surface/fitting/second_derivatives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

// The central difference of the surface's first derivatives over a step h
// in u and in v: the second derivatives to about h^2.
SecondDerivatives differenced(const Surface& surface, double u, double v, double h) {
    const SurfaceDerivatives u_plus = surface.point_and_derivative_at(u + h, v);
    const SurfaceDerivatives u_minus = surface.point_and_derivative_at(u - h, v);
    const SurfaceDerivatives v_plus = surface.point_and_derivative_at(u, v + h);
    const SurfaceDerivatives v_minus = surface.point_and_derivative_at(u, v - h);
    return {(u_plus.d_u - u_minus.d_u) / (2.0 * h), (v_plus.d_u - v_minus.d_u) / (2.0 * h),
            (v_plus.d_v - v_minus.d_v) / (2.0 * h)};
}

TEST(SecondDerivatives, AgreeWithTheDifferencedFirstDerivativesOfEveryClosedForm) {
    // Turned frames, so that no term hides behind an axis.
    const Frame turned = Frame::from_xz({0.3, -1.2, 0.7}, Vector3{0.6, 0.8, 0.0}, Vector3{-0.48, 0.36, 0.8});
    const Vector3 axis = Vector3{0.2, -0.3, 1.0} / std::sqrt(1.13);
    struct Row {
        const char* name;
        Surface surface;
        double u;
        double v;
    };
    const Row rows[] = {
        {"plane", Plane{turned}, 0.4, -1.3},
        {"cylinder", Cylinder{turned, 1.7}, 2.1, 0.9},
        {"cone", Cone{turned, 0.8, 0.35}, 4.0, 1.4},
        {"sphere", Sphere{turned, 2.5}, 5.2, 0.6},
        {"torus", Torus{turned, 3.0, 1.1}, 1.3, 2.4},
        // A revolved ring's tube and a turned ellipse, about an axis off
        // the origin and askew to the profile's plane.
        {"circle turned", SurfaceOfRevolution{Curve{Circle{Plane{turned}, 0.9}}, Axis{{2.0, 0.5, -1.0}, axis}}, 1.1,
         0.7},
        {"ellipse turned", SurfaceOfRevolution{Curve{Ellipse{turned, 1.4, 0.6}}, Axis{{2.0, 0.5, -1.0}, axis}}, 2.6,
         4.1},
        {"line turned",
         SurfaceOfRevolution{Curve{Line{Axis{{1.0, 2.0, 0.0}, Vector3{0.0, 0.6, 0.8}}, 1.5}},
                             Axis{{0.0, 0.0, 0.0}, axis}},
         0.3, 2.2},
        {"wall over a circle", RuledSurface{Circle{{turned}, 1.3}, {2.0, -0.5, 1.0}}, 0.7, 0.4},
        {"wall over an ellipse", RuledSurface{Ellipse{turned, 2.0, 0.6}, {0.3, 0.2, -1.5}}, 3.6, 0.8},
        {"wall over a line", RuledSurface{Line{{{1, 0, 2}, Vector3{0.6, 0.8, 0.0}}, 2.0}, {0.0, 1.0, 1.0}}, 0.2, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto exact = second_derivatives_at(row.surface, row.u, row.v);
        ASSERT_TRUE(exact.has_value());
        const SecondDerivatives estimate = differenced(row.surface, row.u, row.v, 1e-5);
        EXPECT_NEAR(distance(Point3{} + exact->d_uu, Point3{} + estimate.d_uu), 0.0, 1e-8);
        EXPECT_NEAR(distance(Point3{} + exact->d_uv, Point3{} + estimate.d_uv), 0.0, 1e-8);
        EXPECT_NEAR(distance(Point3{} + exact->d_vv, Point3{} + estimate.d_vv), 0.0, 1e-8);
    }
}

TEST(SecondDerivatives, AreAbsentForSurfacesWithoutAClosedForm) {
    const auto nurbs = Sphere{Frame::xyz(), 1.0}.to_nurbs_over(0, 2 * std::numbers::pi, -1, 1);
    ASSERT_TRUE(nurbs.has_value());
    EXPECT_FALSE(second_derivatives_at(Surface{*nurbs}, 0.5, 0.5).has_value());
    // A turned NURBS profile's second derivative jumps at its knots.
    const auto arc = Circle{Plane{Frame::xyz()}, 1.0}.to_nurbs();
    ASSERT_TRUE(arc.has_value());
    const SurfaceOfRevolution turned{Curve{*arc}, Axis{{3.0, 0.0, 0.0}, Vector3{0.0, 1.0, 0.0}}};
    EXPECT_FALSE(second_derivatives_at(Surface{turned}, 0.5, 0.5).has_value());
    // A wall over a NURBS profile bends with it, but not smoothly across
    // the profile's knots.
    EXPECT_FALSE(second_derivatives_at(Surface{RuledSurface{Curve{*arc}, {0, 0, 1}}}, 0.5, 0.5).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
