#include "geometry/dim3/intersections/surface_surface/tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/dim3/intersections/surface_surface/parameter_tangent.h"
#include "trace_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using fixtures::pi;

// Every point lies on both surfaces within `tolerance`.
void expect_on_both(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, const std::vector<TraceState>& points,
                    double tolerance) {
    for (const TraceState& p : points) {
        EXPECT_LE(p.gap, tolerance);
        EXPECT_LE(distance(a.point_at(p.u_a, p.v_a), p.point), tolerance);
        EXPECT_LE(distance(b.point_at(p.u_b, p.v_b), p.point), tolerance);
    }
}

// The unit sphere cut by x = -0.5: a circle of radius sqrt(0.75) about
// (-0.5, 0, 0) that stays away from every domain edge of both surfaces.
class TracerOnSphere : public ::testing::Test {
protected:
    nurbs::NurbsSurface sphere = fixtures::nurbs_sphere();
    nurbs::NurbsSurface plane = fixtures::nurbs_of(fixtures::plane_x_minus_half().to_nurbs_over(-2, 2, -2, 2));
    TraceState seed = fixtures::seed_at(sphere, plane, {-0.5, 0, std::sqrt(0.75)});
};

TEST_F(TracerOnSphere, ClosesAnInteriorCircleInOneDirection) {
    const auto trace = trace_from_seed(sphere, plane, seed, {});
    ASSERT_TRUE(trace.has_value());
    EXPECT_TRUE(trace->closed);
    EXPECT_TRUE(trace->incomplete.empty());
    ASSERT_GE(trace->points.size(), 9U);
    EXPECT_EQ(trace->points.front(), seed);
    EXPECT_LE(distance(trace->points.back().point, seed.point), 1e-9);
    expect_on_both(sphere, plane, trace->points, 1e-9);
    for (const TraceState& p : trace->points) {
        EXPECT_NEAR(distance(p.point, {-0.5, 0, 0}), std::sqrt(0.75), 1e-9);
    }
    // The loop is walked once: the angles about the circle's centre cover a
    // full turn without coming back early.
    double turned = 0.0;
    for (std::size_t i = 1; i < trace->points.size(); ++i) {
        const Point3& p = trace->points[i - 1].point;
        const Point3& q = trace->points[i].point;
        turned += std::remainder(std::atan2(q.z, q.y) - std::atan2(p.z, p.y), 2 * pi);
    }
    EXPECT_NEAR(std::fabs(turned), 2 * pi, 1e-6);
}

