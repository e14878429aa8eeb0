/*
 * Runs intersect_curves_with_options on pairs of lines, circles, an ellipse, a helix and NURBS
 * curves, and compares the hits with values worked out by hand. Most tests go through `intersect`,
 * which turns an error into a test failure, and then through `points_of` when only point hits are
 * expected. Tests that expect an error call the function directly. Besides places and parameters,
 * the tests pin the order of hits, the direction of overlap ranges, and whether the search reports
 * itself complete.
 */
#include "geometry/dim3/intersections/curve_curve/intersect_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3::intersections::curve_curve {
namespace {

using fixtures::expect_near;
using fixtures::pi;
using Point = CurveCurveIntersection::Point;
using Overlap = CurveCurveIntersection::Overlap;

// `scale` is the length covered per unit of parameter, as the direction is normalized; with the
// default of 1 the parameter is the distance from `origin`.
Line line(const Point3& origin, const Vector3& direction, double scale = 1.0) {
    return {{origin, direction.normalized()}, scale};
}
// The line through `from` that reaches `to` at parameter 1.
Line segment_line(const Point3& from, const Point3& to) { return line(from, to - from, (to - from).length()); }

CurveCurveIntersections intersect(const Curve& a, const Curve& b, const IntersectionOptions& options = {}) {
    auto result = intersect_curves_with_options(a, b, options);
    // ADD_FAILURE doesn't stop the test, so an error is recorded here and the caller goes on with
    // an empty result. A test that expects no hits therefore still fails on an error.
    if (!result) ADD_FAILURE() << "intersection failed: " << result.error().debug();
    return result.value_or(CurveCurveIntersections{});
}

std::vector<Point> points_of(const CurveCurveIntersections& result) {
    std::vector<Point> points;
    for (const CurveCurveIntersection& hit : result.intersections) {
        const auto* point = hit.get_if<Point>();
        // An overlap fails the test but is skipped, so the points after it are still collected in
        // their original order.
        if (point == nullptr) ADD_FAILURE() << "expected only point hits";
        if (point != nullptr) points.push_back(*point);
    }
    return points;
}

// The zigzag through (i, (-1)^i, 0), i = 0..n, whose parameter is x.
nurbs::NurbsCurve zigzag(int n, double amplitude) {
    std::vector<Point3> points;
    std::vector<double> weights;
    // A degree 1 curve with n + 1 control points needs n + 3 knots, so the first and last are
    // doubled: n = 2 gives 0, 0, 1, 2, 2. Point i then sits at knot i, which makes the parameter
    // equal to x. An amplitude of 0 flattens the curve onto the x axis but keeps its n spans.
    std::vector<double> knots{0.0};
    for (int i = 0; i <= n; ++i) {
        points.push_back({static_cast<double>(i), (i % 2 == 0 ? 1.0 : -1.0) * amplitude, 0.0});
        weights.push_back(1.0);
        knots.push_back(static_cast<double>(i));
    }
    knots.push_back(static_cast<double>(n));
    return fixtures::nurbs_curve(1, std::move(points), std::move(weights), std::move(knots));
}

// ---------------------------------------------------------------------------

TEST(IntersectCurves, CrossingLinesMeetInClosedForm) {
    // The second line starts at y = -1 and so reaches the first after one unit, at t_b = 1.
    const auto result = intersect(line({0, 0, 0}, {1, 0, 0}), line({0.5, -1, 0}, {0, 1, 0}));
    EXPECT_TRUE(result.is_complete());
    const auto points = points_of(result);
    ASSERT_EQ(points.size(), 1u);
    expect_near(points[0].point, {0.5, 0, 0}, 1e-15);
    EXPECT_DOUBLE_EQ(points[0].t_a, 0.5);
    EXPECT_DOUBLE_EQ(points[0].t_b, 1.0);
}

TEST(IntersectCurves, ParallelLinesApartGiveNothing) {
    const auto result = intersect(line({0, 0, 0}, {1, 0, 0}), line({0, 1e-3, 0}, {1, 0, 0}));
    EXPECT_TRUE(result.intersections.empty());
    // An empty answer has to be complete as well, or it could not be told from a search that gave
    // up early.
    EXPECT_TRUE(result.is_complete());
}

TEST(IntersectCurves, CoincidentLinesOverlapOnTheirUnitSegments) {
    struct Row {
        const char* name;
        Line b;
        Interval range_b;
    };
    // The segments share x from 0.5 to 1. When b runs from 1.5 down to 0.5, a's start at x = 0.5
    // is b's parameter 1 and a's end at x = 1 is b's 0.5, so range_b runs backwards while range_a
    // keeps rising.
    const Row rows[] = {
        {"SameWay", segment_line({0.5, 0, 0}, {1.5, 0, 0}), {{0.0}, {0.5}}},
        {"OppositeWay", segment_line({1.5, 0, 0}, {0.5, 0, 0}), {{1.0}, {0.5}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = intersect(segment_line({0, 0, 0}, {1, 0, 0}), row.b);
        EXPECT_TRUE(result.is_complete());
        ASSERT_EQ(result.intersections.size(), 1u);
        const auto* overlap = result.intersections[0].get_if<Overlap>();
        ASSERT_NE(overlap, nullptr);
        EXPECT_EQ(overlap->range_a, (Interval{{0.5}, {1.0}}));
        EXPECT_EQ(overlap->range_b, row.range_b);
    }
}

// Segments 5e-9 rad and 1.6e-9 rad apart, within the angular tolerance of
// parallel: the first pair's ends lie 2.5e-9 off the other line, beyond the
// linear tolerance, and they cross in the middle; the second pair's lie
// 0.8e-9 off it, and they overlap whole.
TEST(IntersectCurves, SegmentsWithinTheAngularToleranceCrossOrOverlapAsTheirEndsLie) {
    const Line a = segment_line({0, 0, 0}, {1, 0, 0});
    const auto crossing = intersect(a, segment_line({0, -2.5e-9, 0}, {1, 2.5e-9, 0}));
    const auto points = points_of(crossing);
    ASSERT_EQ(points.size(), 1u);
    expect_near(points[0].point, {0.5, 0, 0}, 1e-9);
    // The parameters get a wide slack because the crossing is so shallow: the lines part by only
    // 5e-9 per unit of x, so an error of 5e-15 in y already moves the crossing by 1e-6 along them.
    EXPECT_NEAR(points[0].t_a, 0.5, 1e-6);
    EXPECT_NEAR(points[0].t_b, 0.5, 1e-6);

    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "opposite way" : "same way");
        const Point3 from{0, -0.8e-9, 0};
        const Point3 to{1, 0.8e-9, 0};
        const auto lying = intersect(a, reversed ? segment_line(to, from) : segment_line(from, to));
        EXPECT_TRUE(lying.is_complete());
        ASSERT_EQ(lying.intersections.size(), 1u);
        const auto* overlap = lying.intersections[0].get_if<Overlap>();
        ASSERT_NE(overlap, nullptr);
        EXPECT_NEAR(overlap->range_a.start.value, 0.0, 1e-12);
        EXPECT_NEAR(overlap->range_a.end.value, 1.0, 1e-12);
        // range_a rises either way; only b's range turns round, so that its start still matches
        // a's start.
        EXPECT_NEAR(overlap->range_b.start.value, reversed ? 1.0 : 0.0, 1e-12);
        EXPECT_NEAR(overlap->range_b.end.value, reversed ? 0.0 : 1.0, 1e-12);
    }
}

// The shared stretch has no length, so it has to come back as a point and not as an overlap with
// equal ends.
TEST(IntersectCurves, CollinearSegmentsSharingOnlyAnEndMeetAtAPoint) {
    const auto result = intersect(segment_line({0, 0, 0}, {1, 0, 0}), segment_line({1, 0, 0}, {2, 0, 0}));
    const auto points = points_of(result);
    ASSERT_EQ(points.size(), 1u);
    expect_near(points[0].point, {1, 0, 0}, 1e-15);
    EXPECT_EQ(points[0].t_a, 1.0);
    EXPECT_EQ(points[0].t_b, 0.0);
}

TEST(IntersectCurves, LineAndCircleMeetInClosedFormInEitherOrder) {
    const Curve circle = fixtures::world_circle(2.0);
    const Curve through_centre = line({-5, 0, 0}, {1, 0, 0});

    const auto points = points_of(intersect(through_centre, circle));
    ASSERT_EQ(points.size(), 2u);
    // From x = -5 the line meets the circle of radius 2 at x = -2, after 3 units and at angle pi,
    // and at x = 2, after 7 units and at angle 0. These parameters lie well outside [0, 1]: point
    // hits on a line are not limited to its unit segment, unlike the overlaps above.
    EXPECT_DOUBLE_EQ(points[0].t_a, 3.0);
    EXPECT_DOUBLE_EQ(points[0].t_b, pi);
    EXPECT_DOUBLE_EQ(points[1].t_a, 7.0);
    EXPECT_EQ(points[1].t_b, 0.0);

    const auto swapped = points_of(intersect(circle, through_centre));
    ASSERT_EQ(swapped.size(), 2u);
    // Swapping the arguments swaps the parameters but keeps the order of hits along the line, so
    // t_a here goes from pi to 0 and is not sorted.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(swapped[i].t_a, points[i].t_b);
        EXPECT_EQ(swapped[i].t_b, points[i].t_a);
        EXPECT_GE(swapped[i].t_a, 0.0);
        // A circle's parameter stays in the half-open turn, so a hit at the start point is 0 and
        // not 2pi.
        EXPECT_LT(swapped[i].t_a, 2.0 * pi);
    }
}

