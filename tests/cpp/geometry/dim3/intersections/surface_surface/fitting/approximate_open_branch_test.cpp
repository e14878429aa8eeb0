#include "geometry/dim3/intersections/surface_surface/fitting/approximate_open_branch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "../trace_fixtures.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/fitting/validate_fit.h"
#include "geometry/dim3/intersections/surface_surface/tracer.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

std::size_t multiplicity_of(const nurbs::KnotVector& knots, double value) {
    return static_cast<std::size_t>(std::ranges::count(knots.values(), value));
}

std::vector<double> even_parameters(std::size_t n) {
    std::vector<double> parameters;
    for (std::size_t i = 0; i < n; ++i) parameters.push_back(static_cast<double>(i) / static_cast<double>(n - 1));
    return parameters;
}

TEST(MergeBreaks, DropsEndsMergesNeighboursAndKeepsWithinThePointCount) {
    const std::vector<double> parameters = even_parameters(101);  // gaps of 0.01
    const std::vector<FitBreak> crossings{{0.505, 3}, {0.005, 3}, {0.3, 1}, {0.5, 2}, {0.995, 1}, {0.62, 1}};
    // 0.005 and 0.995 lie within one gap of an end; 0.505 merges into 0.5
    // with the larger multiplicity; 0.62 is more than a gap past 0.5.
    EXPECT_EQ(merge_breaks(crossings, parameters, 3, 101), (std::vector<FitBreak>{{0.3, 1}, {0.5, 3}, {0.62, 1}}));
    // Eight points leave room for multiplicities of 4 beside degree + 1.
    EXPECT_EQ(merge_breaks(crossings, parameters, 3, 8), (std::vector<FitBreak>{{0.3, 1}, {0.5, 3}}));
    EXPECT_TRUE(merge_breaks(crossings, parameters, 3, 4).empty());
}

