/*
 * Checks how two Bézier pieces are intersected, using segments and a parabola whose crossings and
 * overlaps can be worked out by hand. A search takes a pair of pieces through `visit` and leaves
 * its outcome in `hits`, `incomplete` and `budget`, which carry over from one visit to the next,
 * so independent cases start from a new search. The point refinement and the sample comparison are
 * also called on their own, without a search around them. Parameters are expected in the pieces'
 * own intervals.
 */
#include "geometry/dim3/intersections/curve_curve/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3::intersections::curve_curve {
namespace {

using Point = CurveCurveIntersection::Point;
using Overlap = CurveCurveIntersection::Overlap;

// Needs at least one point and a weight for each. The degree follows from the number of points,
// and the piece starts at depth 0.
CurvePiece bezier_piece(std::vector<Point3> points, std::vector<double> weights, double start, double end) {
    std::vector<nurbs::HPoint> homogeneous;
    for (std::size_t i = 0; i < points.size(); ++i) {
        homogeneous.push_back(nurbs::HPoint::from_cartesian(points[i], weights[i]));
    }
    const nurbs::Degree degree = points.size() - 1;
    return {{std::move(homogeneous), degree, start, end}, 0};
}

CurvePiece segment(const Point3& from, const Point3& to) { return bezier_piece({from, to}, {1, 1}, 0, 1); }

// The parabola y = x² for x in [-1, 1] as one quadratic span on [0, 1].
CurvePiece parabola() { return bezier_piece({{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}}, {1, 1, 1}, 0, 1); }

// The same points as `piece`, traversed backwards over [start, end].
CurvePiece reversed(const CurvePiece& piece) {
    nurbs::Bezier span = piece.span();
    // Only the order of the control points changes, while start and end stay, so the point at t
    // moves to start + end - t. Weights travel with their homogeneous points.
    std::reverse(span.control_points.begin(), span.control_points.end());
    return {std::move(span), piece.depth()};
}

// The segments share x in [0.5, 1]. On `b` the parameter is x - 0.5 when it runs the same way,
// giving 0 to 0.5, and 1.5 - x when it runs the other way, giving 1 to 0.5. So `range_b` follows
// the direction of `a` and may run downwards.
TEST(CurveCurveSearch, CollinearSegmentsOverlapEndForEnd) {
    struct Row {
        const char* name;
        CurvePiece b;
        Interval range_b;
    };
    const Row rows[] = {
        {"SameWay", segment({0.5, 0, 0}, {1.5, 0, 0}), {{0.0}, {0.5}}},
        {"OppositeWay", segment({1.5, 0, 0}, {0.5, 0, 0}), {{1.0}, {0.5}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Search search{IntersectionOptions{}};
        search.visit(segment({0, 0, 0}, {1, 0, 0}), row.b);
        ASSERT_EQ(search.hits.size(), 1u);
        const auto* overlap = search.hits[0].get_if<Overlap>();
        ASSERT_NE(overlap, nullptr);
        EXPECT_EQ(overlap->range_a, (Interval{{0.5}, {1.0}}));
        EXPECT_EQ(overlap->range_b, row.range_b);
        // One visit settles the pair: collinear segments are not subdivided.
        EXPECT_EQ(search.budget, visit_budget - 1);
    }
}

TEST(CurveCurveSearch, RationalSegmentOverlapHasTheParametersOfItsPoints) {
    // Weights 1 and 3: the middle of the chord lies at span parameter 1/4.
    const CurvePiece a = bezier_piece({{0, 0, 0}, {1, 0, 0}}, {1, 3}, 0, 1);
    Search search{IntersectionOptions{}};
    search.visit(a, segment({0.5, 0, 0}, {1.5, 0, 0}));
    ASSERT_EQ(search.hits.size(), 1u);
    const auto* overlap = search.hits[0].get_if<Overlap>();
    ASSERT_NE(overlap, nullptr);
    // With these weights x(t) = 3t / (1 + 2t), and x(0.25) = 0.75 / 1.5 = 0.5. Taking the fraction
    // of the chord as the parameter would give 0.5 here instead.
    EXPECT_NEAR(overlap->range_a.start.value, 0.25, 1e-15);
    EXPECT_EQ(overlap->range_a.end.value, 1.0);
    fixtures::expect_near(a.span().point_at(overlap->range_a.start.value), {0.5, 0, 0}, 1e-15);
}

// The shared stretch has no length, so it is reported as a point and not as an overlap with equal
// ends.
TEST(CurveCurveSearch, CollinearSegmentsSharingAnEndMeetAtAPoint) {
    Search search{IntersectionOptions{}};
    search.visit(segment({0, 0, 0}, {1, 0, 0}), segment({1, 0, 0}, {2, 0, 0}));
    ASSERT_EQ(search.hits.size(), 1u);
    const auto* point = search.hits[0].get_if<Point>();
    ASSERT_NE(point, nullptr);
    fixtures::expect_near(point->point, {1, 0, 0}, 0.0);
    EXPECT_EQ(point->t_a, 1.0);
    EXPECT_EQ(point->t_b, 0.0);
}

// Curved spans that coincide give one overlap over the whole of both, not a string of points or
// partial overlaps. When `b` runs backwards, its range is 1 to 0, paired with 0 to 1 on `a`.
TEST(CurveCurveSearch, CoincidentSpansOverlapEndForEnd) {
    Search forward{IntersectionOptions{}};
    forward.visit(parabola(), parabola());
    ASSERT_EQ(forward.hits.size(), 1u);
    EXPECT_EQ(forward.hits[0], (CurveCurveIntersection{Overlap{{{0.0}, {1.0}}, {{0.0}, {1.0}}}}));

    Search backward{IntersectionOptions{}};
    backward.visit(parabola(), reversed(parabola()));
    ASSERT_EQ(backward.hits.size(), 1u);
    EXPECT_EQ(backward.hits[0], (CurveCurveIntersection{Overlap{{{0.0}, {1.0}}, {{1.0}, {0.0}}}}));
}

// x² = 0.25 at x = -0.5 and 0.5. The parabola has x = 2t - 1, so t_a is 0.25 or 0.75; the segment
// has x = 4t - 2, so t_b is 0.375 or 0.625. The number of hits is left open, so a crossing may be
// recorded more than once.
TEST(CurveCurveSearch, SubdividesDownToTheCrossings) {
    Search search{IntersectionOptions{}};
    search.visit(parabola(), segment({-2, 0.25, 0}, {2, 0.25, 0}));
    EXPECT_TRUE(search.incomplete.empty());
    ASSERT_FALSE(search.hits.empty());
    for (const CurveCurveIntersection& hit : search.hits) {
        const auto* point = hit.get_if<Point>();
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(std::fabs(point->point.x), 0.5, 1e-9);
        EXPECT_NEAR(point->t_a, point->point.x < 0 ? 0.25 : 0.75, 1e-9);
        EXPECT_NEAR(point->t_b, point->point.x < 0 ? 0.375 : 0.625, 1e-9);
    }
    EXPECT_LT(search.budget, visit_budget - 2);
}

// The parabola's control points reach no higher than y = 1 and the segment lies at y = 2. A visit
// is charged even when the boxes rule the pair out.
TEST(CurveCurveSearch, PiecesWhoseBoxesAreApartCostOneVisit) {
    Search search{IntersectionOptions{}};
    search.visit(parabola(), segment({-2, 2, 0}, {2, 2, 0}));
    EXPECT_TRUE(search.hits.empty());
    EXPECT_EQ(search.budget, visit_budget - 1);
}

// Both segments cross the parabola, so both visits have work to do on a budget of 3. The budget
// must stop at 0 without wrapping round, and the reason must not be added a second time.
TEST(CurveCurveSearch, AnExhaustedBudgetRaisesSearchLimitReachedOnce) {
    Search search{IntersectionOptions{}};
    search.budget = 3;
    search.visit(parabola(), segment({-2, 0.25, 0}, {2, 0.25, 0}));
    search.visit(parabola(), segment({-2, 0.5, 0}, {2, 0.5, 0}));
    EXPECT_EQ(search.budget, 0u);
    ASSERT_EQ(search.incomplete.size(), 1u);
    EXPECT_EQ(search.incomplete[0], IntersectionIncompleteReason::SearchLimitReached);
}

TEST(RefinePoint, ConvergesOnTheCrossingOfTwoSpans) {
    // The right half of the parabola, on [0.5, 1].
    const CurvePiece a = parabola().split().value().second;
    const auto point = refine_point(a, segment({-2, 0.25, 0}, {2, 0.25, 0}), IntersectionOptions{});
    ASSERT_TRUE(point.has_value());
    fixtures::expect_near(point->point, {0.5, 0.25, 0}, 1e-12);
    // The half keeps the parameters of the curve it was cut from: x = 0.5 is at 0.75, not at 0.5
    // as it would be if the half were renumbered from 0 to 1.
    EXPECT_NEAR(point->t_a, 0.75, 1e-12);
    EXPECT_NEAR(point->t_b, 0.625, 1e-12);
}

// The line y = -0.5 passes through the box of the parabola's control points, which reaches down to
// y = -1, but the curve itself stays at y >= 0. Overlapping boxes therefore prove no crossing.
TEST(RefinePoint, SpansThatMissGiveNothing) {
    EXPECT_FALSE(refine_point(parabola(), segment({-2, -0.5, 0}, {2, -0.5, 0}), IntersectionOptions{}).has_value());
    // Skew segments pass 1e-6 apart: the closest points are found but are too far.
    EXPECT_FALSE(
        refine_point(segment({0, 0, 0}, {1, 0, 0}), segment({0.5, -1, 1e-6}, {0.5, 1, 1e-6}), IntersectionOptions{})
            .has_value());
}

// The third argument says whether the second span is to be compared backwards. Both spans cover
// the same set of points, so only pairing them by parameter tells the directions apart: at t = 0
// one is at x = -1, the other at x = 1.
TEST(SameBezierSamples, TellsTheDirectionOfCoincidentSpans) {
    const CurvePiece a = parabola();
    EXPECT_TRUE(same_bezier_samples(a, a, false, 1e-9));
    EXPECT_FALSE(same_bezier_samples(a, a, true, 1e-9));
    EXPECT_TRUE(same_bezier_samples(a, reversed(a), true, 1e-9));
    EXPECT_FALSE(same_bezier_samples(a, reversed(a), false, 1e-9));
}

// Moving the middle control point by 0.001 shifts the curve by half that, 0.0005, at t = 0.5, far
// beyond the tolerance of 1e-9.
TEST(SameBezierSamples, RejectsSpansThatDepartOrStall) {
    const CurvePiece a = parabola();
    // Same ends, other middle.
    EXPECT_FALSE(
        same_bezier_samples(a, bezier_piece({{-1, 1, 0}, {0, -1.001, 0}, {1, 1, 0}}, {1, 1, 1}, 0, 1), false, 1e-9));
    // One point: no tangent to compare.
    const CurvePiece dot = segment({0, 0, 0}, {0, 0, 0});
    EXPECT_FALSE(same_bezier_samples(dot, dot, false, 1e-9));
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::curve_curve