TEST(IntersectCurves, CirclesMeetInClosedForm) {
    const Circle a = fixtures::world_circle(2.0);
    const Circle b{{Frame::from_xz({3, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1})}, 2.0};
    const auto points = points_of(intersect(a, b));
    ASSERT_EQ(points.size(), 2u);
    // The centres are 3 apart and both radii are 2, so the circles meet at x = 1.5 and y = ±sqrt(4
    // - 2.25). On a that is the angle acos(1.5 / 2) = 0.7227, and 2pi - 0.7227 = 5.5605 for the
    // lower point.
    EXPECT_NEAR(points[0].t_a, 0.7227, 1e-4);
    EXPECT_NEAR(points[1].t_a, 5.5605, 1e-4);
    expect_near(points[0].point, {1.5, std::sqrt(1.75), 0}, 1e-12);
}

TEST(IntersectCurves, OneCircleTwiceOverlapsOverTheWholeTurnEndForEnd) {
    const Circle a{{Frame::from_xz({1, 2, 3}, Vector3{1, 0, 0}, Vector3{0, 0, 1})}, 2.0};
    struct Row {
        const char* name;
        Circle b;
        std::size_t overlaps;
    };
    // When b starts elsewhere on the circle, its parameter jumps by a whole turn at a point inside
    // a's range. One interval can't run across that jump, so the overlap is cut there and two are
    // expected.
    const Row rows[] = {
        {"SameStart", a, 1},
        {"SameStartReversed", a.reversed(), 1},
        {"OtherStart", {{Frame::from_xz({1, 2, 3}, Vector3{1, 1, 0}, Vector3{0, 0, 1})}, 2.0}, 2},
        {"OtherStartReversed", {{Frame::from_xz({1, 2, 3}, Vector3{-1, 3, 0}, Vector3{0, 0, -1})}, 2.0}, 2},
        {"RadiusWithinTolerance", {{Frame::from_xz({1, 2, 3}, Vector3{0, 1, 0}, Vector3{0, 0, 1})}, 2.0 + 5e-10}, 2},
    };
    // The ranges are evaluated on the NURBS forms below, so they have to hold as parameters of
    // those forms.
    const auto nurbs_a = Curve(a).to_nurbs().value();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto nurbs_b = Curve(row.b).to_nurbs().value();
        const auto result = intersect(a, row.b);
        EXPECT_TRUE(result.is_complete());
        ASSERT_EQ(result.intersections.size(), row.overlaps);
        double covered_to = 0.0;
        for (const CurveCurveIntersection& hit : result.intersections) {
            const auto* overlap = hit.get_if<Overlap>();
            ASSERT_NE(overlap, nullptr);
            const Interval& ra = overlap->range_a;
            const Interval& rb = overlap->range_b;
            // Each range must begin where the last one ended. Together with the start at 0 and the
            // final check against 2pi, this rules out gaps, double cover and hits out of order.
            EXPECT_NEAR(ra.start.value, covered_to, 1e-12);
            covered_to = ra.end.value;
            // End for end, and running the same way from the start.
            expect_near(nurbs_a.point_at(ra.start.value), nurbs_b.point_at(rb.start.value), 1e-9);
            expect_near(nurbs_a.point_at(ra.end.value), nurbs_b.point_at(rb.end.value), 1e-9);
            // Multiplying by the signed length of the range gives the direction of travel from
            // start to end. For a reversed b the length is negative and so is the derivative's
            // direction relative to a, and the two cancel.
            const Vector3 along_a = (ra.end.value - ra.start.value) * nurbs_a.derivative_at(ra.start.value, 1);
            const Vector3 along_b = (rb.end.value - rb.start.value) * nurbs_b.derivative_at(rb.start.value, 1);
            EXPECT_GT(dot(along_a.normalized(), along_b.normalized()), 0.999999);
        }
        EXPECT_NEAR(covered_to, 2.0 * pi, 1e-12);
    }
}

