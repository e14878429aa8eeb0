#include "geometry/dim2/intersections/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vorel::geometry::dim2::intersections {
namespace {

constexpr CurveIntersectionOptions2 options{1e-9, 1e-10, 1e-9, 32, 1e-8, 48};

// The parabola y = x (2 - x) from (0, 0) to (2, 0) over [0, 1].
CurvePiece arch() { return CurvePiece(Bezier2{{{0, 0, 1}, {1, 2, 1}, {2, 0, 1}}, 2, 0.0, 1.0}, 0); }

// The arch over [0.5, 1], from x = 1 to x = 2.
CurvePiece right_half_of_arch() { return arch().split().value().second; }

CurvePiece segment(Point2 a, Point2 b) { return CurvePiece(Bezier2{{{a.x, a.y, 1}, {b.x, b.y, 1}}, 1, 0.0, 1.0}, 0); }

TEST(RefinePoint2, ConvergesToTheCrossingOfTwoSpans) {
    // y = 0.75 meets the arch at x = 0.5 and x = 1.5; the right half of the
    // arch only reaches the second.
    const CurvePiece flat = CurvePiece(Bezier2{{{0, 0.75, 1}, {1, 0.75, 1}, {2, 0.75, 1}}, 2, 0.0, 1.0}, 0);
    const auto point = refine_point(right_half_of_arch(), flat, options);
    ASSERT_TRUE(point.has_value());
    EXPECT_NEAR(point->point.x, 1.5, 1e-12);
    EXPECT_NEAR(point->point.y, 0.75, 1e-12);
    EXPECT_NEAR(point->t_a, 0.75, 1e-12);
    EXPECT_NEAR(point->t_b, 0.75, 1e-12);
}

TEST(RefinePoint2, AnswersNothingForSpansApart) {
    const CurvePiece high = CurvePiece(Bezier2{{{0, 3, 1}, {1, 3, 1}, {2, 3, 1}}, 2, 0.0, 1.0}, 0);
    EXPECT_FALSE(refine_point(arch(), high, options).has_value());
}

TEST(RefinePoint2, StaysInsideTheSpans) {
    // The crossing at x = 0.5 lies outside the right half of the arch: the
    // clamped iteration ends on the span's edge, away from the other curve.
    const CurvePiece flat = CurvePiece(Bezier2{{{0, 0.75, 1}, {0.5, 0.75, 1}, {1, 0.75, 1}}, 2, 0.0, 1.0}, 0);
    EXPECT_FALSE(refine_point(right_half_of_arch(), flat, options).has_value());
}

TEST(SameBezierSamples2, ComparesPointsAndTangentsBothWays) {
    const CurvePiece a = arch();
    const CurvePiece backwards(Bezier2{{{2, 0, 1}, {1, 2, 1}, {0, 0, 1}}, 2, 3.0, 5.0}, 0);
    EXPECT_TRUE(same_bezier_samples(a, a, false, 1e-9));
    EXPECT_FALSE(same_bezier_samples(a, a, true, 1e-9));
    EXPECT_TRUE(same_bezier_samples(a, backwards, true, 1e-9));
    EXPECT_FALSE(same_bezier_samples(a, backwards, false, 1e-9));

    // The same points with a different speed still pass; a shifted copy not.
    const CurvePiece lifted(Bezier2{{{0, 1e-6, 1}, {1, 2 + 1e-6, 1}, {2, 1e-6, 1}}, 2, 0.0, 1.0}, 0);
    EXPECT_FALSE(same_bezier_samples(a, lifted, false, 1e-9));
    EXPECT_TRUE(same_bezier_samples(a, lifted, false, 1e-5));

    // A span that stands still has no tangent to compare.
    const CurvePiece still(Bezier2{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 2, 0.0, 1.0}, 0);
    EXPECT_FALSE(same_bezier_samples(still, still, false, 1e-9));
}

TEST(Search2, VisitAfterTheBudgetOnlyRaisesTheReason) {
    Search search(options);
    search.budget = 1;
    search.visit(segment({0, 0}, {1, 0}), segment({0.5, -1}, {0.5, 1}));
    EXPECT_EQ(search.hits.size(), 1u);
    EXPECT_TRUE(search.incomplete.empty());
    search.visit(segment({0, 0}, {1, 0}), segment({0.5, -1}, {0.5, 1}));
    search.visit(segment({0, 0}, {1, 0}), segment({0.5, -1}, {0.5, 1}));
    EXPECT_EQ(search.hits.size(), 1u);
    ASSERT_EQ(search.incomplete.size(), 1u);
    EXPECT_EQ(search.incomplete[0], IntersectionIncompleteReason::SearchLimitReached);
}

TEST(Search2, SegmentsTouchingWithinTheStepSlackMeetAtTheEnd) {
    Search search(options);
    // b ends 5e-11 short of a, within the step slack of 1e-10: the hit is
    // the crossing of the lines, on a.
    search.visit(segment({0, 0}, {1, 0}), segment({0.5, 1}, {0.5, 5e-11}));
    ASSERT_EQ(search.hits.size(), 1u);
    const auto& point = std::get<CurveIntersection2::Point>(search.hits[0].value);
    EXPECT_NEAR(point.t_a, 0.5, 1e-12);
    EXPECT_EQ(point.point.y, 0.0);
    EXPECT_NEAR(point.t_b, 1.0, 1e-12);

    // 1e-6 short is a miss.
    Search miss(options);
    miss.visit(segment({0, 0}, {1, 0}), segment({0.5, 1}, {0.5, 1e-6}));
    EXPECT_TRUE(miss.hits.empty());
}

TEST(Search2, SplitsCurvedSpansToFindBothCrossings) {
    Search search(options);
    const CurvePiece flat = CurvePiece(Bezier2{{{0, 0.75, 1}, {1, 0.75, 1}, {2, 0.75, 1}}, 2, 0.0, 1.0}, 0);
    search.visit(arch(), flat);
    EXPECT_TRUE(search.incomplete.empty());
    ASSERT_GE(search.hits.size(), 2u);
    bool left = false;
    bool right = false;
    for (const auto& hit : search.hits) {
        const auto& point = std::get<CurveIntersection2::Point>(hit.value);
        EXPECT_NEAR(point.point.y, 0.75, 1e-9);
        left = left || std::fabs(point.point.x - 0.5) < 1e-9;
        right = right || std::fabs(point.point.x - 1.5) < 1e-9;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

// Near-parallel spans: the arch plus tilt * (x - root) (exact as a Bezier,
// x running linearly along the span) crosses the arch at x = root alone, at
// an angle of about `tilt`; the flat line y = 0 plus that tilt does the
// same. The two run within the tolerance only near the root: beyond a
// span's end the nearest they come is their gap at that end, so a root just
// past the end is a touch there (gap within the tolerance) or a miss.
TEST(Search2, NearParallelSpansMeetOnlyWhereTheyComeWithinTheTolerance) {
    struct Case {
        const char* name;
        bool curved;
        double tilt;
        double root;
        bool meet;
    };
    const Case cases[] = {
        {"arch crossing a tilted arch", true, 1e-4, 0.7, true},
        {"arch crossing a more tilted arch", true, 1e-3, 1.3, true},
        {"arch touching a tilted arch at its end", true, 1e-4, 2.0 + 5e-6, true},
        {"arch passing 9e-9 from a tilted arch's end", true, 1e-4, 2.0 + 2e-4, false},
        {"line crossing a tilted line", false, 1e-4, 0.4, true},
        {"line touching a tilted line at its start", false, 1e-4, -5e-6, true},
        {"line passing 2e-8 from a tilted line's start", false, 1e-4, -2e-4, false},
        {"line passing 1e-7 from a tilted line", false, 1e-4, -1e-3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto y = [&](double x) { return c.curved ? x * (2.0 - x) : 0.0; };
        const auto lifted = [&](double x, double control_y) {
            return HPoint2{x, control_y + c.tilt * (x - c.root), 1};
        };
        const double top = c.curved ? 2.0 : 0.0;
        const CurvePiece a(Bezier2{{{0, 0, 1}, {1, top, 1}, {2, 0, 1}}, 2, 0.0, 1.0}, 0);
        const CurvePiece b(Bezier2{{lifted(0, 0), lifted(1, top), lifted(2, 0)}, 2, 0.0, 1.0}, 0);
        Search search(options);
        search.visit(a, b);
        EXPECT_TRUE(search.incomplete.empty());
        EXPECT_EQ(!search.hits.empty(), c.meet);
        // The curves lie within the tolerance of each other within
        // tolerance / tilt of the root (or of the span's end nearest it).
        const double nearest_x = std::clamp(c.root, 0.0, 2.0);
        for (const auto& hit : search.hits) {
            const auto* found = std::get_if<CurveIntersection2::Point>(&hit.value);
            ASSERT_NE(found, nullptr);
            const auto& point = *found;
            EXPECT_NEAR(point.point.x, nearest_x, 2.0 * options.linear_tolerance / c.tilt);
            EXPECT_NEAR(point.point.y, y(point.point.x), options.linear_tolerance);
            EXPECT_NEAR(point.t_a, point.point.x / 2.0, 1e-6);
            EXPECT_NEAR(point.t_b, point.point.x / 2.0, 1e-6);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim2::intersections
