/*
 * Tests the planar geometry behind corner rounding, on supports that are either unbounded lines or
 * full circles. A circle of radius r that touches two supports has its centre where their offsets
 * by r meet, and it touches each support at the foot of that centre. The tests take these three
 * steps in turn: offsets, meeting_points and foot. Results come in a fixed order, which the tests
 * check along with the values.
 */
#include "blend/corner/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorel::builders::blend::corner {
namespace {

using geometry::Point2;

// The sizes must agree before the loop may index both lists, and points are matched by position,
// so a right set in the wrong order fails.
void expect_points(const std::vector<Point2>& actual, const std::vector<Point2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << i;
    }
}

TEST(CornerSupport, OffsetsALineToItsLeftThenItsRight) {
    // Left is seen along the direction: for (1,0) it is +y, so y = 1 moves to 3 first and then to
    // -1.
    const Support line{Support::Line{{1, 1}, {1, 0}}};
    const auto offsets = line.offsets(2.0);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0], (Support{Support::Line{{1, 3}, {1, 0}}}));
    EXPECT_EQ(offsets[1], (Support{Support::Line{{1, -1}, {1, 0}}}));
}

TEST(CornerSupport, OffsetsACircleOutwardsThenInwardsWhileARadiusRemains) {
    struct Case {
        const char* name;
        double radius;
        double distance;
        std::vector<double> radii;
    };
    // The radii are r + d and |r - d|. Radius 1 with distance 3 passes the centre and gives 2,
    // while 2 with 2 would shrink to a point and is left out.
    const Case cases[] = {
        {"both", 3.0, 1.0, {4.0, 2.0}},
        {"inner past the centre", 1.0, 3.0, {4.0, 2.0}},
        {"inner of zero radius dropped", 2.0, 2.0, {4.0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto offsets = Support{Support::Circle{{5, 6}, row.radius}}.offsets(row.distance);
        ASSERT_EQ(offsets.size(), row.radii.size());
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const auto& circle = std::get<Support::Circle>(offsets[i].value);
            EXPECT_EQ(circle.center, (Point2{5, 6}));
            EXPECT_DOUBLE_EQ(circle.radius, row.radii[i]);
        }
    }
}

TEST(CornerSupport, MeetingPointsComeInAFixedOrder) {
    const double h = std::sqrt(3.0);
    struct Case {
        const char* name;
        Support first;
        Support second;
        std::vector<Point2> points;
    };
    // With a line involved, the points follow the line's direction whichever argument it is: at
    // height 1 the circle of radius 2 is met at x = -sqrt(3) and sqrt(3), and the reversed line
    // swaps them. Concentric circles give no points even when they coincide.
    const std::vector<Case> cases = {
        {"two circles, left of the centre line first",
         Support{Support::Circle{{0, 0}, 2}},
         Support{Support::Circle{{2, 0}, 2}},
         {{1, h}, {1, -h}}},
        {"touching circles give the point twice",
         Support{Support::Circle{{0, 0}, 1}},
         Support{Support::Circle{{2, 0}, 1}},
         {{1, 0}, {1, 0}}},
        {"circles apart", Support{Support::Circle{{0, 0}, 1}}, Support{Support::Circle{{3, 0}, 1}}, {}},
        {"circle inside another", Support{Support::Circle{{0, 0}, 5}}, Support{Support::Circle{{1, 0}, 1}}, {}},
        {"concentric circles", Support{Support::Circle{{0, 0}, 1}}, Support{Support::Circle{{0, 0}, 1}}, {}},
        {"line and circle, backwards first",
         Support{Support::Line{{-5, 1}, {1, 0}}},
         Support{Support::Circle{{0, 0}, 2}},
         {{-h, 1}, {h, 1}}},
        {"circle and line, along the line",
         Support{Support::Circle{{0, 0}, 2}},
         Support{Support::Line{{5, 1}, {-1, 0}}},
         {{h, 1}, {-h, 1}}},
        {"line missing the circle", Support{Support::Line{{0, 3}, {1, 0}}}, Support{Support::Circle{{0, 0}, 2}}, {}},
        {"two lines", Support{Support::Line{{0, 2}, {1, 0}}}, Support{Support::Line{{3, 0}, {0, 1}}}, {{3, 2}}},
        {"parallel lines", Support{Support::Line{{0, 2}, {1, 0}}}, Support{Support::Line{{0, 0}, {-1, 0}}}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        expect_points(meeting_points(row.first, row.second), row.points);
    }
}

TEST(CornerSupport, FootLiesOnTheSupport) {
    const Support line{Support::Line{{0, 1}, {1, 0}}};
    EXPECT_EQ(line.foot({4, 7}), (Point2{4, 1}));
    const Support circle{Support::Circle{{1, 1}, 2}};
    const auto foot = circle.foot({1, 5});
    ASSERT_TRUE(foot.has_value());
    EXPECT_NEAR(foot->x, 1.0, 1e-15);
    EXPECT_NEAR(foot->y, 3.0, 1e-15);
    // From the centre all points of the circle are equally near, so there is no foot to return.
    EXPECT_FALSE(circle.foot({1, 1}).has_value());
}

}  // namespace
}  // namespace vorel::builders::blend::corner
