/*
 * Checks that raising the degree of a NURBS curve leaves its shape alone and changes its knots and
 * points as theory demands. Most tests build a curve from a knot list, pass its raw point and knot
 * lists through elevate_degree, rebuild a curve from the result and compare both at matching
 * parameters. One test works on the lists directly, with coefficients that can be computed by
 * hand. The rest cover knot runs longer than the degree allows for and the demand for clamped
 * ends.
 */
#include "geometry/nurbs/degree_elevation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/dim3/nurbs/hpoint2.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "support/check.h"

namespace vorel::geometry::nurbs {
namespace {

using dim3::nurbs::ControlPolygon;
using dim3::nurbs::HPoint;
using dim3::nurbs::HPoint2;
using dim3::nurbs::KnotVector;
using dim3::nurbs::NurbsCurve;

// The lists must fit together: as many weights as points, and as many knots as points plus p + 1.
NurbsCurve make_curve(Degree p, std::vector<Point3> points, std::vector<double> weights, std::vector<double> knots) {
    auto polygon = ControlPolygon::from_cartesian(std::move(points), weights);
    return NurbsCurve::create(p, std::move(polygon).value(), KnotVector::create(std::move(knots)).value()).value();
}

// A curve of degree p over `knots` whose points wander in space with
// weights between 0.5 and 2, so that no symmetry hides a fault.
NurbsCurve wandering_curve(Degree p, std::vector<double> knots) {
    // The knots fix the number of points: 8 knots of degree 2 carry 5. The list must be longer
    // than p + 1, or this unsigned difference wraps around.
    const std::size_t count = knots.size() - p - 1;
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i);
        points.push_back({x, std::sin(1.7 * x), std::cos(0.9 * x) + 0.1 * x * x});
        // The remainder cycles through 0, 3, 2, 1, so the weights run 0.5, 2, 1.5, 1 and
        // neighbouring points never weigh the same.
        weights.push_back(0.5 + 0.5 * static_cast<double>((3 * i) % 4));
    }
    return make_curve(p, std::move(points), std::move(weights), std::move(knots));
}

NurbsCurve elevated(const NurbsCurve& curve, std::size_t t) {
    // Elevation returns bare lists, and the new degree has to be supplied again when they are made
    // into a curve.
    auto lists = elevate_degree(curve.degree(), curve.control_points().points(), curve.knots().values(), t);
    return curve_from_lists<NurbsCurve>(curve.degree() + t, std::move(lists.points), std::move(lists.knots)).value();
}

// The distinct knot values with their multiplicities.
std::vector<std::pair<double, std::size_t>> runs(std::span<const double> knots) {
    std::vector<std::pair<double, std::size_t>> result;
    for (double knot : knots) {
        // Compares exactly on purpose: a raised knot that differs from the original by a rounding
        // error would start a run of its own and fail the comparison. Equal knots must be
        // adjacent, as they are in a sorted list.
        if (!result.empty() && result.back().first == knot) {
            ++result.back().second;
        } else {
            result.push_back({knot, 1});
        }
    }
    return result;
}

void expect_same_shape(const NurbsCurve& actual, const NurbsCurve& expected) {
    const auto [lo, hi] = expected.domain();
    EXPECT_EQ(actual.domain(), expected.domain());
    // Takes 41 even steps with both domain ends included. Points are compared after division by
    // the weight, so this checks the shape and not the homogeneous coordinates.
    for (int i = 0; i <= 40; ++i) {
        const double t = lo + (hi - lo) * i / 40.0;
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const Point3 a = actual.point_at(t);
        const Point3 e = expected.point_at(t);
        EXPECT_NEAR(a.x, e.x, 1e-12);
        EXPECT_NEAR(a.y, e.y, 1e-12);
        EXPECT_NEAR(a.z, e.z, 1e-12);
    }
}

