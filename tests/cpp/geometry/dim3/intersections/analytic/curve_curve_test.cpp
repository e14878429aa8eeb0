/*
 * Checks the closed-form meetings of lines and circles, first as raw parameter pairs and then as
 * reported intersections. line_line and circle_circle answer either with pairs or with the verdict
 * that the curves coincide, while line_circle gives pairs directly; is_coincident and pairs_of
 * unpack the two-way answer. The pairs are compared in order, so the tests also fix their
 * sequence. report then takes such pairs together with the curves, wraps angles, drops pairs whose
 * points disagree and builds the final result.
 */
#include "geometry/dim3/intersections/analytic/curve_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/intersections/analytic/roots.h"
#include "support/check.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

using fixtures::expect_near;
using fixtures::pi;

// The linear tolerance tol decides whether points or parallel curves count as meeting, and ang
// decides whether directions count as parallel. Many rows below sit just on one side of these two
// values.
constexpr double tol = 1e-9;
constexpr double ang = 1e-8;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The direction is normalized here, so the length of the vector passed in has no effect; only
// scale sets how far one unit of parameter travels.
Line line(const Point3& origin, const Vector3& direction, double scale = 1.0) {
    return {{origin, direction.normalized()}, scale};
}

Circle circle_in(const Frame& frame, double radius) { return {{frame}, radius}; }
Circle xy_circle(const Point3& centre, double radius) {
    return circle_in(Frame::from_xz(centre, Vector3{1, 0, 0}, Vector3{0, 0, 1}), radius);
}

bool is_coincident(const ClosedFormAnswer& answer) { return std::holds_alternative<Coincident>(answer); }

ParameterPairs pairs_of(const ClosedFormAnswer& answer) {
    const auto* pairs = std::get_if<ParameterPairs>(&answer);
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // by hand and an empty set returned, which lets the caller go on without reading a missing
    // alternative.
    if (pairs == nullptr) ADD_FAILURE() << "expected parameter pairs, got the coincident verdict";
    return pairs == nullptr ? ParameterPairs{} : *pairs;
}

void expect_pairs_near(const ParameterPairs& got, const std::vector<ParameterPair>& expected, double slack) {
    // The size must match before the loop, since indexing past the last pair throws.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(got[i].t_a, expected[i].t_a, slack) << "pair " << i;
        EXPECT_NEAR(got[i].t_b, expected[i].t_b, slack) << "pair " << i;
    }
}

// The distance (mm) of x from the circle: radial gap and height together.
double distance_to_circle(const Circle& c, const Point3& x) {
    const Vector3 d = x - c.plane.frame.origin;
    const double height = dot(d, c.plane.frame.z_dir);
    // The radial gap is negative inside the circle, but hypot squares it, so the sign does not
    // matter.
    return std::hypot((d - height * c.plane.frame.z_dir).length() - c.radius, height);
}

// ---------------------------------------------------------------------------

TEST(ParameterPairs, HoldsTwoPairsInOrderAndSwaps) {
    ParameterPairs pairs;
    pairs.push_back({1.0, 2.0});
    pairs.push_back({3.0, 4.0});
    // Two is the capacity. The swapped copy below still has size 2, so the refused pair left
    // nothing behind.
    EXPECT_THROW(pairs.push_back({5.0, 6.0}), support::InternalFailure);
    EXPECT_THROW((void)pairs[2], support::InternalFailure);
    const ParameterPairs swapped = pairs.swapped();
    ASSERT_EQ(swapped.size(), 2u);
    EXPECT_EQ(swapped[0], (ParameterPair{2.0, 1.0}));
    EXPECT_EQ(swapped[1], (ParameterPair{4.0, 3.0}));
}

// ---------------------------------------------------------------------------

TEST(LineLine, CrossingLinesGiveTheirParameters) {
    struct Row {
        const char* name;
        Line a;
        Line b;
        ParameterPair expected;
    };
    // In the scaled row the lines meet at (3, 0, 0): 3 units at scale 2 give 1.5, and 1 unit at
    // scale 4 gives 0.25. The last row's angle of 1e-7 is ten times ang, so the lines still cross.
    const Row rows[] = {
        {"UnitScales", line({0, 0, 0}, {1, 0, 0}), line({0, -1, 0}, {0, 1, 0}), {0.0, 1.0}},
        {"ScaledDirections", line({0, 0, 0}, {1, 0, 0}, 2.0), line({3, -1, 0}, {0, 1, 0}, 4.0), {1.5, 0.25}},
        {"AtAnAngleOfOneTenthMicroradian", line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1e-7, 0}), {1.0, 0.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expect_pairs_near(pairs_of(line_line(row.a, row.b, tol, ang)), {row.expected}, 1e-12);
    }
}

