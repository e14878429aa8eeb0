#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../trace_fixtures.h"
#include "geometry/dim3/intersections/surface_surface/tracer.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

using fixtures::pi;
using geometry::nurbs::NurbsError;

// The trace of `seed` over the NURBS forms; the test fails without one.
std::vector<TraceState> traced(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, const Point3& seed,
                               bool* closed = nullptr, const IntersectionOptions& options = {}) {
    const auto trace = trace_from_seed(a, b, fixtures::seed_at(a, b, seed), options);
    EXPECT_TRUE(trace.has_value());
    if (!trace) return {};
    if (closed != nullptr) *closed = trace->closed;
    return trace->points;
}

// z = 0 over [0, 1]^2 against x = 0.5: the straight segment x = 0.5, z = 0.
class FitBranchOnPlanes : public ::testing::Test {
protected:
    Surface floor = fixtures::plane_at_height(0);
    Surface wall = fixtures::plane_x_half();
    std::vector<TraceState> points = traced(fixtures::nurbs_of(fixtures::plane_at_height(0).to_nurbs_over(0, 1, 0, 1)),
                                            fixtures::nurbs_of(fixtures::plane_x_half().to_nurbs_over(-1, 2, -1, 1)),
                                            {0.5, 0.5, 0});
};

TEST_F(FitBranchOnPlanes, RecognisesAStraightBranch) {
    const auto branch = fit_branch(floor, wall, points, false, {});
    ASSERT_TRUE(branch.has_value());
    const Line* line = branch->curve.curve.get_if<Line>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(branch->curve.interval, (Interval{{0.0}, {1.0}}));
    EXPECT_NEAR(distance(line->point_at(0.0), {0.5, 0, 0}), 0.0, 1e-9);
    EXPECT_NEAR(distance(line->point_at(1.0), {0.5, 1, 0}), 0.0, 1e-9);
    EXPECT_TRUE(branch->accepted);
    EXPECT_FALSE(branch->closed);
    EXPECT_FALSE(branch->tangential);
    EXPECT_LE(branch->deviation, 1e-9);
    EXPECT_LE(branch->max_gap, 1e-9);
    ASSERT_EQ(branch->samples.size(), points.size());
    for (const BranchSample& sample : branch->samples) {
        // Parameters on the planes themselves: (x, y) and (y, z).
        EXPECT_NEAR(sample.uv_a.x, 0.5, 1e-9);
        EXPECT_NEAR(sample.uv_a.y, sample.point.y, 1e-9);
        EXPECT_NEAR(sample.uv_b.x, sample.point.y, 1e-9);
        EXPECT_FALSE(sample.tangent);
    }
    // Both pcurves run over their knot domains and follow the samples.
    EXPECT_LE(distance(branch->pcurve_a.point_at(0.0), branch->samples.front().uv_a), 1e-9);
    EXPECT_LE(distance(branch->pcurve_b.point_at(1.0), branch->samples.back().uv_b), 1e-9);
}

TEST_F(FitBranchOnPlanes, KeepsTheNurbsCurveWithoutRecognition) {
    IntersectionOptions options;
    options.recognize_analytic = false;
    const auto branch = fit_branch(floor, wall, points, false, options);
    ASSERT_TRUE(branch.has_value());
    EXPECT_TRUE(branch->curve.curve.is<nurbs::NurbsCurve>());
    EXPECT_EQ(branch->curve.interval, (Interval{{0.0}, {1.0}}));
    EXPECT_TRUE(branch->accepted);
}

TEST_F(FitBranchOnPlanes, OrientsTheBranchTheSameWayWhicheverWayItWasTraced) {
    std::vector<TraceState> backwards(points.rbegin(), points.rend());
    const auto forward = fit_branch(floor, wall, points, false, {});
    const auto reversed = fit_branch(floor, wall, backwards, false, {});
    ASSERT_TRUE(forward.has_value() && reversed.has_value());
    EXPECT_EQ(forward->samples, reversed->samples);
    EXPECT_EQ(forward->curve, reversed->curve);
    // The end with the smaller key (1e9 u_a first) comes first: here both
    // ends share u_a, and v_a = y decides.
    EXPECT_LT(forward->samples.front().point.y, forward->samples.back().point.y);
}

