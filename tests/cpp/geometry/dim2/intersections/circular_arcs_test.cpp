/*
 * Checks two steps of circle geometry: recovering a circle from a rational quadratic Bezier span,
 * and finding where two circles meet. The first group turns known circles into arc spans, reads
 * the circle back and compares, then feeds in near misses that must give no value. The second
 * group crosses a unit circle with others placed around the tolerance, where the answer is no
 * point, one, two, or no value at all.
 */
#include "geometry/dim2/intersections/circular_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/dim2/ellipse2.h"

namespace vorel::geometry::dim2::intersections {
namespace {

// A curve that fails to build records a test failure and yields an empty list, so a loop over the
// result would run zero times. Callers that index into it must check for emptiness first.
std::vector<Bezier2> spans_of(const std::expected<NurbsCurve2, NurbsError>& curve) {
    EXPECT_TRUE(curve.has_value());
    if (!curve) return {};
    auto spans = curve->bezier_spans();
    EXPECT_TRUE(spans.has_value());
    return spans.value_or(std::vector<Bezier2>{});
}

TEST(CircleOfSpan, RecoversTheCircleOfEveryArcSpan) {
    struct Row {
        const char* name;
        Circle2 circle;
        double from;
        double to;
    };
    const Row rows[] = {
        {"counter-clockwise, most of a turn", {{2, -1}, {1, 0}, {0, 1}, 3}, 0.3, 5.0},
        {"clockwise, turned axes", {{-4, 7}, {0.6, 0.8}, {0.8, -0.6}, 0.25}, -1.0, 2.0},
        {"small arc far out", {{1e4, -3e3}, {1, 0}, {0, 1}, 1e-3}, 1.0, 1.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Bezier2> spans = spans_of(row.circle.arc_nurbs(row.from, row.to));
        ASSERT_FALSE(spans.empty());
        // A half of a span has unequal end weights, and is an arc as well.
        auto halves = spans.front().subdivide((spans.front().start + 2 * spans.front().end) / 3);
        // The split sits two thirds of the way along: a span on [0, 3] would be cut at 2, which
        // gives two arcs of different size.
        ASSERT_TRUE(halves.has_value());
        spans.push_back(halves->first);
        spans.push_back(halves->second);
        // Rounding error grows with the size of the coordinates, so the bounds scale with them.
        // For the circle far out the scale is about 10440, which allows an error of about 1e-8 on
        // a radius of 1e-3.
        const double scale = std::hypot(row.circle.center.x, row.circle.center.y) + row.circle.radius;
        for (const Bezier2& span : spans) {
            const auto circle = circle_of_span(span);
            ASSERT_TRUE(circle.has_value());
            EXPECT_NEAR(circle->center.x, row.circle.center.x, 1e-12 * scale);
            EXPECT_NEAR(circle->center.y, row.circle.center.y, 1e-12 * scale);
            EXPECT_NEAR(circle->radius, row.circle.radius, 1e-12 * scale);
        }
    }
}

TEST(CircleOfSpan, RefusesOtherSpans) {
    const Ellipse2 ellipse{{0, 0}, {1, 0}, {0, 1}, 2.0, 1.0};
    for (const Bezier2& span : spans_of(ellipse.arc_nurbs(0.2, 4.0))) EXPECT_FALSE(circle_of_span(span).has_value());
    // A parabola (equal weights) with equal legs, and a cubic.
    EXPECT_FALSE(circle_of_span(Bezier2{{{0, 0, 1}, {1, 1, 1}, {2, 0, 1}}, 2, 0.0, 1.0}).has_value());
    EXPECT_FALSE(circle_of_span(Bezier2{{{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}}, 3, 0.0, 1.0}).has_value());
    // A quarter circle's form with its middle weight off by 1e-6.
    const double w = std::sqrt(0.5);
    // Control points are homogeneous, (w x, w y, w). The middle one is the corner (1, 1) with
    // weight cos 45 degrees, about 0.7071, as a quarter circle needs.
    EXPECT_TRUE(circle_of_span(Bezier2{{{1, 0, 1}, {w, w, w}, {0, 1, 1}}, 2, 0.0, 1.0}).has_value());
    // Adding 1e-6 to all three numbers leaves the corner at (1, 1) and changes the weight alone,
    // so the refusal cannot come from the legs.
    EXPECT_FALSE(
        circle_of_span(Bezier2{{{1, 0, 1}, {w + 1e-6, w + 1e-6, w + 1e-6}, {0, 1, 1}}, 2, 0.0, 1.0}).has_value());
    // A straight span and one whose points coincide.
    EXPECT_FALSE(circle_of_span(Bezier2{{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}, 2, 0.0, 1.0}).has_value());
    EXPECT_FALSE(circle_of_span(Bezier2{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 2, 0.0, 1.0}).has_value());
}

TEST(CircleCrossings, AnswersByTheCirclesPlaces) {
    constexpr double tolerance = 1e-9;
    const Circle2 unit{{0, 0}, {1, 0}, {0, 1}, 1.0};
    const auto circle = [](Point2 centre, double radius) { return Circle2{centre, {1, 0}, {0, 1}, radius}; };
    struct Row {
        const char* name;
        Circle2 other;
        // -1: the circles are one.
        int points;
    };
    // For nearly equal circles the count follows from the distance of the centres against the
    // difference of the radii: 1e-7 against 2e-7 gives none, 1e-7 against 1e-7 a touch, 1e-7
    // against 5e-8 two points. In the last row both are 3e-10, together below the tolerance of
    // 1e-9.
    const Row rows[] = {
        {"concentric, 1e-7 wider", circle({0, 0}, 1 + 1e-7), 0},
        {"concentric, 1e-8 narrower", circle({0, 0}, 1 - 1e-8), 0},
        {"inside, 1e-7 off the centre, 2e-7 narrower", circle({1e-7, 0}, 1 - 2e-7), 0},
        {"far beside", circle({3, 0}, 0.5), 0},
        {"touching inside", circle({0, 1e-7}, 1 + 1e-7), 1},
        {"touching outside", circle({0, 3}, 2), 1},
        {"centres 1e-7 apart, radii 5e-8 apart", circle({0, 1e-7}, 1 + 5e-8), 2},
        {"equal radii, centres 1e-7 apart", circle({1e-7, 0}, 1), 2},
        {"crossing at right angles", circle({1, 1}, 1), 2},
        {"the same within the tolerance", circle({3e-10, 0}, 1 + 3e-10), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = circle_crossings(unit, row.other, tolerance);
        // Circles that coincide give no value, which callers must tell apart from the empty list
        // of circles that do not meet.
        if (row.points < 0) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), static_cast<std::size_t>(row.points));
        for (const Point2& p : *found) {
            EXPECT_NEAR(distance(p, unit.center), unit.radius, 1e-12);
            EXPECT_NEAR(distance(p, row.other.center), row.other.radius, tolerance);
        }
    }
    // Two crossings lie apart, mirrored in the line of centres (the y axis).
    const auto crossing = circle_crossings(unit, circle({0, 1e-7}, 1 + 5e-8), tolerance);
    ASSERT_TRUE(crossing && crossing->size() == 2);
    EXPECT_NEAR((*crossing)[0].x, -(*crossing)[1].x, 1e-12);
    EXPECT_NEAR((*crossing)[0].y, (*crossing)[1].y, 1e-12);
    // Subtracting the two circle equations gives y of about -0.5, hence x of about 0.866 either
    // way. The bound rules out two hits crowded together near the axis.
    EXPECT_GT(std::fabs((*crossing)[0].x), 0.5);
    // Touching inside at the far side from the wider circle's centre.
    const auto touch = circle_crossings(unit, circle({0, 1e-7}, 1 + 1e-7), tolerance);
    ASSERT_TRUE(touch && touch->size() == 1);
    EXPECT_NEAR(touch->front().x, 0.0, 1e-12);
    // The wider circle's lowest point is 1e-7 - (1 + 1e-7) = -1, on the unit circle, while its top
    // is 2e-7 above it.
    EXPECT_NEAR(touch->front().y, -1.0, 1e-12);
}

}  // namespace
}  // namespace vorel::geometry::dim2::intersections
