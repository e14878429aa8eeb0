/*
 * Checks a torus with radii 5 and 1.5 on evaluation, domain, inversion and conversion to NURBS
 * form. The world-aligned torus serves where expected coordinates are written out by hand, and the
 * tilted one where a result must hold in a general frame. Here u turns round the axis and v round
 * the tube, both measured from the outer equator's seam point.
 */
#include "geometry/dim3/torus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/dim3/surface_checks.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using test::expect_near;
constexpr double pi = std::numbers::pi;

const Torus tilted{test::tilted_frame(), 5.0, 1.5};
const Torus world{Frame::xyz(), 5.0, 1.5};

TEST(Torus, MeetsTheSurfaceContract) {
    // The values 7.0 and -1.0 lie outside [0, 2 pi], so evaluation must also hold beyond the
    // domain.
    for (const double u : {0.0, 1.4, 3.2, 5.8, 7.0}) {
        for (const double v : {0.0, 0.8, pi / 2.0, 3.0, 4.5, -1.0}) test::expect_surface_contract(tilted, u, v);
    }
}

TEST(Torus, OuterAndInnerEquatorsLieAtTheSumAndDifferenceOfTheRadii) {
    // At u = pi/2 the meridian points along y, so the distances are read off directly: 5 + 1.5 =
    // 6.5 and 5 - 1.5 = 3.5.
    expect_near(world.point_at(pi / 2.0, 0.0), {0.0, 6.5, 0.0}, 1e-14);
    expect_near(world.point_at(pi / 2.0, pi), {0.0, 3.5, 0.0}, 1e-14);
    // The normal points away from the tube's centre: outward on the outer
    // equator, towards the axis on the inner one.
    expect_near(world.normal_at(pi / 2.0, 0.0), {0.0, 1.0, 0.0}, 1e-15);
    expect_near(world.normal_at(pi / 2.0, pi), {0.0, -1.0, 0.0}, 1e-15);
}

TEST(Torus, DomainIsOneTurnInEachDirection) {
    const SurfaceDomain d = tilted.domain();
    EXPECT_EQ(d.u, (Interval{{0.0}, {2.0 * pi}}));
    EXPECT_EQ(d.v, (Interval{{0.0}, {2.0 * pi}}));
}

TEST(Torus, MovedByTheIdentityIsUnchanged) { EXPECT_EQ(tilted.moved(Rigid::identity()), tilted); }

TEST(Torus, InversionGivesTheParametersOfTheNearestPoint) {
    for (const double u : {0.1, 2.0, 4.0, 6.0}) {
        for (const double v : {0.2, 1.6, 3.0, 5.5}) {
            // A shift along the normal keeps the same nearest point as long as it stops short of
            // the tube's centre, 1.5 inwards. An offset of -1.0 leaves 0.5 to spare, and 0.7
            // outwards stays well away from the axis.
            for (const double offset : {0.0, 0.7, -1.0}) {
                SCOPED_TRACE(testing::Message() << "u " << u << " v " << v << " offset " << offset);
                const Point3 p = tilted.point_at(u, v) + offset * tilted.normal_at(u, v);
                const Point2 uv = tilted.param_at(p);
                EXPECT_NEAR(uv.x, u, 1e-12);
                EXPECT_NEAR(uv.y, v, 1e-12);
            }
        }
    }
}

TEST(Torus, InvertsAxisAndSeamPoints) {
    struct Row {
        const char* name;
        Point3 point;
        Point2 expected;
    };
    // Negative tube angles are brought into the domain by adding a full turn. In the last row the
    // angle is so small that the sum rounds to 2 pi itself, so the answer is the end of the domain
    // and not 0.
    const Row table[] = {
        // On the axis the meridian half-plane is that of u = 0, where the
        // point sits at distance -R from the axis.
        {"axis above the centre", {0.0, 0.0, 2.0}, {0.0, std::atan2(2.0, -5.0)}},
        {"axis below the centre", {0.0, 0.0, -2.0}, {0.0, std::atan2(-2.0, -5.0) + 2.0 * pi}},
        {"centre", {0.0, 0.0, 0.0}, {0.0, pi}},
        {"outer equator on the seam", {6.5, 0.0, 0.0}, {0.0, 0.0}},
        {"just below the outer equator", {6.5, 0.0, -1e-20}, {0.0, 2.0 * pi}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const Point2 uv = world.param_at(row.point);
        EXPECT_EQ(uv.x, row.expected.x);
        EXPECT_NEAR(uv.y, row.expected.y, 1e-15);
    }
}

TEST(Torus, ToNurbsOverTheWholeTorusIsNineByNine) {
    const auto whole = tilted.to_nurbs_over(0, 2 * pi, 0, 2 * pi);
    ASSERT_TRUE(whole.has_value());
    // A full turn takes four quadratic quarter arcs that share their ends: 4 * 2 + 1 = 9 control
    // points, and 9 + 2 + 1 = 12 knots.
    EXPECT_EQ(whole->control_points().nu(), 9u);
    EXPECT_EQ(whole->control_points().nv(), 9u);
    EXPECT_EQ(whole->knots_u(), whole->knots_v());
    EXPECT_EQ(whole->knots_u().size(), 12u);
}

TEST(Torus, ToNurbsOverTracesTheTorusOverTheWindow) {
    struct Row {
        const char* name;
        test::Window window;
    };
    // The last row runs v from -1 to 7, a span of 8 and so longer than one turn.
    const Row table[] = {
        {"whole torus", {0, 2 * pi, 0, 2 * pi}},
        {"inner half", {0.5, 2.5, pi / 2, 3 * pi / 2}},
        {"backwards in both", {2.5, 0.5, 4.0, -1.0}},
        {"more than a turn of the tube", {1, 2, -1, 7}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const test::Window& w = row.window;
        const auto converted = tilted.to_nurbs_over(w.u0, w.u1, w.v0, w.v1);
        ASSERT_TRUE(converted.has_value());
        test::expect_nurbs_form_over(tilted, *converted, w, 1e-13);
    }
}

TEST(Torus, ToNurbsOverRefusesEmptyArcs) {
    // The error carries the ends of the direction that is empty: u here, v in the next line.
    EXPECT_EQ(tilted.to_nurbs_over(1, 1, 0, 1).error(), (NurbsError::DegenerateInterval{1, 1}));
    EXPECT_EQ(tilted.to_nurbs_over(0, 1, 3, 3).error(), (NurbsError::DegenerateInterval{3, 3}));
}

}  // namespace
}  // namespace vorel::geometry::dim3
