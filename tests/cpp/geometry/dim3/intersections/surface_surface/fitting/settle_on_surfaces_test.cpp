#include "geometry/dim3/intersections/surface_surface/fitting/settle_on_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/rigid.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

// The torus (2, 0.5) about z and the plane z = 0.3: the section's outer
// circle has radius 2 + sqrt(0.25 - 0.09) = 2.4.
const Torus torus{Frame::xyz(), 2.0, 0.5};
const Plane level{Frame{{0, 0, 0.3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The state at angle phi near the outer circle: the torus point at v off
// the circle's by `off`, and the plane's parameters of that point.
TraceState near_outer_circle(double phi, double off) {
    const double v = std::atan2(0.3, 0.4) + off;
    const Point3 p = torus.point_at(phi, v);
    return {phi, v, p.x, p.y, p, 0.0};
}

TEST(SettleOnSurfaces, MovesAGuessOntoBothSurfacesAcrossTheGivenPlane) {
    const TraceState guess = near_outer_circle(0.7, 1e-6);
    const Vector3 along{-std::sin(0.7), std::cos(0.7), 0.0};
    const auto settled = settled_on_surfaces(torus, level, guess, along, 1e-12, 1e-3);
    ASSERT_TRUE(settled.has_value());
    const Point3& p = settled->point;
    EXPECT_NEAR(std::hypot(p.x, p.y), 2.4, 1e-14);
    EXPECT_NEAR(p.z, 0.3, 1e-14);
    EXPECT_LE(settled->gap, 1e-12);
    // It stays on the plane through the guess square to `along`.
    EXPECT_NEAR(dot(p - guess.point, along), 0.0, 1e-14);
}

TEST(SettleOnSurfaces, RefusesWhatItCannotReachOrMayNotMoveTo) {
    const TraceState guess = near_outer_circle(0.7, 1e-3);
    const Vector3 along{-std::sin(0.7), std::cos(0.7), 0.0};
    // The plane z = 0.5 touches the torus along its top circle: the normals
    // are parallel there and the system is singular or slow.
    const Plane touching{Frame{{0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Point3 top = torus.point_at(0.7, std::numbers::pi / 2);
    const TraceState on_top{0.7, std::numbers::pi / 2 - 1e-3, top.x, top.y, top, 0.0};
    struct Row {
        const char* name;
        Surface other;
        TraceState guess;
        double reach;
    };
    const Row rows[] = {
        {"beyond its reach", level, guess, 1e-9},
        {"at a tangency", touching, on_top, 1e-3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(settled_on_surfaces(torus, row.other, row.guess, along, 1e-12, row.reach).has_value());
    }
}

// The torus and its copy turned by 1e-3 rad about the x axis touch at
// (2.5, 0, 0), where two branches of their section cross: a guess there is
// on both and stays, though the system is singular at it.
TEST(SettleOnSurfaces, AGuessOnBothSurfacesWhereTheyTouchStays) {
    const Torus turned = torus.moved(Rigid::rotation_about({Point3{0, 0, 0}, Vector3{1, 0, 0}}, 1e-3));
    const Point3 touch{2.5, 0.0, 0.0};
    const TraceState guess{0.0, 0.0, 0.0, 0.0, touch, 0.0};
    for (const Vector3& along : {Vector3{0, 0, 1}, Vector3{0, 1, 0}}) {
        const auto settled = settled_on_surfaces(torus, turned, guess, along, 1e-12, 1e-3);
        ASSERT_TRUE(settled.has_value());
        EXPECT_EQ(*settled, guess);
    }
}

TEST(SettleOnSurfaces, ATraceWhoseGapIsNotANumberStaysAsTraced) {
    std::vector<TraceState> trace;
    for (const double phi : {0.1, 0.2, 0.3}) trace.push_back(near_outer_circle(phi, 0.0));
    EXPECT_TRUE(settled_trace(torus, level, trace, false, 1e-12, 1e-6).has_value());
    trace[1].gap = std::nan("");
    EXPECT_FALSE(settled_trace(torus, level, trace, false, 1e-12, 1e-6).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