TEST(IntersectCurves, CurvesWithoutANurbsFormFail) {
    const Curve helix = fixtures::world_helix(1.0, 0.5);
    const Curve circle = fixtures::world_circle(1.0);
    // The helix is what cannot be converted, so its own conversion error has to come through
    // whichever side it is on.
    for (const auto& [a, b] : {std::pair{helix, circle}, std::pair{circle, helix}, std::pair{helix, helix}}) {
        const auto result = intersect_curves_with_options(a, b, {});
        ASSERT_FALSE(result.has_value());
        ASSERT_TRUE(result.error().is<IntersectionError::Nurbs>());
        EXPECT_EQ(result.error().get_if<IntersectionError::Nurbs>()->error.debug(), helix.to_nurbs().error().debug());
    }
}

TEST(IntersectCurves, InvalidOptionsFailBeforeAnythingElse) {
    IntersectionOptions options;
    options.step_tolerance = 0.0;
    // The helix would give a Nurbs error by itself, so getting InvalidOptions shows that the
    // options are checked before any conversion.
    const auto result = intersect_curves_with_options(fixtures::world_helix(1.0, 0.5), fixtures::world_circle(1.0),
                                                      options);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<IntersectionError::InvalidOptions>());
    // Two lines have a closed form, yet bad options must be refused on that path too.
    EXPECT_FALSE(
        intersect_curves_with_options(line({0, 0, 0}, {1, 0, 0}), line({0, 1, 0}, {0, 1, 0}), options).has_value());
}