TEST(LineLine, SkewAndParallelApartLinesGiveNothing) {
    // The lines are perpendicular but pass 1 apart, so their closest points do not count as a
    // meeting.
    EXPECT_TRUE(pairs_of(line_line(line({0, 0, 0}, {1, 0, 0}), line({0, 0, 1}, {0, 1, 0}), tol, ang)).empty());
    EXPECT_TRUE(pairs_of(line_line(line({0, 0, 0}, {1, 0, 0}), line({0, 1e-3, 0}, {1, 0, 0}), tol, ang)).empty());
}

TEST(LineLine, ParallelLinesOnOneLineAreCoincident) {
    // Opposite directions and origins 5 apart still describe one line.
    EXPECT_TRUE(is_coincident(line_line(line({0, 0, 0}, {1, 0, 0}), line({5, 0, 0}, {-1, 0, 0}), tol, ang)));
    // Below the angular tolerance the lines count as parallel.
    EXPECT_TRUE(is_coincident(line_line(line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1e-9, 0}), tol, ang)));
}

TEST(LineLine, CoincidenceIsJudgedByDistanceWhateverTheScales) {
    struct Row {
        const char* name;
        double gap;
        double scale_a;
        double scale_b;
        bool coincident;
    };
    // A gap multiplied by the scale would give wrong verdicts: 5e-10 at scale 100 would look like
    // 5e-8 and be rejected, and 5e-9 at scale 0.01 would look like 5e-11 and be accepted.
    const Row rows[] = {
        {"HalfToleranceUnitScales", 5e-10, 1.0, 1.0, true},
        {"HalfToleranceLargeFirstScale", 5e-10, 100.0, 1.0, true},
        {"HalfToleranceLargeSecondScale", 5e-10, 1.0, 100.0, true},
        {"FiveTolerancesUnitScale", 5e-9, 1.0, 1.0, false},
        {"FiveTolerancesSmallFirstScale", 5e-9, 0.01, 1.0, false},
        {"FiveTolerancesLargeFirstScale", 5e-9, 100.0, 1.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Line a = line({0, 0, 0}, {1, 0, 0}, row.scale_a);
        const Line b = line({2, row.gap, 0}, {1, 0, 0}, row.scale_b);
        EXPECT_EQ(is_coincident(line_line(a, b, tol, ang)), row.coincident);
    }
}

TEST(LineLine, NaNDirectionGivesNothing) {
    const Line a = line({0, 0, 0}, {1, 0, 0});
    const Line b{{{0, 0, 0}, {nan, 0, 0}}, 1.0};
    // pairs_of also fails on the coincident verdict, so NaN must lead to an empty set of pairs and
    // not pass for a parallel line.
    EXPECT_TRUE(pairs_of(line_line(a, b, tol, ang)).empty());
}

// ---------------------------------------------------------------------------

TEST(LineCircle, MeetsTheCircleInAscendingLineParameter) {
    const Circle c = xy_circle({0, 0, 0}, 2.0);
    struct Row {
        const char* name;
        Line l;
        std::vector<ParameterPair> expected;
    };
    // The circle is a curve, not a disc: the line through (1, 1) pierces the plane sqrt(2) from
    // the centre and meets nothing. The last row expects 1.5 pi rather than -pi/2, so angles are
    // given from 0 upwards.
    const Row rows[] = {
        {"InPlaneThroughCentre", line({-5, 0, 0}, {1, 0, 0}), {{3.0, pi}, {7.0, 0.0}}},
        {"InPlaneScaled", line({-5, 0, 0}, {1, 0, 0}, 10.0), {{0.3, pi}, {0.7, 0.0}}},
        {"InPlaneTouching", line({-5, 2, 0}, {1, 0, 0}), {{5.0, pi / 2.0}}},
        {"ParallelAbovePlane", line({-5, 0, 1}, {1, 0, 0}), {}},
        {"ThroughPlaneOnCircle", line({2, 0, -1}, {0, 0, 1}), {{1.0, 0.0}}},
        {"ThroughPlaneInsideCircle", line({1, 1, -1}, {0, 0, 1}), {}},
        {"ThroughPlaneBelowAngle", line({0, -2, -1}, {0, 0, 1}), {{1.0, 1.5 * pi}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expect_pairs_near(line_circle(row.l, c, tol, ang), row.expected, 1e-12);
    }
}

TEST(LineCircle, FarOriginKeepsTwoCloseCrossingsApart) {
    // Expanded about the line's origin, |p - c|² = 1e10 swallows r² = 1e-6
    // and both crossings collapse into one touching point.
    const Circle c = xy_circle({0, 0, 0}, 1e-3);
    const Line l = line({-1e5, 0, 0}, {1, 0, 0});
    const ParameterPairs pairs = line_circle(l, c, tol, ang);
    // The crossings are 2e-3 apart. Doubles near 1e5 are spaced about 1.5e-11, so the slack of
    // 1e-10 leaves room for only a few roundings.
    expect_pairs_near(pairs, {{1e5 - 1e-3, pi}, {1e5 + 1e-3, 0.0}}, 1e-10);
    for (const ParameterPair& pair : pairs) {
        EXPECT_LE(distance_to_circle(c, l.point_at(pair.t_a)), tol);
        EXPECT_LE(distance(l.point_at(pair.t_a), c.point_at(pair.t_b)), tol);
    }
}

TEST(LineCircle, TouchingHitLiesWithinToleranceOfTheCircle) {
    // A line passing half a tolerance inside the circle touches it once,
    // at the foot of the perpendicular, which is within the tolerance.
    const Circle c = circle_in(fixtures::tilted_frame(), 2.0);
    const Frame& f = c.plane.frame;
    // Taken exactly, this line cuts the circle twice, about 4.5e-5 either side of the foot, yet
    // one touch is expected. The foot lies 7 from the line's origin, which at scale 3 is parameter
    // 7/3.
    const Line l = line(f.origin + (2.0 - 5e-10) * f.y_dir - 7.0 * f.x_dir, f.x_dir, 3.0);
    const ParameterPairs pairs = line_circle(l, c, tol, ang);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_NEAR(pairs[0].t_a, 7.0 / 3.0, 1e-12);
    EXPECT_NEAR(pairs[0].t_b, pi / 2.0, 1e-9);
    EXPECT_LE(distance_to_circle(c, l.point_at(pairs[0].t_a)), tol);
}

TEST(LineCircle, GrazingLineBesideTheCircleGivesNothing) {
    const Circle c = xy_circle({0, 0, 0}, 2.0);
    // The line passes 2e-9 outside the circle, twice the tolerance, so not even a touch is
    // reported.
    EXPECT_TRUE(line_circle(line({-5, 2 + 2e-9, 0}, {1, 0, 0}), c, tol, ang).empty());
}

// ---------------------------------------------------------------------------

TEST(CircleCircle, CoplanarCirclesCrossTwiceOrTouch) {
    const Circle a = xy_circle({0, 0, 0}, 2.0);
    // With equal radii and centres 3 apart the circles meet at x = 1.5, y = +-sqrt(4 - 2.25) =
    // +-sqrt(1.75). Seen from the second centre x is -1.5, which turns the angle into pi - first.
    const double first = std::atan2(std::sqrt(1.75), 1.5);
    expect_pairs_near(pairs_of(circle_circle(a, xy_circle({3, 0, 0}, 2.0), tol, ang)),
                      {{first, pi - first}, {2.0 * pi - first, pi + first}}, 1e-12);
    EXPECT_NEAR(first, 0.7227, 1e-4);
    EXPECT_NEAR(2.0 * pi - first, 5.5605, 1e-4);
    // Centres 4 apart equal the sum of the radii, so the two crossings merge into one touch at (2,
    // 0, 0).
    expect_pairs_near(pairs_of(circle_circle(a, xy_circle({4, 0, 0}, 2.0), tol, ang)), {{0.0, pi}}, 1e-12);
}

TEST(CircleCircle, CoplanarFramesARoundingApartStillCross) {
    // Two frames of one plane built from different directions: their
    // normals differ by rounding only, so the planes must count as one.
    const Frame fa = fixtures::tilted_frame();
    // The second frame's x direction is turned within the plane, so b's angles have no simple
    // expected value; the loop below checks them by comparing points instead.
    const Frame fb = Frame::from_xy(fa.origin + 3.0 * fa.x_dir, fa.x_dir + 3.0 * fa.y_dir, fa.y_dir - 3.0 * fa.x_dir);
    const Circle a = circle_in(fa, 2.0);
    const Circle b = circle_in(fb, 2.0);
    const ParameterPairs pairs = pairs_of(circle_circle(a, b, tol, ang));
    ASSERT_EQ(pairs.size(), 2u);
    const double first = std::atan2(std::sqrt(1.75), 1.5);
    EXPECT_NEAR(pairs[0].t_a, first, 1e-9);
    EXPECT_NEAR(pairs[1].t_a, 2.0 * pi - first, 1e-9);
    for (const ParameterPair& pair : pairs) EXPECT_LE(distance(a.point_at(pair.t_a), b.point_at(pair.t_b)), tol);
}

TEST(CircleCircle, SameCircleIsCoincidentWhateverItsStartOrOrientation) {
    const Circle a = xy_circle({1, 2, 3}, 2.0);
    const Circle turned = circle_in(Frame::from_xz({1, 2, 3}, Vector3{1, 1, 0}, Vector3{0, 0, 1}), 2.0);
    EXPECT_TRUE(is_coincident(circle_circle(a, turned, tol, ang)));
    EXPECT_TRUE(is_coincident(circle_circle(a, a.reversed(), tol, ang)));
    // Concentric circles of different radii share the plane and centre but no point, so the answer
    // is empty pairs, not coincidence.
    EXPECT_TRUE(pairs_of(circle_circle(a, xy_circle({1, 2, 3}, 3.0), tol, ang)).empty());
}

TEST(CircleCircle, CirclesInCrossingPlanesMeetWhereOneCrossesTheOthersPlane) {
    const Circle a = xy_circle({0, 0, 0}, 2.0);
    const Circle upright = circle_in(Frame::from_xz({0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, -1, 0}), 2.0);
    // The upright circle has its y direction along +z, so both circles pass through (2, 0, 0) at
    // angle 0 and (-2, 0, 0) at angle pi.
    expect_pairs_near(pairs_of(circle_circle(a, upright, tol, ang)), {{0.0, 0.0}, {pi, pi}}, 1e-12);
    // The same upright circle moved off a's rim crosses a's plane but not a.
    const Circle off = circle_in(Frame::from_xz({0, 0, 0.5}, Vector3{1, 0, 0}, Vector3{0, -1, 0}), 1.0);
    // It crosses the plane z = 0 at x = +-sqrt(0.75), about 0.866, well inside the radius of 2.
    EXPECT_TRUE(pairs_of(circle_circle(a, off, tol, ang)).empty());
}

TEST(CircleCircle, ParallelPlanesApartGiveNothing) {
    // Seen along z these circles would cross twice; only the 1e-3 between their planes keeps them
    // apart.
    EXPECT_TRUE(pairs_of(circle_circle(xy_circle({0, 0, 0}, 2.0), xy_circle({1, 0, 1e-3}, 2.0), tol, ang)).empty());
}

// ---------------------------------------------------------------------------

TEST(Report, KeepsPairsWhosePointsAgreeAtTheirMidpoint) {
    const Curve a = line({-5, 0, 0}, {1, 0, 0});
    const Curve b = xy_circle({0, 0, 0}, 2.0);
    ParameterPairs pairs;
    pairs.push_back({3.0, -pi});       // angle wrapped to pi
    pairs.push_back({7.0, 2.0 * pi});  // angle wrapped to 0
    const CurveCurveIntersections result = report(pairs, a, b, tol);
    EXPECT_TRUE(result.is_complete());
    ASSERT_EQ(result.intersections.size(), 2u);
    const auto* first = result.intersections[0].get_if<CurveCurveIntersection::Point>();
    const auto* second = result.intersections[1].get_if<CurveCurveIntersection::Point>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The line parameter must come through unchanged, hence the exact comparison; only the
    // circle's angle is wrapped into its period.
    EXPECT_EQ(first->t_a, 3.0);
    EXPECT_NEAR(first->t_b, pi, 1e-15);
    expect_near(first->point, {-2, 0, 0}, 1e-12);
    EXPECT_EQ(second->t_b, 0.0);
    expect_near(second->point, {2, 0, 0}, 1e-12);
}

TEST(Report, DropsPairsFartherApartThanTheTolerance) {
    const Curve a = line({0, 0, 0}, {1, 0, 0});
    const Curve b = line({0, 2e-9, 0}, {1, 0, 0});
    ParameterPairs pairs;
    pairs.push_back({0.0, 0.0});
    pairs.push_back({1.0, 1.0});
    const CurveCurveIntersections result = report(pairs, a, b, tol);
    EXPECT_TRUE(result.intersections.empty());
    // Dropping a pair does not make the result incomplete.
    EXPECT_TRUE(result.is_complete());
    // The same pairs, 2e-9 apart, are kept once the tolerance exceeds the gap, so the distance
    // alone decides.
    EXPECT_EQ(report(pairs, a, b, 3e-9).intersections.size(), 2u);
}

TEST(Report, DropsNonFinitePairs) {
    const Curve a = line({0, 0, 0}, {1, 0, 0});
    const Curve b = xy_circle({0, 0, 0}, 2.0);
    struct Row {
        const char* name;
        ParameterPair pair;
    };
    // Comparisons with NaN are false, so a check that only drops distances greater than the
    // tolerance would let these pairs through. Where just the angle is bad, the line parameter 2
    // is a true point of the circle, so the angle alone must cause the drop.
    const Row rows[] = {
        {"NaNOnBoth", {nan, nan}},     {"NaNLineParameter", {nan, 0.0}},
        {"NaNAngle", {2.0, nan}},      {"InfiniteLineParameter", {inf, 0.0}},
        {"InfiniteAngle", {2.0, inf}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParameterPairs pairs;
        pairs.push_back(row.pair);
        EXPECT_TRUE(report(pairs, a, b, tol).intersections.empty());
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
