#pragma once

// Checks that every surface kind must pass at any parameter pair: the point
// of point_and_derivative_at is point_at, the derivatives match central
// differences, the normal is the unit direction of dP/du x dP/dv, and
// `moved` carries points and normals like the motion does. Also the checks
// of a surface's exact NURBS form and of its box over a parameter window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "geometry/rigid.h"
#include "geometry/surface_geometry.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::test {

using fixtures::expect_near;
using fixtures::tilted_frame;

// A motion with both a rotation and a translation.
inline Rigid sample_motion() {
    return Rigid::rotation_about({{0.5, 1.0, -1.0}, Vector3{2, -1, 2} / 3.0}, 0.9)
        .compose(Rigid::translation_by({3.0, -4.0, 2.5}));
}

// Central differences with step h against dP/du and dP/dv, relative to the
// size of the derivatives.
template <class S>
void expect_derivatives_match_differences(const S& surface, double u, double v) {
    constexpr double h = 1e-6;
    const SurfaceDerivatives d = surface.point_and_derivative_at(u, v);
    expect_near(d.point, surface.point_at(u, v), 1e-12);
    const Vector3 du = (surface.point_at(u + h, v) - surface.point_at(u - h, v)) / (2.0 * h);
    const Vector3 dv = (surface.point_at(u, v + h) - surface.point_at(u, v - h)) / (2.0 * h);
    const double scale = std::max({1.0, d.d_u.length(), d.d_v.length()});
    expect_near(d.d_u, du, 1e-7 * scale);
    expect_near(d.d_v, dv, 1e-7 * scale);
}

// The normal has unit length and the direction of dP/du x dP/dv, which must
// not vanish at (u, v).
template <class S>
void expect_normal_along_cross_product(const S& surface, double u, double v) {
    const SurfaceDerivatives d = surface.point_and_derivative_at(u, v);
    const Vector3 cross_product = cross(d.d_u, d.d_v);
    ASSERT_GT(cross_product.length(), 1e-6) << "the sample must not sit on a collapsed row";
    const Vector3 normal = surface.normal_at(u, v);
    EXPECT_NEAR(normal.length(), 1.0, 1e-14);
    expect_near(normal, cross_product / cross_product.length(), 1e-12);
}

// The moved surface's point and normal are the motion's images of the
// original ones.
template <class S>
void expect_moved_like_points(const S& surface, const Rigid& motion, double u, double v) {
    const S moved = surface.moved(motion);
    expect_near(moved.point_at(u, v), motion.apply(surface.point_at(u, v)), 1e-12);
    expect_near(moved.normal_at(u, v), motion.apply_vector(surface.normal_at(u, v)), 1e-12);
}

// Every check above at one parameter pair.
template <class S>
void expect_surface_contract(const S& surface, double u, double v) {
    SCOPED_TRACE(testing::Message() << "at (" << u << ", " << v << ")");
    expect_derivatives_match_differences(surface, u, v);
    expect_normal_along_cross_product(surface, u, v);
    expect_moved_like_points(surface, sample_motion(), u, v);
}

// A native parameter window [u0, u1] x [v0, v1]; an end pair may run
// backwards.
struct Window {
    double u0 = 0.0;
    double u1 = 0.0;
    double v0 = 0.0;
    double v1 = 0.0;
};

// The native parameter that a NURBS parameter t stands for at a knot, along
// a direction converted from `start` to `end`: the knot itself, or mirrored
// in the domain when the direction runs backwards.
inline double native_at_knot(double t, double start, double end) { return start <= end ? t : start + end - t; }

// The distinct knots of a knot vector, in order.
inline std::vector<double> distinct_knots(const nurbs::KnotVector& knots) {
    std::vector<double> result(knots.begin(), knots.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

// `converted` spans `window` like the exact NURBS form of `surface`: its
// knot domains are the window's ranges, and at every pair of knots its point
// is the surface point at the same native parameters (mirrored where the
// window runs backwards), so the patch starts at (u0, v0).
template <class S>
void expect_nurbs_knots_on_window(const S& surface, const nurbs::NurbsSurface& converted, const Window& window,
                                  double tolerance) {
    const auto [s0, s1] = converted.domain_u();
    const auto [t0, t1] = converted.domain_v();
    EXPECT_NEAR(s0, std::min(window.u0, window.u1), 1e-9);
    EXPECT_NEAR(s1, std::max(window.u0, window.u1), 1e-9);
    EXPECT_NEAR(t0, std::min(window.v0, window.v1), 1e-9);
    EXPECT_NEAR(t1, std::max(window.v0, window.v1), 1e-9);
    for (const double ku : distinct_knots(converted.knots_u())) {
        for (const double kv : distinct_knots(converted.knots_v())) {
            SCOPED_TRACE(testing::Message() << "at the knots (" << ku << ", " << kv << ")");
            const double u = native_at_knot(ku, window.u0, window.u1);
            const double v = native_at_knot(kv, window.v0, window.v1);
            expect_near(converted.point_at(ku, kv), surface.point_at(u, v), tolerance);
        }
    }
}

// Every point of a 17 x 17 grid over the domain of `converted` lies on
// `surface`: within `tolerance` (mm) of the surface point at its inverted
// parameters.
template <class S>
void expect_nurbs_on_surface(const S& surface, const nurbs::NurbsSurface& converted, double tolerance) {
    const auto [s0, s1] = converted.domain_u();
    const auto [t0, t1] = converted.domain_v();
    const Surface as_surface(surface);
    constexpr int cells = 16;
    for (int i = 0; i <= cells; ++i) {
        for (int j = 0; j <= cells; ++j) {
            const double s = s0 + (s1 - s0) * i / cells;
            const double t = t0 + (t1 - t0) * j / cells;
            SCOPED_TRACE(testing::Message() << "at the NURBS parameters (" << s << ", " << t << ")");
            const Point3 p = converted.point_at(s, t);
            const auto uv = as_surface.param_at(p);
            ASSERT_TRUE(uv.has_value());
            EXPECT_LE(distance(surface.point_at(uv->x, uv->y), p), tolerance);
        }
    }
}

// `converted` is the exact NURBS form of `surface` over `window`: both
// checks above.
template <class S>
void expect_nurbs_form_over(const S& surface, const nurbs::NurbsSurface& converted, const Window& window,
                            double tolerance) {
    expect_nurbs_knots_on_window(surface, converted, window, tolerance);
    expect_nurbs_on_surface(surface, converted, tolerance);
}

// `box` is a box that holds every point of a 25 x 25 grid of `surface` over
// `window` within `slack` (mm) along each of its axes.
template <class S>
void expect_box_holds_surface(const BBox& box, const S& surface, const Window& window, double slack) {
    const BBox::Box* b = box.box();
    ASSERT_NE(b, nullptr);
    const Vector3 axes[] = {b->frame.x_dir, b->frame.y_dir, b->frame.z_dir};
    constexpr int cells = 24;
    for (int i = 0; i <= cells; ++i) {
        for (int j = 0; j <= cells; ++j) {
            const double u = window.u0 + (window.u1 - window.u0) * i / cells;
            const double v = window.v0 + (window.v1 - window.v0) * j / cells;
            const Vector3 d = surface.point_at(u, v) - b->frame.origin;
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_LE(std::fabs(dot(d, axes[k])), b->extents[k] / 2 + slack)
                    << "the point at (" << u << ", " << v << ") along axis " << k;
            }
        }
    }
}

}  // namespace vorel::geometry::dim3::test
