#pragma once

// Checks that every surface kind must pass at any parameter pair: the point
// of point_and_derivative_at is point_at, the derivatives match central
// differences, the normal is the unit direction of dP/du x dP/dv, and
// `moved` carries points and normals like the motion does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/frame.h"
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

}  // namespace vorel::geometry::dim3::test