TEST(FitBranch, FallsBackToTheNurbsCurveWhenTheRecognisedOneStraysFromTheSurfaces) {
    // A straight trace lifted 1.5 tolerances off the floor: the points lie
    // on a line, but that line does not lie on the surfaces.
    const Surface floor = fixtures::plane_at_height(0);
    const Surface wall = fixtures::plane_x_half();
    const double lift = 1.5 * IntersectionOptions{}.simplification_tolerance;
    std::vector<TraceState> points;
    for (int i = 0; i <= 10; ++i) {
        const double y = 0.1 * i;
        points.push_back({0.5, y, y, 0, {0.5, y, lift}, 0});
    }
    const auto branch = fit_branch(floor, wall, points, false, {});
    ASSERT_TRUE(branch.has_value());
    EXPECT_TRUE(branch->curve.curve.is<nurbs::NurbsCurve>());
    EXPECT_NEAR(branch->deviation, lift, 1e-12);
    EXPECT_FALSE(branch->accepted);
}

// A short arc of a wide circle bows off its chord by less than the
// simplification tolerance but far more than the fit's: taken as a line it
// would move the boundaries of both faces by that much. The floor z = 0
// over a small patch against the cylinder of radius 100 about the z axis.
TEST(FitBranch, KeepsTheTightFitOfAnArcThatOnlyComesNearALine) {
    constexpr double radius = 100.0;
    const Cylinder cylinder{Frame::xyz(), radius};
    const Surface floor = fixtures::plane_at_height(0);
    for (const double half_width : {0.02, 0.05}) {
        SCOPED_TRACE(half_width);
        const double sagitta = half_width * half_width / (2.0 * radius);
        const IntersectionOptions options;
        ASSERT_GT(sagitta, options.fit_tolerance);
        ASSERT_LT(sagitta, options.simplification_tolerance);
        const auto points = traced(fixtures::nurbs_of(fixtures::plane_at_height(0).to_nurbs_over(-half_width,
                                                                                                 half_width, 99.0,
                                                                                                 101.0)),
                                   fixtures::nurbs_of(cylinder.to_nurbs_over(0, 2 * pi, -1, 1)), {0, radius, 0});
        ASSERT_GE(points.size(), 2u);
        const auto branch = fit_branch(floor, Surface{cylinder}, points, false, options);
        ASSERT_TRUE(branch.has_value());
        EXPECT_FALSE(branch->curve.curve.is<Line>());
        EXPECT_TRUE(branch->accepted);
        EXPECT_LE(branch->deviation, options.fit_tolerance);
        // The curve and the floor's pcurve stay on the circle throughout.
        for (int k = 0; k <= 64; ++k) {
            const double f = k / 64.0;
            const Point3 p = branch->curve.curve.point_at(branch->curve.interval.at(NormalizedParam{f}).value);
            EXPECT_NEAR(std::hypot(p.x, p.y), radius, 1e-9);
            EXPECT_NEAR(p.z, 0.0, 1e-9);
            const Point2 uv = branch->pcurve_a.point_at(f);
            EXPECT_NEAR(std::hypot(uv.x, uv.y), radius, 1e-9);
        }
    }
}

TEST(FitBranch, ClosedTraceAcrossACylinderSeamGainsOnePeriod) {
    const Cylinder cylinder{Frame::xyz(), 1.0};
    const Surface tube = cylinder;
    const Surface level = fixtures::plane_at_height(0.5);
    // Traced with the halved step range of a first refit: at the full range
    // the short step onto the seam and the closing step leave the sample
    // spacing uneven enough for the loop's Hermite tangents to miss by about
    // 6e-5 mm, more than the simplification tolerance.
    IntersectionOptions options;
    options.min_step /= 2;
    options.max_step /= 2;
    bool closed = false;
    const std::vector<TraceState> points = traced(fixtures::nurbs_of(cylinder.to_nurbs_over(0, 2 * pi, 0, 1)),
                                                  fixtures::nurbs_of(
                                                      fixtures::plane_at_height(0.5).to_nurbs_over(-2, 2, -2, 2)),
                                                  {-1, 0, 0.5}, &closed, options);
    ASSERT_TRUE(closed);
    const auto branch = fit_branch(tube, level, points, true, options);
    ASSERT_TRUE(branch.has_value());
    EXPECT_TRUE(branch->closed);
    EXPECT_TRUE(branch->accepted);
    // A loop that starts and ends at its seed has equal end keys and keeps
    // the direction in which it was traced (its points settled onto both
    // surfaces).
    ASSERT_EQ(branch->samples.size(), points.size());
    EXPECT_LE(distance(branch->samples[1].point, points[1].point), options.fit_tolerance);
    // The unwrapped u of the samples runs once round, and the pcurve ends
    // exactly one period after its start.
    const BranchSample& first = branch->samples.front();
    const BranchSample& last = branch->samples.back();
    EXPECT_NEAR(std::fabs(last.uv_a.x - first.uv_a.x), 2 * pi, 1e-9);
    const Point2 start = branch->pcurve_a.point_at(0.0);
    const Point2 end = branch->pcurve_a.point_at(1.0);
    EXPECT_NEAR(distance(start, first.uv_a), 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(end.x - start.x), 2 * pi, 1e-12);
    EXPECT_NEAR(end.y, start.y, 1e-12);
    for (std::size_t i = 1; i < branch->samples.size(); ++i) {
        EXPECT_LT(std::fabs(branch->samples[i].uv_a.x - branch->samples[i - 1].uv_a.x), pi);
    }
    // The loop is recognised as the exact circle of the section, and its
    // cylinder pcurve as the straight line of constant v.
    const Circle* circle = branch->curve.curve.get_if<Circle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->radius, 1.0, 1e-9);
    EXPECT_NEAR(distance(circle->plane.frame.origin, {0, 0, 0.5}), 0.0, 1e-9);
    EXPECT_TRUE(branch->pcurve_a.curve.is<dim2::Line2>());
}