TEST(IntersectCurves, IdenticalSingleSpanCurvesOverlapWhole) {
    const auto cubic = fixtures::nurbs_curve(3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}}, {1, 1, 1, 1},
                                             {0, 0, 0, 0, 1, 1, 1, 1});
    const auto result = intersect(cubic, cubic);
    EXPECT_TRUE(result.is_complete());
    ASSERT_EQ(result.intersections.size(), 1u);
    EXPECT_EQ(result.intersections[0], (CurveCurveIntersection{Overlap{{{0.0}, {1.0}}, {{0.0}, {1.0}}}}));

    // Run backwards, b's range runs backwards too.
    const auto reversed = intersect(cubic, cubic.reversed());
    ASSERT_EQ(reversed.intersections.size(), 1u);
    EXPECT_EQ(reversed.intersections[0], (CurveCurveIntersection{Overlap{{{0.0}, {1.0}}, {{1.0}, {0.0}}}}));
}

TEST(IntersectCurves, NurbsCurvesCrossWhereTheyMeet) {
    // y = x² for x in [-1, 1] against the line y = 1/4 from x = -2 to 2.
    const auto parabola = fixtures::nurbs_curve(2, {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}}, {1, 1, 1}, {0, 0, 0, 1, 1, 1});
    // The control points give x = 2t - 1 and y = (1 - 2t)², so y = 1/4 at t = 0.25 and 0.75. The
    // line has x = 4s - 2, which puts x = -0.5 at s = 0.375 and x = 0.5 at s = 0.625.
    const auto result = intersect(parabola, segment_line({-2, 0.25, 0}, {2, 0.25, 0}));
    EXPECT_TRUE(result.is_complete());
    const auto points = points_of(result);
    ASSERT_EQ(points.size(), 2u);
    expect_near(points[0].point, {-0.5, 0.25, 0}, 1e-12);
    EXPECT_NEAR(points[0].t_a, 0.25, 1e-12);
    EXPECT_NEAR(points[0].t_b, 0.375, 1e-12);
    expect_near(points[1].point, {0.5, 0.25, 0}, 1e-12);
    EXPECT_NEAR(points[1].t_a, 0.75, 1e-12);
    EXPECT_NEAR(points[1].t_b, 0.625, 1e-12);
}

