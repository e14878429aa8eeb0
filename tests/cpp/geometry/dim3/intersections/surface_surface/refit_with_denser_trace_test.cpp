#include "geometry/dim3/intersections/surface_surface/refit_with_denser_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/trace_fixtures.h"
#include "geometry/dim3/intersections/surface_surface/tracer.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// The unit sphere cut by the plane x = -0.5: a circle of radius sqrt(0.75),
// about 5.44 mm around, traced on the NURBS forms of both surfaces.
class RefitWithDenserTrace : public ::testing::Test {
protected:
    const Surface sphere = fixtures::unit_sphere();
    const Surface plane = fixtures::plane_x_minus_half();
    const nurbs::NurbsSurface nurbs_sphere = fixtures::nurbs_sphere();
    const nurbs::NurbsSurface nurbs_plane = fixtures::nurbs_of(
        fixtures::plane_x_minus_half().to_nurbs_over(-2, 2, -2, 2));
    const TraceState seed = fixtures::seed_at(nurbs_sphere, nurbs_plane, {-0.5, 0, std::sqrt(0.75)});

    // The half of the unit cylinder about z where x >= 0, from z = -1 to 1,
    // extruded from a rational NURBS half circle.
    static RuledSurface extruded_wall() {
        const Circle circle{Plane{Frame{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1.0};
        auto half = circle.arc_nurbs(-fixtures::pi / 2, fixtures::pi / 2);
        return RuledSurface{Curve{std::move(*half)}, {0, 0, 2}};
    }

    // The ball of radius 0.3 about (0.9, 0, 0), which meets the wall in a
    // loop about the x axis, within |z| <= sqrt(0.08) of its poles' 0.3.
    static Sphere ball_on_wall() { return Sphere{Frame{{0.9, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.3}; }

    // A rejected branch standing in for a first fit.
    static SurfaceIntersectionBranch rejected(double deviation) {
        const dim2::TrimmedCurve2 pcurve{dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
        SurfaceIntersectionBranch branch{TrimmedCurve{Line{Axis{{0, 0, 0}, {1, 0, 0}}, 1.0}, {{0.0}, {1.0}}},
                                         {},
                                         pcurve,
                                         pcurve};
        branch.deviation = deviation;
        return branch;
    }

    static IntersectionOptions steps(double min_step, double max_step) {
        IntersectionOptions options;
        options.min_step = min_step;
        options.max_step = max_step;
        return options;
    }
};

TEST_F(RefitWithDenserTrace, StopsAtTheFirstAcceptedRefit) {
    // The plane z = 0.5 across the coaxial cylinder: the retraced loop is
    // recognised as its circle and accepted at the first pass.
    const Cylinder cylinder{Frame::xyz(), 1.0};
    const Surface level = fixtures::plane_at_height(0.5);
    const auto nurbs_tube = fixtures::nurbs_of(cylinder.to_nurbs_over(0, 2 * fixtures::pi, 0, 1));
    const auto nurbs_level = fixtures::nurbs_of(fixtures::plane_at_height(0.5).to_nurbs_over(-2, 2, -2, 2));
    const TraceState on_seam = fixtures::seed_at(nurbs_tube, nurbs_level, {-1, 0, 0.5});
    for (const double initial : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(initial);
        IntersectionOptions options = steps(0.2, 0.4);
        const auto refit = refit_with_denser_trace(Surface{cylinder}, level, nurbs_tube, nurbs_level, on_seam,
                                                   rejected(initial), options);
        ASSERT_TRUE(refit.has_value());
        EXPECT_TRUE(refit->accepted);
        EXPECT_TRUE(refit->closed);
        EXPECT_TRUE(refit->curve.curve.is<Circle>());
        EXPECT_LE(refit->deviation, options.simplification_tolerance);
        EXPECT_EQ(options.min_step, 0.1);
        EXPECT_EQ(options.max_step, 0.2);
    }
}

TEST_F(RefitWithDenserTrace, KeepsTheBestOfFourPassesWhenNoneIsAccepted) {
    // The wall extruded from a NURBS half circle (a profile whose second
    // derivative the fit does not follow) cut by a ball in a loop: its
    // pcurve on the wall stays an interpolation whose deviation falls with
    // every halving but stays above a strict tolerance.
    const RuledSurface wall = extruded_wall();
    const auto nurbs_wall = fixtures::nurbs_of(wall.to_nurbs());
    const auto nurbs_ball = fixtures::nurbs_of(
        ball_on_wall().to_nurbs_over(0, 2 * fixtures::pi, -fixtures::pi / 2, fixtures::pi / 2));
    const TraceState on_top = fixtures::seed_at(nurbs_wall, nurbs_ball, {1, 0, std::sqrt(0.08)});
    for (const double initial : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(initial);
        IntersectionOptions options = steps(0.4, 0.8);
        options.simplification_tolerance = 1e-8;
        const auto refit = refit_with_denser_trace(Surface{wall}, Surface{ball_on_wall()}, nurbs_wall, nurbs_ball,
                                                   on_top, rejected(initial), options);
        ASSERT_TRUE(refit.has_value());
        EXPECT_FALSE(refit->accepted);
        EXPECT_TRUE(refit->closed);
        EXPECT_GT(refit->deviation, options.simplification_tolerance);
        EXPECT_LT(refit->deviation, 1e-3);
        EXPECT_EQ(options.min_step, 0.025);
        EXPECT_EQ(options.max_step, 0.05);
    }
}

TEST_F(RefitWithDenserTrace, KeepsTheBranchWhenTheRefitIsNoBetter) {
    // No fit beats a deviation of 0: the first pass ends the refit.
    IntersectionOptions options = steps(0.1, 0.2);
    const SurfaceIntersectionBranch exact = rejected(0.0);
    const auto refit = refit_with_denser_trace(sphere, plane, nurbs_sphere, nurbs_plane, seed, exact, options);
    ASSERT_TRUE(refit.has_value());
    EXPECT_EQ(*refit, exact);
    EXPECT_EQ(options.max_step, 0.1);
}

TEST_F(RefitWithDenserTrace, KeepsTheBranchWhenTheRetraceIsTooLong) {
    // Fixed steps of 0.009 mm around 5.44 mm give about 600 points.
    IntersectionOptions options = steps(0.018, 0.018);
    const SurfaceIntersectionBranch first = rejected(1.0);
    const auto refit = refit_with_denser_trace(sphere, plane, nurbs_sphere, nurbs_plane, seed, first, options);
    ASSERT_TRUE(refit.has_value());
    EXPECT_EQ(*refit, first);
    EXPECT_EQ(options.max_step, 0.009);
}

TEST_F(RefitWithDenserTrace, KeepsTheBranchWithoutAMarchingDirection) {
    // The plane z = 1 touches the sphere at its pole: the normals are parallel.
    const Surface top = fixtures::plane_at_height(1.0);
    const auto nurbs_top = fixtures::nurbs_of(fixtures::plane_at_height(1.0).to_nurbs_over(-2, 2, -2, 2));
    const TraceState pole = fixtures::seed_at(nurbs_sphere, nurbs_top, {0, 0, 1});
    IntersectionOptions options;
    const SurfaceIntersectionBranch first = rejected(1.0);
    const auto refit = refit_with_denser_trace(sphere, top, nurbs_sphere, nurbs_top, pole, first, options);
    ASSERT_TRUE(refit.has_value());
    EXPECT_EQ(*refit, first);
}

TEST_F(RefitWithDenserTrace, KeepsTheBranchWhenTheRetraceHoldsOnePoint) {
    // The wall x + y = 0 meets the floor [0, 1]^2 at its corner alone: both
    // marches end on the boundary at once, and the retrace is the seed.
    const Surface floor = fixtures::plane_at_height(0.0);
    const auto nurbs_floor = fixtures::nurbs_of(fixtures::plane_at_height(0.0).to_nurbs_over(0, 1, 0, 1));
    const double r = std::sqrt(0.5);
    const Plane wall_plane{Frame{{0, 0, 0}, {r, -r, 0}, {0, 0, 1}, {-r, -r, 0}}};
    const Surface wall = wall_plane;
    const auto nurbs_wall = fixtures::nurbs_of(wall_plane.to_nurbs_over(-2, 2, -2, 2));
    const TraceState corner = fixtures::seed_at(nurbs_floor, nurbs_wall, {0, 0, 0});
    const auto retrace = trace_from_seed(nurbs_floor, nurbs_wall, corner, {});
    ASSERT_TRUE(retrace.has_value());
    ASSERT_EQ(retrace->points.size(), 1u);

    IntersectionOptions options;
    const SurfaceIntersectionBranch first = rejected(1.0);
    const auto refit = refit_with_denser_trace(floor, wall, nurbs_floor, nurbs_wall, corner, first, options);
    ASSERT_TRUE(refit.has_value());
    EXPECT_EQ(*refit, first);
    EXPECT_EQ(options.max_step, IntersectionOptions{}.max_step / 2.0);
}

TEST_F(RefitWithDenserTrace, RejectsInvalidOptionsBeforeTracing) {
    IntersectionOptions options = steps(0.2, 0.1);
    const auto refit = refit_with_denser_trace(sphere, plane, nurbs_sphere, nurbs_plane, seed, rejected(1.0), options);
    ASSERT_FALSE(refit.has_value());
    EXPECT_EQ(refit.error(), IntersectionError{IntersectionError::InvalidOptions{}});
    EXPECT_EQ(options.max_step, 0.1);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
