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

// The wall of the unit disc extruded along (2, 0, 1) and an upright
// cylinder of radius 0.5 about (0.5, -0.9) that crosses the disc's rim: the
// section reaches the wall's bottom row (v = 0) there, and settling moves
// the points at that end of the trace onto it within rounding on either
// side of it. The wall's points beyond its rows are its own, so such a
// point settles like any other.
TEST(SettleOnSurfaces, ASectionOnAnExtrudedWallSettlesOnItsEndRowFromEitherSide) {
    const RuledSurface wall{Circle{{Frame::xyz()}, 1.0}, {2.0, 0.0, 1.0}};
    const Cylinder rod{Frame{{0.5, -0.9, -1.0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.5};
    // The rod's circle meets the unit circle where x = 0.5 + 0.5 cos t,
    // y = -0.9 + 0.5 sin t has x^2 + y^2 = 1: solved by bisection on t.
    const auto radial = [](double t) { return std::hypot(0.5 + 0.5 * std::cos(t), -0.9 + 0.5 * std::sin(t)) - 1.0; };
    double lo = 0.0;
    double hi = std::numbers::pi / 2;
    for (int step = 0; step < 200; ++step) {
        const double mid = 0.5 * (lo + hi);
        if ((radial(lo) < 0.0) == (radial(mid) < 0.0)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const double t = 0.5 * (lo + hi);
    const Point3 rim{0.5 + 0.5 * std::cos(t), -0.9 + 0.5 * std::sin(t), 0.0};
    const double u = std::atan2(rim.y, rim.x);
    for (const double v : {-1e-9, 0.0, 1e-9}) {
        SCOPED_TRACE(testing::Message() << "v " << v);
        const Point3 guess_point = wall.point_at(u, v);
        const TraceState guess{u, v, t, guess_point.z + 1.0, guess_point, 0.0};
        const auto settled = settled_on_surfaces(wall, rod, guess, {0, 0, 1}, 1e-12, 1e-3);
        ASSERT_TRUE(settled.has_value());
        EXPECT_LE(settled->gap, 1e-12);
        EXPECT_NEAR(settled->point.z, v, 1e-12);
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

// The plane z = 0 and the plane through the x axis turned about it by
// `angle` (rad) meet along the x axis. A trace point off the axis by `off`
// along the first plane lies off the second by off sin(angle): where the
// planes meet at a small angle, a point within the reach of both lies far
// farther than the reach off the section (two tori that nearly touch meet
// so beside the touch), and settles onto the axis as long as its distance
// off both surfaces is within the reach.
TEST(SettleOnSurfaces, ATraceSettlesAcrossTheSectionAsFarAsItsDistanceOffBothSurfacesAllows) {
    const Plane flat{Frame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    struct Row {
        const char* name;
        double angle;
        double off;
        bool settles;
    };
    const double reach = 1e-7;
    const Row rows[] = {
        {"1e-3 rad, 3e-10 off both, 3e-7 off the axis", 1e-3, 3e-7, true},
        {"1e-5 rad, 8e-10 off both, 8e-5 off the axis", 1e-5, 8e-5, true},
        {"1e-3 rad, 3e-7 off the second", 1e-3, 3e-4, false},
        {"square, 3e-7 off the second", std::numbers::pi / 2, 3e-7, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double c = std::cos(row.angle);
        const double s = std::sin(row.angle);
        const Plane turned{Frame{{0, 0, 0}, {1, 0, 0}, {0, c, s}, {0, -s, c}}};
        std::vector<TraceState> trace;
        for (const double x : {0.1, 0.2, 0.3, 0.4})
            trace.push_back({x, row.off, x, row.off * c, {x, row.off, 0.0}, 0.0});
        const auto settled = settled_trace(flat, turned, trace, false, 1e-12, reach);
        ASSERT_EQ(settled.has_value(), row.settles);
        if (!settled) continue;
        for (std::size_t i = 0; i < trace.size(); ++i) {
            const Point3& p = (*settled)[i].point;
            EXPECT_NEAR(p.x, trace[i].point.x, 1e-15);
            EXPECT_NEAR(p.y, 0.0, 1e-12);
            EXPECT_NEAR(p.z, 0.0, 1e-15);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