TEST(FitBranch, RejectsTracesWithoutExtent) {
    const Surface floor = fixtures::plane_at_height(0);
    const Surface wall = fixtures::plane_x_half();
    const TraceState at{0.5, 0.5, 0.5, 0, {0.5, 0.5, 0}, 0};
    struct Row {
        const char* name;
        std::vector<TraceState> points;
        NurbsError error;
    };
    const Row rows[] = {
        {"Empty", {}, NurbsError::InsufficientInterpolationPoints{2, 0}},
        {"OnePoint", {at}, NurbsError::InsufficientInterpolationPoints{2, 1}},
        {"AllAtOnePoint", {at, at, at}, NurbsError::DegenerateInterpolationSamples{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto branch = fit_branch(floor, wall, row.points, false, {});
        ASSERT_FALSE(branch.has_value());
        EXPECT_EQ(branch.error(), row.error);
    }
}

TEST(FitBranch, GapsThatAreNotNumbersAreNeverAccepted) {
    const Surface floor = fixtures::plane_at_height(0);
    const Surface wall = fixtures::plane_x_half();
    std::vector<TraceState> points;
    for (const double y : {0.0, 0.25, 0.5, 0.75, 1.0}) points.push_back({0.5, y, y, 0, {0.5, y, 0}, 0});
    points[2].gap = std::nan("");
    const auto branch = fit_branch(floor, wall, points, false, {});
    ASSERT_TRUE(branch.has_value());
    EXPECT_FALSE(branch->accepted);
    EXPECT_EQ(branch->max_gap, std::numeric_limits<double>::infinity());
}

// A loop from a ball's pole back to it on a slanted plane through the
// pole (a spline form, as a lofted wall is): the circle of the section. The
// march's two arrivals at the pole stop 0.8e-9 mm short of it on either
// side, within the fit tolerance of both surfaces: the section's pcurve on
// the plane still starts and ends on the pole's own parameters, or the loop
// stays open by the 1.6e-9 between the arrivals on the plane.
TEST(FitBranch, LoopFromAPoleBackToItClosesOnTheOtherSurface) {
    const double tilt = 0.6;
    const Vector3 across{std::cos(tilt), 0.0, -std::sin(tilt)};
    const Vector3 along{0.0, 1.0, 0.0};
    const Point3 pole{0.0, 0.0, 1.0};
    // The plane's (u, v) are the lengths along `across` and `along` from
    // the pole.
    const auto slanted = Plane{Frame::from_xy(pole, across, along)}.to_nurbs_over(-2, 2, -2, 2);
    ASSERT_TRUE(slanted.has_value());
    const Surface plane{*slanted};
    const Sphere sphere = fixtures::unit_sphere();
    // The section's circle about c of radius sin(tilt) passes the pole at
    // angle pi.
    const Point3 centre{std::sin(tilt) * std::cos(tilt), 0.0, std::cos(tilt) * std::cos(tilt)};
    const double radius = std::sin(tilt);
    const auto on_circle = [&](double s) { return centre + radius * (std::cos(s) * across + std::sin(s) * along); };
    const double short_of_pole = 0.8e-9 / radius;
    std::vector<TraceState> points;
    constexpr int count = 200;
    for (int k = 0; k <= count; ++k) {
        const double s = pi + (2 * pi - 2 * short_of_pole) * k / count + short_of_pole;
        const Point3 p = on_circle(s);
        const Point2 on_plane = slanted->closest_parameter(p);
        const auto on_sphere = Surface{sphere}.param_at(p);
        ASSERT_TRUE(on_sphere.has_value());
        points.push_back({on_plane.x, on_plane.y, on_sphere->x, on_sphere->y, p, 0.0});
    }
    const auto branch = fit_branch(plane, Surface{sphere}, points, true, {});
    ASSERT_TRUE(branch.has_value());
    EXPECT_TRUE(branch->accepted);
    EXPECT_FALSE(branch->closed);
    for (const double end : {0.0, 1.0}) {
        SCOPED_TRACE(end);
        EXPECT_LE(distance(branch->pcurve_a.point_at(end), Point2{0.0, 0.0}), 1e-12);
        EXPECT_NEAR(branch->pcurve_b.point_at(end).y, pi / 2, 1e-12);
        EXPECT_LE(distance(branch->curve.curve.point_at(branch->curve.interval.at(NormalizedParam{end}).value), pole),
                  1e-12);
    }
}

TEST(UnwrapSurfaceParameters, KeepsWrappedParametersWithinHalfAPeriod) {
    const auto states = [](const std::vector<double>& us) {
        std::vector<TraceState> points;
        for (const double u : us) points.push_back({u, u, u, u, {}, 0});
        return points;
    };
    struct Row {
        const char* name;
        SurfacePeriodicity periodicity;
        std::vector<double> values;
        std::vector<double> u_after;
        std::vector<double> v_after;
    };
    const double p = 2 * pi;
    const Row rows[] = {
        {"None", SurfacePeriodicity::None{}, {6.0, 0.1}, {6.0, 0.1}, {6.0, 0.1}},
        {"UpAcrossTheSeam", SurfacePeriodicity::U{p}, {6.0, 0.1, 0.3}, {6.0, 0.1 + p, 0.3 + p}, {6.0, 0.1, 0.3}},
        {"DownAcrossTheSeam", SurfacePeriodicity::V{p}, {0.1, 6.0}, {0.1, 6.0}, {0.1, 6.0 - p}},
        {"BothDirections", SurfacePeriodicity::UV{p, 4.0}, {0.1, 6.0}, {0.1, 6.0 - p}, {0.1, 2.0}},
        {"FarOutlierIsBroughtBackAtOnce",
         SurfacePeriodicity::U{1.0},
         {0.25, 1e15 + 0.5},
         {0.25, 0.5},
         {0.25, 1e15 + 0.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TraceState> points = states(row.values);
        unwrap_surface_parameters(points, row.periodicity, 0, 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].u_a, row.u_after[i], 1e-12);
            EXPECT_NEAR(points[i].v_a, row.v_after[i], 1e-12);
            // The second surface's components are not touched.
            EXPECT_EQ(points[i].u_b, row.values[i]);
        }
    }
}

TEST(UnwrapSurfaceParameters, LeavesValuesWithoutAUsablePeriodAlone) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        double period;
        std::vector<double> values;
        std::vector<double> after;
        double within = 0.0;
    };
    const Row rows[] = {
        {"zero period", 0.0, {0.1, 6.0}, {0.1, 6.0}},
        {"NaN period", nan, {0.1, 6.0}, {0.1, 6.0}},
        {"infinite period", inf, {0.1, 6.0}, {0.1, 6.0}},
        {"negative period", -2 * pi, {0.1, 6.0}, {0.1, 6.0}},
        {"infinite value", 2 * pi, {0.1, inf, 6.0}, {0.1, inf, 6.0}},
        // (q - c) / period overflows: nothing to jump by.
        {"subnormal period", std::numeric_limits<double>::denorm_min(), {0.1, 6.0}, {0.1, 6.0}},
        // The quotient stays finite: a whole number of tiny periods is
        // jumped at once, and the settling steps end though none moves 6.
        {"tiny period", 1e-300, {0.1, 6.0}, {0.1, 0.1}, 1e-15},
        // One period back, exactly as a single step of the loop.
        {"one period", 2 * pi, {0.1, 0.3 + 2 * pi}, {0.1, (0.3 + 2 * pi) - 2 * pi}},
        // Exactly half a period away: the loop leaves it.
        {"half a period", 2.0, {0.5, 1.5}, {0.5, 1.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TraceState> points;
        for (const double u : row.values) points.push_back({u, 0, 0, 0, {}, 0});
        unwrap_surface_parameters(points, SurfacePeriodicity::U{row.period}, 0, 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (row.within > 0.0) {
                EXPECT_NEAR(points[i].u_a, row.after[i], row.within);
            } else {
                EXPECT_EQ(points[i].u_a, row.after[i]);
            }
        }
    }
}

TEST(UnwrapSurfaceParameters, EndsOnValuesBeyondThePrecisionOfThePeriod) {
    // Near 3e19 a period of 2pi is below one unit in the last place: the
    // jump by whole periods lands 4096 short, and adding single periods
    // would never arrive.
    std::vector<TraceState> points{{3e19, 0, 0, 0, {}, 0}, {0.1, 0, 0, 0, {}, 0}};
    unwrap_surface_parameters(points, SurfacePeriodicity::U{2 * pi}, 0, 1);
    EXPECT_NEAR(points[1].u_a, 3e19, 1e4);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