TEST(MergeBreaks, KeepsDegreePlusOneParametersInsideEverySpan) {
    struct Row {
        const char* name;
        std::vector<double> parameters;
        std::vector<FitBreak> crossings;
        std::vector<FitBreak> kept;
    };
    const Row rows[] = {
        // Gaps of 0.1: (0, 0.3) holds 0.1 and 0.2 only, (0.5, 0.62) only 0.6.
        {"sparse", even_parameters(11), {{0.3, 1}, {0.5, 3}, {0.62, 1}}, {{0.5, 3}}},
        // Gaps of 0.05: (0.85, 1) holds 0.9 and 0.95, so the last break goes
        // and (0.5, 1) holds nine.
        {"short last span", even_parameters(21), {{0.5, 3}, {0.85, 3}}, {{0.5, 3}}},
        // A knot line at every other gap: one in three is kept, and the last
        // kept one goes again for the short span up to 1.
        {"dense lines",
         even_parameters(21),
         {{0.1, 3}, {0.2, 3}, {0.3, 3}, {0.4, 3}, {0.5, 3}, {0.6, 3}, {0.7, 3}, {0.8, 3}, {0.9, 3}},
         {{0.3, 3}, {0.6, 3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(merge_breaks(row.crossings, row.parameters, 3, row.parameters.size()), row.kept);
    }
}

TEST(OpenFitKnots, SpreadsFreeKnotsBetweenTheBreaks) {
    const auto plain = open_fit_knots({}, 8, 3);
    EXPECT_EQ(std::vector<double>(plain.begin(), plain.end()),
              (std::vector<double>{0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1}));
    const std::vector<FitBreak> breaks{{0.5, 3}};
    const auto broken = open_fit_knots(breaks, 8, 3);
    EXPECT_EQ(std::vector<double>(broken.begin(), broken.end()),
              (std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
    // Breaks alone may need more control points than asked for.
    EXPECT_EQ(open_fit_knots(breaks, 2, 3).size(), 3U + 4U + 4U);
}

TEST(AveragedFitKnots, PlacesKnotsAmongTheParametersAndKeepsTheBreaks) {
    // Twenty parameters crowded into (0.4, 0.5), five spread over the rest.
    std::vector<double> parameters{0.0, 0.1, 0.2, 0.3};
    for (int i = 0; i < 20; ++i) parameters.push_back(0.4 + 0.005 * i);
    for (const double t : {0.7, 0.9, 1.0}) parameters.push_back(t);
    struct Row {
        const char* name;
        std::vector<FitBreak> breaks;
        std::size_t control_count;
    };
    const Row rows[] = {
        {"no breaks", {}, 12},
        {"a break in the crowd", {{0.45, 2}}, 14},
        {"more controls than fit", {}, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto knots = averaged_fit_knots(row.breaks, row.control_count, 3, parameters);
        const std::vector<double> values(knots.begin(), knots.end());
        ASSERT_TRUE(std::ranges::is_sorted(values));
        EXPECT_LE(values.size(), row.control_count + 4);
        for (const FitBreak& b : row.breaks) EXPECT_EQ(multiplicity_of(knots, b.value), b.continuity);
        // Every span between distinct knots holds a parameter inside or at
        // its start, so no basis function is left without data.
        std::size_t crowded = 0;
        for (std::size_t k = 1; k < values.size(); ++k) {
            if (values[k] == values[k - 1]) continue;
            EXPECT_TRUE(std::ranges::any_of(parameters, [&](double t) { return values[k - 1] <= t && t < values[k]; }))
                << values[k - 1] << " " << values[k];
            if (values[k] > 0.4 && values[k] < 0.5) ++crowded;
        }
        // Most free knots follow the crowd.
        EXPECT_GT(2 * crowded, values.size() - 8 - 2 * row.breaks.size());
    }
}

TEST(AveragedFitKnots, LeavesNoSpanTooNarrowForABezierPiece) {
    // A trace point settled on a surface's knot line lies a rounding off the
    // break interpolated there between its neighbours' parameters.
    const double on_line = 0.5;
    struct Row {
        const char* name;
        double break_at;
        std::size_t control_count;
    };
    const Row rows[] = {
        {"break a rounding short of the trace point", on_line - 1e-12, 256},
        {"break just within the tolerance short of it", on_line - 9e-10, 256},
        {"break a rounding short of it, fewer controls", on_line - 1e-12, 64},
    };
    const std::vector<double> parameters = even_parameters(41);
    ASSERT_EQ(parameters[20], on_line);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<FitBreak> breaks{{row.break_at, 3}};
        const auto knots = averaged_fit_knots(breaks, row.control_count, 3, parameters);
        const std::vector<double> values(knots.begin(), knots.end());
        EXPECT_EQ(multiplicity_of(knots, row.break_at), 3U);
        for (std::size_t k = 1; k < values.size(); ++k) {
            if (values[k] == values[k - 1]) continue;
            EXPECT_GT(values[k] - values[k - 1], tolerance::parameter) << values[k - 1] << " " << values[k];
        }
        // The curve on these knots splits into Bezier pieces, as the
        // searches for its crossings need.
        const std::vector<Point2> points(values.size() - 4, Point2{0.0, 0.0});
        const std::vector<double> weights(points.size(), 1.0);
        auto polygon = nurbs::ControlPolygon2::from_cartesian(points, weights);
        ASSERT_TRUE(polygon.has_value());
        const auto curve = dim2::NurbsCurve2::create(3, std::move(*polygon), knots);
        ASSERT_TRUE(curve.has_value());
        EXPECT_TRUE(curve->bezier_spans().has_value());
    }
}

// The plane z = 0 as a NURBS surface of degree 3 in u on `knots_u`, whose
// control points sit at the Greville abscissae so that its (u, v) are
// exactly (x, y).
Surface flat_cubic(std::vector<double> knots_u) {
    const std::size_t nu = knots_u.size() - 4;
    std::vector<Point3> points;
    for (double y : {0.0, 1.0}) {
        for (std::size_t i = 0; i < nu; ++i) {
            const double greville = (knots_u[i + 1] + knots_u[i + 2] + knots_u[i + 3]) / 3.0;
            points.push_back({greville, y, 0});
        }
    }
    const std::vector<double> weights(points.size(), 1.0);
    auto net = nurbs::ControlNet::from_cartesian(std::move(points), weights, nu, 2);
    auto surface = nurbs::NurbsSurface::create(3, 1, std::move(*net), *nurbs::KnotVector::create(std::move(knots_u)),
                                               *nurbs::KnotVector::create({0, 0, 1, 1}));
    EXPECT_TRUE(surface.has_value());
    return *surface;
}

// The line y = 0.3 on z = 0 (the plane y = 0.3 has (u, v) = (x, -z)).
struct LineBranch {
    std::vector<Point3> points;
    std::vector<Point2> uv_a;
    std::vector<Point2> uv_b;
    std::vector<TraceState> trace;
    std::vector<double> parameters;
};

// The points of the line y = 0.3 on z = 0 at the given parameters (x = t).
LineBranch line_branch_at(std::vector<double> parameters) {
    LineBranch branch;
    for (const double x : parameters) {
        branch.points.push_back({x, 0.3, 0});
        branch.uv_a.push_back({x, 0.3});
        branch.uv_b.push_back({x, 0});
        branch.trace.push_back({x, 0.3, x, 0, {x, 0.3, 0}, 0});
    }
    branch.parameters = std::move(parameters);
    return branch;
}

LineBranch line_branch(std::size_t n) { return line_branch_at(even_parameters(n)); }

const Plane cross_plane{Frame{{0, 0.3, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};

TEST(ApproximateOpenBranch, BreaksWhereTheTraceCrossesARoughKnotLine) {
    struct Row {
        const char* name;
        Surface floor;
        std::size_t multiplicity;
    };
    // The fit is cubic: a knot line of continuity c asks for multiplicity
    // 3 - c, so that the fit may bend as the surface does; surfaces without
    // knot lines ask for nothing.
    const Row rows[] = {
        {"C0", flat_cubic({0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}), 3},
        {"C1", flat_cubic({0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}), 2},
        {"C2", flat_cubic({0, 0, 0, 0, 0.5, 1, 1, 1, 1}), 1},
        {"AnalyticPlane", fixtures::plane_at_height(0), 0},
    };
    const LineBranch branch = line_branch(21);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Surface& floor = row.floor;
        const auto fit = approximate_open_branch(floor, cross_plane, branch.points, branch.uv_a, branch.uv_b,
                                                 branch.trace, branch.parameters, 1e-9, 3e-5);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(multiplicity_of(fit->curve.knots(), 0.5), row.multiplicity);
        EXPECT_EQ(fit->pcurve_a.knots(), fit->curve.knots());
        EXPECT_EQ(fit->pcurve_b.knots(), fit->curve.knots());
        const double deviation = validate_fit(floor, cross_plane, {fit->curve, {{0.0}, {1.0}}},
                                              dim2::TrimmedCurve2::whole(fit->pcurve_a),
                                              dim2::TrimmedCurve2::whole(fit->pcurve_b), branch.trace,
                                              branch.parameters);
        EXPECT_LE(deviation, 1e-12);
    }
}

// The plane z = 0 as a faceted NURBS surface of degree 1 with `spans`
// equal spans along u, so that (u, v) = (x, y) and every interior knot line
// is only C0.
Surface faceted_floor(std::size_t spans) {
    std::vector<Point3> points;
    for (double y : {0.0, 1.0}) {
        for (std::size_t i = 0; i <= spans; ++i) points.push_back({static_cast<double>(i) / spans, y, 0});
    }
    std::vector<double> knots_u{0.0};
    for (std::size_t i = 0; i <= spans; ++i) knots_u.push_back(static_cast<double>(i) / spans);
    knots_u.push_back(1.0);
    const std::vector<double> weights(points.size(), 1.0);
    auto net = nurbs::ControlNet::from_cartesian(std::move(points), weights, spans + 1, 2);
    auto surface = nurbs::NurbsSurface::create(1, 1, std::move(*net), *nurbs::KnotVector::create(std::move(knots_u)),
                                               *nurbs::KnotVector::create({0, 0, 1, 1}));
    EXPECT_TRUE(surface.has_value());
    return *surface;
}

TEST(ApproximateOpenBranch, FitsAcrossDenseRoughKnotLines) {
    struct Row {
        const char* name;
        std::size_t spans;
        std::size_t points;
    };
    const Row rows[] = {
        {"250 lines, 500 points", 250, 500},
        {"3000 lines, 8000 points", 3000, 8000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Surface floor = faceted_floor(row.spans);
        const LineBranch branch = line_branch(row.points);
        const auto fit = approximate_open_branch(floor, cross_plane, branch.points, branch.uv_a, branch.uv_b,
                                                 branch.trace, branch.parameters, 1e-9, 3e-5);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->curve.point_at(0.0), branch.points.front());
        EXPECT_EQ(fit->curve.point_at(1.0), branch.points.back());
        const double deviation = validate_fit(floor, cross_plane, {fit->curve, {{0.0}, {1.0}}},
                                              dim2::TrimmedCurve2::whole(fit->pcurve_a),
                                              dim2::TrimmedCurve2::whole(fit->pcurve_b), branch.trace,
                                              branch.parameters);
        EXPECT_LE(deviation, 1e-9);
    }
}

TEST(ApproximateOpenBranch, SingularNormalMatrixIsAnError) {
    // All inner points at one parameter: the basis functions clear of it
    // meet no data at every control count.
    std::vector<double> bunched(20, 0.5);
    bunched.front() = 0.0;
    bunched.back() = 1.0;
    LineBranch branch = line_branch_at(bunched);
    // Off the second plane, so that no attempt is within tolerance.
    for (Point3& p : branch.points) p.z = 1.0;
    const auto fit = approximate_open_branch(fixtures::plane_at_height(0), cross_plane, branch.points, branch.uv_a,
                                             branch.uv_b, branch.trace, branch.parameters, 1e-9, 3e-5);
    ASSERT_FALSE(fit.has_value());
    EXPECT_EQ(fit.error(), (geometry::nurbs::NurbsError{geometry::nurbs::NurbsError::SingularInterpolationSystem{}}));
}

TEST(ApproximateOpenBranch, PassesOverAControlCountWithoutASolution) {
    // Ten points on each side of the gap (0.3, 0.65): eight control points
    // fit, but among sixteen one basis function lies wholly in the gap. The
    // points lie off the second plane, so that no attempt is within
    // tolerance and every count is tried; the fit of a count that solves is
    // returned, and it passes through the points of the line.
    std::vector<double> gapped;
    for (int i = 0; i < 10; ++i) gapped.push_back(0.3 * i / 9.0);
    for (int i = 0; i < 10; ++i) gapped.push_back(0.65 + 0.35 * i / 9.0);
    LineBranch branch = line_branch_at(gapped);
    for (Point3& p : branch.points) p.z = 1.0;
    const auto fit = approximate_open_branch(fixtures::plane_at_height(0), cross_plane, branch.points, branch.uv_a,
                                             branch.uv_b, branch.trace, branch.parameters, 1e-9, 3e-5);
    ASSERT_TRUE(fit.has_value());
    for (std::size_t i = 0; i < gapped.size(); ++i) {
        EXPECT_LE(distance(fit->curve.point_at(gapped[i]), branch.points[i]), 1e-9) << i;
    }
}

TEST(ApproximateOpenBranch, DoublesTheControlCountUpToItsCap) {
    // n points of the half circle where z = 0 cuts the cylinder of radius 1
    // about z: every doubling fits it strictly better, and no cubic fit of
    // at most 256 control points reaches 1e-12.
    struct Row {
        const char* name;
        std::size_t points;
        double tolerance;
        std::size_t control_count;
    };
    const Row rows[] = {
        {"within at once", 1000, 1e-2, 8},
        {"1000 points: 8, 16, ..., 256", 1000, 1e-12, 256},
    };
    const Surface cylinder = Cylinder{Frame::xyz(), 1.0};
    const Surface floor = fixtures::plane_at_height(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LineBranch arc;
        arc.parameters = even_parameters(row.points);
        for (const double t : arc.parameters) {
            const double theta = fixtures::pi * t;
            const Point3 p{std::cos(theta), std::sin(theta), 0};
            arc.points.push_back(p);
            arc.uv_a.push_back({p.x, p.y});
            arc.uv_b.push_back({theta, 0});
            arc.trace.push_back({p.x, p.y, theta, 0, p, 0});
        }
        const auto fit = approximate_open_branch(floor, cylinder, arc.points, arc.uv_a, arc.uv_b, arc.trace,
                                                 arc.parameters, row.tolerance, row.tolerance);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->curve.control_points().size(), row.control_count);
    }
}

TEST(ApproximateOpenBranch, PassesOverControlCountsThatLeaveSpansWithoutPoints) {
    // 131 points of the half circle where z = 0 cuts the cylinder of radius
    // 1 about z, their steps five times longer at the ends than in the
    // middle, as a march's steps vary. No fit of up to 64 controls reaches
    // 1e-12; 128 even knots leave spans without points near the ends (no
    // least-squares solution). The best fit must come back, not the error
    // (a fit that strays in such spans misses by millimetres).
    constexpr std::size_t count = 131;
    constexpr double crowding = 1.5;
    const Surface cylinder = Cylinder{Frame::xyz(), 1.0};
    const Surface floor = fixtures::plane_at_height(0);
    LineBranch arc;
    double length = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = -1.0 + 2.0 * static_cast<double>(i) / static_cast<double>(count - 1);
        const double theta = fixtures::pi * (1.0 + (x + crowding * x * x * x) / (1.0 + crowding)) / 2.0;
        const Point3 p{std::cos(theta), std::sin(theta), 0};
        if (i > 0) length += distance(p, arc.points.back());
        arc.points.push_back(p);
        arc.uv_a.push_back({p.x, p.y});
        arc.uv_b.push_back({theta, 0});
        arc.trace.push_back({p.x, p.y, theta, 0, p, 0});
        arc.parameters.push_back(length);
    }
    for (double& t : arc.parameters) t /= length;
    const auto fit = approximate_open_branch(floor, cylinder, arc.points, arc.uv_a, arc.uv_b, arc.trace, arc.parameters,
                                             1e-12, 1e-12);
    ASSERT_TRUE(fit.has_value());
    const double deviation = validate_fit(floor, cylinder, {fit->curve, {{0.0}, {1.0}}},
                                          dim2::TrimmedCurve2::whole(fit->pcurve_a),
                                          dim2::TrimmedCurve2::whole(fit->pcurve_b), arc.trace, arc.parameters);
    EXPECT_LE(deviation, 1e-6);
}

TEST(ApproximateOpenBranch, InterpolatesAFewPoints) {
    const LineBranch branch = line_branch(5);
    const auto fit = approximate_open_branch(fixtures::plane_at_height(0), cross_plane, branch.points, branch.uv_a,
                                             branch.uv_b, branch.trace, branch.parameters, 1e-9, 3e-5);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(fit->curve.control_points().size(), 5U);
    EXPECT_EQ(fit->curve.degree(), 3U);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_LE(distance(fit->curve.point_at(branch.parameters[i]), branch.points[i]), 1e-12);
    }
}

TEST(ApproximateOpenBranch, StopsAtTheFirstControlCountWithinTolerance) {
    // A thousand points on a line: eight control points already fit it.
    const LineBranch branch = line_branch(1000);
    const auto fit = approximate_open_branch(fixtures::plane_at_height(0), cross_plane, branch.points, branch.uv_a,
                                             branch.uv_b, branch.trace, branch.parameters, 1e-9, 3e-5);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(fit->curve.control_points().size(), 8U);
    EXPECT_EQ(fit->pcurve_a.control_points().size(), 8U);
}

TEST(ApproximateOpenBranch, FitsATracedArcWithExactEnds) {
    // Half of the circle where x = -0.5 cuts the unit sphere, traced on the
    // NURBS forms, whose quarter-turn knot lines are C0 in parameter.
    const auto sphere = fixtures::nurbs_sphere();
    const auto plane = fixtures::nurbs_of(fixtures::plane_x_minus_half().to_nurbs_over(-2, 2, -2, 2));
    const auto trace = trace_from_seed(sphere, plane, fixtures::seed_at(sphere, plane, {-0.5, 0, std::sqrt(0.75)}), {});
    ASSERT_TRUE(trace.has_value());
    const std::vector<TraceState> half(trace->points.begin(),
                                       trace->points.begin() + static_cast<std::ptrdiff_t>(trace->points.size() / 2));
    LineBranch arc;
    double length = 0.0;
    for (std::size_t i = 0; i < half.size(); ++i) {
        arc.points.push_back(half[i].point);
        arc.uv_a.push_back({half[i].u_a, half[i].v_a});
        arc.uv_b.push_back({half[i].u_b, half[i].v_b});
        if (i > 0) length += distance(half[i].point, half[i - 1].point);
        arc.parameters.push_back(length);
    }
    for (double& t : arc.parameters) t /= length;
    arc.parameters.back() = 1.0;
    const Surface a{sphere};
    const Surface b{plane};
    const auto fit = approximate_open_branch(a, b, arc.points, arc.uv_a, arc.uv_b, half, arc.parameters, 1e-9, 3e-5);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(fit->curve.point_at(0.0), arc.points.front());
    EXPECT_EQ(fit->curve.point_at(1.0), arc.points.back());
    EXPECT_EQ(fit->pcurve_a.point_at(0.0), arc.uv_a.front());
    EXPECT_EQ(fit->pcurve_b.point_at(1.0), arc.uv_b.back());
    EXPECT_LE(fit->curve.control_points().size(), 256U + 3U * 4U);
    const double deviation = validate_fit(a, b, {fit->curve, {{0.0}, {1.0}}}, dim2::TrimmedCurve2::whole(fit->pcurve_a),
                                          dim2::TrimmedCurve2::whole(fit->pcurve_b), half, arc.parameters);
    EXPECT_LE(deviation, 3e-5);
}

TEST(ApproximateOpenBranch, FitsLongTracesThroughATightBendWithinTolerance) {
    // The plane z = 20 x cuts the upright unit cylinder in an ellipse that
    // bends 400 times tighter at x = 1 than at its flanks. Points even in
    // the angle crowd into the bend by chord length, as a march's steps do;
    // even knots leave the bend short of controls, and with nearly as many
    // controls as points leave spans without points along the flanks, where
    // such a fit strays by millimetres. The fit of these long traces must
    // still meet the simplification tolerance that accepts a branch (by
    // interpolating every point if need be).
    constexpr double slope = 20.0;
    const double norm = std::sqrt(1.0 + slope * slope);
    const Plane tilted{Frame{{0, 0, 0}, Vector3{1, 0, slope} / norm, {0, 1, 0}, Vector3{-slope, 0, 1} / norm}};
    const Cylinder wall{Frame::xyz(), 1.0};
    for (const std::size_t count : {300U, 500U}) {
        SCOPED_TRACE(count);
        LineBranch arc;
        double length = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double angle = -1.2 + 2.4 * static_cast<double>(i) / static_cast<double>(count - 1);
            const Point3 p{std::cos(angle), std::sin(angle), slope * std::cos(angle)};
            if (i > 0) length += distance(p, arc.points.back());
            arc.points.push_back(p);
            arc.uv_a.push_back({norm * p.x, p.y});
            arc.uv_b.push_back({angle, p.z});
            arc.trace.push_back({norm * p.x, p.y, angle, p.z, p, 0});
            arc.parameters.push_back(length);
        }
        for (double& t : arc.parameters) t /= length;
        constexpr double simplification = 3e-5;
        const auto fit = approximate_open_branch(tilted, wall, arc.points, arc.uv_a, arc.uv_b, arc.trace,
                                                 arc.parameters, 1e-9, simplification);
        ASSERT_TRUE(fit.has_value());
        const double deviation = validate_fit(tilted, wall, {fit->curve, {{0.0}, {1.0}}},
                                              dim2::TrimmedCurve2::whole(fit->pcurve_a),
                                              dim2::TrimmedCurve2::whole(fit->pcurve_b), arc.trace, arc.parameters);
        EXPECT_LE(deviation, simplification);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