TEST(TracerOnSeams, ALoopSeededOnBothSeamsIsWalkedOnce) {
    // The cylinder of radius 0.3 about the line x = 0.2, y = 0 meets the unit
    // sphere in a loop round its pole, which passes (0.5, 0, sqrt(0.75)) on
    // the seam of both surfaces. The march wraps the sphere's u before the
    // cylinder's there; the return must still be seen as the seed.
    const auto sphere = fixtures::nurbs_sphere();
    const Cylinder cylinder{Frame{{0.2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.3};
    const auto tube = fixtures::nurbs_of(cylinder.to_nurbs_over(0, 2 * pi, 0, 2));
    const TraceState seed = fixtures::seed_at(sphere, tube, {0.5, 0, std::sqrt(0.75)});
    ASSERT_LE(seed.gap, 1e-9);
    const auto trace = trace_from_seed(sphere, tube, seed, {});
    ASSERT_TRUE(trace.has_value());
    EXPECT_TRUE(trace->closed);
    EXPECT_TRUE(trace->incomplete.empty());
    expect_on_both(sphere, tube, trace->points, 1e-9);
    // Once round the cylinder's axis, not twice.
    double turned = 0.0;
    for (std::size_t i = 1; i < trace->points.size(); ++i) {
        const Point3& p = trace->points[i - 1].point;
        const Point3& q = trace->points[i].point;
        turned += std::remainder(std::atan2(q.y, q.x - 0.2) - std::atan2(p.y, p.x - 0.2), 2 * pi);
    }
    EXPECT_NEAR(std::fabs(turned), 2 * pi, 1e-6);
}

// The plane z = 1 over x in [-1, edge], y in [-1, 1] against the cylinder of
// radius 0.3 about the z axis: the section is the circle of radius 0.3,
// whose point (0.3, 0, 1) on the cylinder's seam is the seed. An edge at
// x = 0.3, or a rounding either side of it, touches the circle there: the
// march comes back to that edge in steps that end about half way to it and
// stops on it short of the seed.
struct CircleTouchingAnEdge {
    const char* name;
    double edge;
};

class TracerOnACircleTouchingAnEdge : public ::testing::TestWithParam<CircleTouchingAnEdge> {};

TEST_P(TracerOnACircleTouchingAnEdge, ClosesTheLoopOnce) {
    const auto& row = GetParam();
    const Cylinder cylinder{Frame::xyz(), 0.3};
    const auto tube = fixtures::nurbs_of(cylinder.to_nurbs_over(0, 2 * pi, 0, 2));
    const auto plane = fixtures::nurbs_of(fixtures::plane_at_height(1.0).to_nurbs_over(-1, row.edge, -1, 1));
    const TraceState seed = fixtures::seed_at(tube, plane, {0.3, 0, 1});
    ASSERT_LE(seed.gap, 1e-9);
    const auto trace = trace_from_seed(tube, plane, seed, {});
    ASSERT_TRUE(trace.has_value());
    EXPECT_TRUE(trace->closed);
    EXPECT_TRUE(trace->incomplete.empty());
    expect_on_both(tube, plane, trace->points, 1e-9);
    for (const TraceState& p : trace->points) {
        EXPECT_NEAR(std::hypot(p.point.x, p.point.y), 0.3, 1e-9);
    }
    // Once round the axis, not twice.
    double turned = 0.0;
    for (std::size_t i = 1; i < trace->points.size(); ++i) {
        const Point3& p = trace->points[i - 1].point;
        const Point3& q = trace->points[i].point;
        turned += std::remainder(std::atan2(q.y, q.x) - std::atan2(p.y, p.x), 2 * pi);
    }
    EXPECT_NEAR(std::fabs(turned), 2 * pi, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Tracer, TracerOnACircleTouchingAnEdge,
                         ::testing::Values(CircleTouchingAnEdge{"EdgeThroughTheSeed", 0.3},
                                           CircleTouchingAnEdge{"EdgeARoundingPastTheSeed", 0.3 + 1e-12},
                                           CircleTouchingAnEdge{"EdgeARoundingShortOfTheSeed", 0.3 - 1e-12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tracer, KeepsOpenACircleLeavingAnEdgeByAMicrometre) {
    // The edge x = 0.3 - 1e-6 cuts the circle of radius 0.3 in two points
    // 1.5e-3 apart: marched from one round to the other, the trace ends on
    // the edge there and stays open, short of the arc beyond the edge.
    const double edge = 0.3 - 1e-6;
    const double y = std::sqrt(0.09 - edge * edge);
    const Cylinder cylinder{Frame::xyz(), 0.3};
    const auto tube = fixtures::nurbs_of(cylinder.to_nurbs_over(0, 2 * pi, 0, 2));
    const auto plane = fixtures::nurbs_of(fixtures::plane_at_height(1.0).to_nurbs_over(-1, edge, -1, 1));
    const TraceState seed = fixtures::seed_at(tube, plane, {edge, y, 1});
    ASSERT_LE(seed.gap, 1e-9);
    const auto trace = trace_from_seed(tube, plane, seed, {});
    ASSERT_TRUE(trace.has_value());
    EXPECT_FALSE(trace->closed);
    EXPECT_TRUE(trace->incomplete.empty());
    expect_on_both(tube, plane, trace->points, 1e-9);
    for (const TraceState* end : {&trace->points.front(), &trace->points.back()}) {
        EXPECT_NEAR(end->point.x, edge, 1e-9);
    }
    double turned = 0.0;
    for (std::size_t i = 1; i < trace->points.size(); ++i) {
        const Point3& p = trace->points[i - 1].point;
        const Point3& q = trace->points[i].point;
        turned += std::remainder(std::atan2(q.y, q.x) - std::atan2(p.y, p.x), 2 * pi);
    }
    EXPECT_NEAR(std::fabs(turned), 2 * pi - 2 * std::atan2(y, edge), 1e-6);
}

TEST_F(TracerOnSphere, BudgetOfOnePointEndsBothDirectionsIncomplete) {
    IntersectionOptions options;
    options.max_trace_points = 1;
    const auto trace = trace_from_seed(sphere, plane, seed, options);
    ASSERT_TRUE(trace.has_value());
    EXPECT_FALSE(trace->closed);
    EXPECT_EQ(trace->points.size(), 3U);
    EXPECT_EQ(trace->points[1], seed);
    ASSERT_EQ(trace->incomplete.size(), 1U);
    EXPECT_EQ(trace->incomplete[0], IntersectionIncompleteReason::TraceIncomplete);
}

TEST_F(TracerOnSphere, WithoutNewtonIterationsAcceptsOnlyPredictionsOnTheCurve) {
    IntersectionOptions options;
    options.max_newton_iterations = 0;
    options.max_trace_points = 5;
    const auto tangent = parameter_tangent(sphere, plane, seed, options.step_tolerance, options.angular_tolerance);
    ASSERT_TRUE(tangent.has_value());
    const DirectionTrace trace = trace_direction(sphere, plane, seed, *tangent, options);
    // The chord of the nominal step misses the circle; only steps short
    // enough for the prediction to stay within fit_tolerance are taken.
    EXPECT_EQ(trace.end, TraceEnd::Budget);
    EXPECT_EQ(trace.points.size(), 6U);
    expect_on_both(sphere, plane, trace.points, 1e-9);
    EXPECT_LT(distance(trace.points[1].point, seed.point), 1e-4);
}

TEST_F(TracerOnSphere, NotANumberInTheStepRangeEndsTheMarch) {
    IntersectionOptions options;
    options.min_step = std::numeric_limits<double>::quiet_NaN();
    const auto tangent = parameter_tangent(sphere, plane, seed, options.step_tolerance, options.angular_tolerance);
    ASSERT_TRUE(tangent.has_value());
    const DirectionTrace trace = trace_direction(sphere, plane, seed, *tangent, options);
    EXPECT_EQ(trace.end, TraceEnd::Stalled);
}

TEST(Tracer, WrapsAcrossTheSeamOfAClosedSurface) {
    // z = 0.5 cuts the sphere along a parallel that crosses its u seam.
    const auto sphere = fixtures::nurbs_sphere();
    const auto plane = fixtures::nurbs_of(fixtures::plane_at_height(0.5).to_nurbs_over(-2, 2, -2, 2));
    const TraceState seed = fixtures::seed_at(sphere, plane, {-std::sqrt(0.75), 0, 0.5});
    const auto trace = trace_from_seed(sphere, plane, seed, {});
    ASSERT_TRUE(trace.has_value());
    EXPECT_TRUE(trace->closed);
    EXPECT_TRUE(trace->incomplete.empty());
    expect_on_both(sphere, plane, trace->points, 1e-9);
    std::size_t jumps = 0;
    for (std::size_t i = 1; i < trace->points.size(); ++i) {
        const double du = trace->points[i].u_a - trace->points[i - 1].u_a;
        if (std::fabs(du) > pi) {
            ++jumps;
            EXPECT_NEAR(std::fabs(du), 2 * pi, 0.1);
        }
    }
    EXPECT_EQ(jumps, 1U);
}

TEST(Tracer, WrapsFromJustShortOfASeamWhereTheSurfaceIsSlow) {
    // Near the sphere's pole a parallel is short, so a point 2e-9 short of
    // the u seam lies closer to it than the linear tolerance: the step onto
    // the seam moves too little to count as progress, and the march must
    // still land there and wrap instead of ending as at a boundary.
    const auto sphere = fixtures::nurbs_sphere();
    const double v = sphere.domain_v().first + 0.97 * (sphere.domain_v().second - sphere.domain_v().first);
    const double u_end = sphere.domain_u().second;
    const Point3 start = sphere.point_at(u_end - 2e-9, v);
    ASSERT_LT(distance(start, sphere.point_at(u_end, v)), 0.5e-9);
    const double radius = std::hypot(start.x, start.y);
    ASSERT_LT(radius, 0.2);
    const auto plane = fixtures::nurbs_of(fixtures::plane_at_height(start.z).to_nurbs_over(-2, 2, -2, 2));
    const Point2 on_plane = plane.closest_parameter(start);
    const TraceState seed{u_end - 2e-9, v, on_plane.x, on_plane.y, start, 0.0};
    const IntersectionOptions options;
    auto tangent = parameter_tangent(sphere, plane, seed, options.step_tolerance, options.angular_tolerance);
    ASSERT_TRUE(tangent.has_value());
    if ((*tangent)[0] < 0) {
        for (double& component : *tangent) component = -component;
    }

    const DirectionTrace trace = trace_direction(sphere, plane, seed, *tangent, options);
    EXPECT_EQ(trace.end, TraceEnd::Closed);
    ASSERT_GE(trace.points.size(), 9U);
    expect_on_both(sphere, plane, trace.points, 1e-9);
    // Once round the parallel: the angles about the axis cover a full turn.
    double turned = 0.0;
    for (std::size_t i = 1; i < trace.points.size(); ++i) {
        const Point3& p = trace.points[i - 1].point;
        const Point3& q = trace.points[i].point;
        EXPECT_NEAR(std::hypot(q.x, q.y), radius, 1e-9);
        turned += std::remainder(std::atan2(q.y, q.x) - std::atan2(p.y, p.x), 2 * pi);
    }
    EXPECT_NEAR(std::fabs(turned), 2 * pi, 1e-6);
}

// z = 0 over [0, 1]^2 against x = 0.5: the segment x = 0.5, z = 0, y in
// [0, 1], bounded by the first surface's domain.
class TracerOnPlanes : public ::testing::Test {
protected:
    nurbs::NurbsSurface floor = fixtures::nurbs_of(fixtures::plane_at_height(0).to_nurbs_over(0, 1, 0, 1));
    nurbs::NurbsSurface wall = fixtures::nurbs_of(fixtures::plane_x_half().to_nurbs_over(-1, 2, -1, 1));
};

TEST_F(TracerOnPlanes, LandsOnBothDomainEnds) {
    const TraceState seed = fixtures::seed_at(floor, wall, {0.5, 0.5, 0});
    const auto trace = trace_from_seed(floor, wall, seed, {});
    ASSERT_TRUE(trace.has_value());
    EXPECT_FALSE(trace->closed);
    EXPECT_TRUE(trace->incomplete.empty());
    ASSERT_GE(trace->points.size(), 3U);
    expect_on_both(floor, wall, trace->points, 1e-9);
    // Traced along +y (N_a x N_b), so the backward end comes first.
    EXPECT_NEAR(trace->points.front().point.y, 0.0, 1e-9);
    EXPECT_NEAR(trace->points.back().point.y, 1.0, 1e-9);
    for (std::size_t i = 1; i < trace->points.size(); ++i) {
        EXPECT_GT(trace->points[i].point.y, trace->points[i - 1].point.y);
        EXPECT_LE(distance(trace->points[i].point, trace->points[i - 1].point), 0.02 * std::sqrt(2.0) + 1e-12);
    }
}

TEST_F(TracerOnPlanes, SeedOnTheBoundaryHeadingOutEndsAtOnce) {
    const TraceState seed = fixtures::seed_at(floor, wall, {0.5, 0, 0});
    const auto tangent = parameter_tangent(floor, wall, seed, 1e-10, 1e-8);
    ASSERT_TRUE(tangent.has_value());
    ASSERT_GT((*tangent)[1], 0.0);
    const ParameterVector outwards{-(*tangent)[0], -(*tangent)[1], -(*tangent)[2], -(*tangent)[3]};
    const DirectionTrace out = trace_direction(floor, wall, seed, outwards, {});
    EXPECT_EQ(out.end, TraceEnd::Boundary);
    ASSERT_EQ(out.points.size(), 1U);
    EXPECT_EQ(out.points[0], seed);
    const DirectionTrace in = trace_direction(floor, wall, seed, *tangent, {});
    EXPECT_EQ(in.end, TraceEnd::Boundary);
    EXPECT_NEAR(in.points.back().point.y, 1.0, 1e-9);
}

TEST_F(TracerOnPlanes, SeedOnTheBoundaryStartsTheJoinedTrace) {
    // The backward march holds only the seed, which the join keeps once.
    const TraceState seed = fixtures::seed_at(floor, wall, {0.5, 0, 0});
    const auto trace = trace_from_seed(floor, wall, seed, {});
    ASSERT_TRUE(trace.has_value());
    EXPECT_FALSE(trace->closed);
    EXPECT_TRUE(trace->incomplete.empty());
    ASSERT_GE(trace->points.size(), 2U);
    EXPECT_EQ(trace->points.front(), seed);
    EXPECT_NE(trace->points[1], seed);
    EXPECT_NEAR(trace->points.back().point.y, 1.0, 1e-9);
}

TEST_F(TracerOnPlanes, EndsOnABoundAreSettledOntoTheSectionsCrossingOfIt) {
    // A seed on the floor's bound y = 0, 1e-7 along it off the section (a
    // boundary seed found to within its search's tolerance): the trace
    // starts at the crossing of that row with the wall instead, so that it
    // ends where the floor's boundary edge meets the wall; the far end, a
    // landing, lies on the row y = 1 as exactly.
    const Point3 off{0.5 + 1e-7, 0, 0};
    const Point2 on_wall = wall.closest_parameter(off);
    const Point3 foot = wall.point_at(on_wall.x, on_wall.y);
    const double v_start = floor.domain_v().first;
    const TraceState seed{off.x, v_start, on_wall.x, on_wall.y, midpoint(off, foot), distance(off, foot)};
    ASSERT_GT(seed.gap, 0.9e-7);
    const auto trace = trace_from_seed(floor, wall, seed, {});
    ASSERT_TRUE(trace.has_value());
    EXPECT_FALSE(trace->closed);
    ASSERT_GE(trace->points.size(), 3U);
    const TraceState& start = trace->points.front();
    const TraceState& end = trace->points.back();
    EXPECT_EQ(start.v_a, v_start);
    EXPECT_EQ(end.v_a, floor.domain_v().second);
    for (const TraceState* state : {&start, &end}) {
        EXPECT_LE(state->gap, 1e-15);
        EXPECT_NEAR(state->point.x, 0.5, 1e-15);
        EXPECT_NEAR(state->point.z, 0.0, 1e-15);
    }
    EXPECT_NEAR(start.point.y, 0.0, 1e-15);
    EXPECT_NEAR(end.point.y, 1.0, 1e-15);
}

TEST_F(TracerOnPlanes, ZeroBudgetEndsBeforeTheFirstStep) {
    IntersectionOptions options;
    options.max_trace_points = 0;
    const TraceState seed = fixtures::seed_at(floor, wall, {0.5, 0.5, 0});
    const DirectionTrace trace = trace_direction(floor, wall, seed, {0, 1, 0, 0}, options);
    EXPECT_EQ(trace.end, TraceEnd::Budget);
    EXPECT_EQ(trace.points.size(), 1U);
}

TEST(Tracer, HasNoTraceAtATangentialSeed) {
    const auto plane = fixtures::nurbs_of(fixtures::plane_at_height(0).to_nurbs_over(-2, 2, -2, 2));
    const Cylinder resting{Frame{{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, 1.0};
    const auto cylinder = fixtures::nurbs_of(resting.to_nurbs_over(0, 2 * pi, -1, 1));
    const TraceState seed = fixtures::seed_at(plane, cylinder, {0.25, 0, 0});
    EXPECT_FALSE(trace_from_seed(plane, cylinder, seed, {}).has_value());
}

// Two cylinders of radius 1 about z and about x: they meet in the ellipses
// z = x and z = -x, which cross where the cylinders touch, at (0, +-1, 0).
class TracerOnCrossingCylinders : public ::testing::Test {
protected:
    nurbs::NurbsSurface about_z = fixtures::nurbs_of(Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(0, 2 * pi, -2, 2));
    nurbs::NurbsSurface about_x = fixtures::nurbs_of(
        Cylinder{Frame{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 1.0}.to_nurbs_over(0, 2 * pi, -2, 2));

    // The point of the ellipse z = x at angle theta about z.
    TraceState seed_on_ellipse(double theta) const {
        return fixtures::seed_at(about_z, about_x, {std::cos(theta), std::sin(theta), std::cos(theta)});
    }
};

TEST_F(TracerOnCrossingCylinders, MinimumStepTooLargeToFollowTheCurveStalls) {
    IntersectionOptions options;
    options.min_step = 1.0;
    options.max_step = 1.0;
    const TraceState seed = seed_on_ellipse(1.0);
    const auto tangent = parameter_tangent(about_z, about_x, seed, options.step_tolerance, options.angular_tolerance);
    ASSERT_TRUE(tangent.has_value());
    const DirectionTrace direction = trace_direction(about_z, about_x, seed, *tangent, options);
    EXPECT_EQ(direction.end, TraceEnd::Stalled);
    expect_on_both(about_z, about_x, direction.points, 1e-9);

    const auto trace = trace_from_seed(about_z, about_x, seed, options);
    ASSERT_TRUE(trace.has_value());
    EXPECT_EQ(trace->incomplete.debug(), "[TraceStalled]");
    expect_on_both(about_z, about_x, trace->points, 1e-9);
}

TEST_F(TracerOnCrossingCylinders, ReasonsComeBackwardEndFirst) {
    // Seeded 0.1 short of the touching point (0, 1, 0): the backward march
    // runs into it and stalls where the normals turn parallel, the forward
    // one spends its budget on the long way round.
    IntersectionOptions options;
    options.max_trace_points = 20;
    const TraceState seed = seed_on_ellipse(pi / 2 - 0.1);
    const auto trace = trace_from_seed(about_z, about_x, seed, options);
    ASSERT_TRUE(trace.has_value());
    EXPECT_EQ(trace->incomplete.debug(), "[TraceStalled, TraceIncomplete]");
    EXPECT_LE(distance(trace->points.front().point, {0, 1, 0}), 1e-6);
    expect_on_both(about_z, about_x, trace->points, 1e-9);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