TEST(DegreeElevation, KeepsTheShapeAndRaisesEveryMultiplicity) {
    struct Row {
        const char* name;
        NurbsCurve curve;
    };
    const Row table[] = {
        {"single Bezier segment", wandering_curve(2, {0, 0, 0, 1, 1, 1})},
        {"polyline", wandering_curve(1, {0, 0, 0.2, 0.5, 0.9, 1, 1})},
        {"quadratic with simple knots", wandering_curve(2, {0, 0, 0, 0.3, 0.6, 1, 1, 1})},
        // Simple knots of a cubic and a quartic are removed again once and
        // twice after each segment.
        {"cubic with simple and double knots", wandering_curve(3, {0, 0, 0, 0, 0.25, 0.6, 0.6, 1, 1, 1, 1})},
        {"quartic with simple knots", wandering_curve(4, {-2, -2, -2, -2, -2, -1, 0.5, 3, 3, 3, 3, 3})},
        {"quintic with simple and double knots",
         wandering_curve(5, {0, 0, 0, 0, 0, 0, 0.1, 0.35, 0.35, 0.5, 0.8, 1, 1, 1, 1, 1, 1})},
        {"cubic with a knot of multiplicity p", wandering_curve(3, {0, 0, 0, 0, 0.4, 0.4, 0.4, 1, 1, 1, 1})},
        // Multiplicity p + 1 inside: a break, where no point is shared.
        {"cubic with a break", wandering_curve(3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1})},
        {"piecewise constant", wandering_curve(0, {0, 0.3, 0.7, 1})},
    };
    for (const Row& row : table) {
        for (std::size_t t : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << row.name << ", raised by " << t);
            const NurbsCurve raised = elevated(row.curve, t);
            EXPECT_EQ(raised.degree(), row.curve.degree() + t);
            expect_same_shape(raised, row.curve);
            auto expected_runs = runs(row.curve.knots().values());
            // A curve of degree p has p - s continuous derivatives at a knot of multiplicity s.
            // Raising both by t keeps that difference, so no smoothness is lost and no needless
            // knot remains. A cubic with multiplicities 4, 1, 2, 4 raised by 1 must have 5, 2, 3,
            // 5.
            for (auto& run : expected_runs) run.second += t;
            EXPECT_EQ(runs(raised.knots().values()), expected_runs);
        }
    }
}

TEST(DegreeElevation, RaisesABezierSegmentByItsCoefficients) {
    // A quadratic Bezier raised to a cubic: Q1 = (P0 + 2 P1) / 3 and
    // Q2 = (2 P1 + P2) / 3, in homogeneous coordinates.
    const std::vector<HPoint2> points = {{0, 0, 1}, {3, 6, 3}, {6, 0, 1}};
    const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    const auto lists = elevate_degree(2, std::span<const HPoint2>(points), std::span<const double>(knots), 1);
    EXPECT_EQ(lists.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    const std::vector<HPoint2> expected = {{0, 0, 1}, {2, 4, 7.0 / 3}, {4, 4, 7.0 / 3}, {6, 0, 1}};
    // Each coordinate is blended alike, the weight included: Q1 has x = (0 + 2 * 3) / 3 = 2, y =
    // (0 + 2 * 6) / 3 = 4 and w = (1 + 2 * 3) / 3 = 7/3.
    ASSERT_EQ(lists.points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_NEAR(lists.points[i].x, expected[i].x, 1e-15);
        EXPECT_NEAR(lists.points[i].y, expected[i].y, 1e-15);
        EXPECT_NEAR(lists.points[i].w, expected[i].w, 1e-15);
    }
}

TEST(DegreeElevation, DropsPointsThatOverlongKnotRunsLeaveWithoutEffect) {
    // p + 2 copies of 0.5 inside and p + 2 copies of 1 at the end: two of
    // the seven points act nowhere.
    const NurbsCurve curve = wandering_curve(2, {0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1});
    const NurbsCurve raised = elevated(curve, 1);
    expect_same_shape(raised, curve);
    // The two pieces share no point at 0.5, so as cubics they need four points each, 8 in all, and
    // 8 + 3 + 1 = 12 knots. The overlong runs therefore stay at four copies and do not grow to
    // five.
    EXPECT_EQ(raised.knots().values().size(), 12u);
    EXPECT_EQ(raised.control_points().size(), 8u);
}

TEST(DegreeElevation, RefusesAnUnclampedCurve) {
    // The curve itself is valid, with domain [2, 4], and is built outside the throwing check so
    // that only the elevation can satisfy it. Clamped ends are a precondition of the elevation,
    // and breaking it raises an exception, not an error value.
    const NurbsCurve curve = wandering_curve(2, {0, 1, 2, 3, 4, 5, 6});
    EXPECT_THROW((void)elevated(curve, 1), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::geometry::nurbs