TEST(IntersectCurves, CrossingAtTheSeamOfAClosedCurveStaysOnTheSeam) {
    // The line crosses the ellipse at its start point (3, 0, 0), which both
    // its first and its last span reach: at t = 0 and at t = 2pi.
    const Curve ellipse = fixtures::world_ellipse(3.0, 2.0);
    const auto nurbs_form = ellipse.to_nurbs().value();
    const auto points = points_of(intersect(ellipse, segment_line({2, -1, 0}, {4, 1, 0})));
    // The number of hits is left open, since one at each end of the parameter range is as good as
    // one alone. What must not happen is averaging 0 and 2pi to pi, which lies across the ellipse;
    // evaluating t_a on the curve below would catch that.
    ASSERT_FALSE(points.empty());
    for (const Point& point : points) {
        expect_near(point.point, {3, 0, 0}, 1e-9);
        expect_near(nurbs_form.point_at(point.t_a), {3, 0, 0}, 1e-9);
        EXPECT_NEAR(point.t_b, 0.5, 1e-9);
    }
}

TEST(IntersectCurves, ExhaustedBudgetKeepsThePartialHits) {
    // 100 x 100 span pairs are more than the budget of 4096 visits.
    const auto result = intersect(zigzag(100, 1.0), zigzag(100, 0.0));
    ASSERT_EQ(result.incomplete.size(), 1u);
    EXPECT_EQ(result.incomplete[0], IntersectionIncompleteReason::SearchLimitReached);
    const auto points = points_of(result);
    ASSERT_FALSE(points.empty());
    // Fewer than 100 hits shows that the search really stopped early. Those it did find must be
    // the first crossings in order with none left out, as hit i is compared with x = i + 0.5.
    EXPECT_LT(points.size(), 100u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const double x = static_cast<double>(i) + 0.5;
        expect_near(points[i].point, {x, 0, 0}, 1e-9);
        EXPECT_NEAR(points[i].t_a, x, 1e-9);
        EXPECT_NEAR(points[i].t_b, x, 1e-9);
    }
}

TEST(IntersectCurves, ManyCrossingsWithinTheBudgetAreAllFound) {
    // The line is a single span, so there are only 20 span pairs, far below the budget. Its
    // parameter is x / 20, which puts the first crossing at t_b = 0.5 / 20 = 0.025.
    const auto result = intersect(zigzag(20, 1.0), segment_line({0, 0, 0}, {20, 0, 0}));
    EXPECT_TRUE(result.is_complete());
    const auto points = points_of(result);
    ASSERT_EQ(points.size(), 20u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        expect_near(points[i].point, {static_cast<double>(i) + 0.5, 0, 0}, 1e-9);
        EXPECT_NEAR(points[i].t_b, (static_cast<double>(i) + 0.5) / 20.0, 1e-9);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::curve_curve
