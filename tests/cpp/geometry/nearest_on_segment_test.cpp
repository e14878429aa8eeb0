#include "geometry/nearest_on_segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel::geometry {
namespace {

// Segments with the nearest point worked out by hand: the foot inside, the
// foot beyond either end (clamped to it), a point on the segment, and a
// segment without length, whose nearest point is its start.
TEST(NearestOnSegment, ClampsTheFootToTheSegment) {
    struct Row {
        const char* name;
        Point2 p;
        Point2 a;
        Point2 b;
        Point2 nearest;
        double distance;
    };
    const Row rows[] = {
        {"foot inside", {1, 2}, {0, 0}, {4, 0}, {1, 0}, 2},
        {"foot inside, slanted", {0, 2}, {0, 0}, {2, 2}, {1, 1}, std::sqrt(2.0)},
        {"beyond the end", {7, 4}, {0, 0}, {4, 0}, {4, 0}, 5},
        {"before the start", {-3, -4}, {0, 0}, {4, 0}, {0, 0}, 5},
        {"on the segment", {2.5, 0}, {0, 0}, {4, 0}, {2.5, 0}, 0},
        {"no length", {3, 4}, {0, 0}, {0, 0}, {0, 0}, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Point2 nearest = nearest_on_segment(row.p, row.a, row.b);
        EXPECT_NEAR(nearest.x, row.nearest.x, 1e-15);
        EXPECT_NEAR(nearest.y, row.nearest.y, 1e-15);
        EXPECT_NEAR(distance_to_segment(row.p, row.a, row.b), row.distance, 1e-15);
        // The same segment in space, lifted to z = 1 with p above it by 3:
        // the nearest point is lifted with it, the distance grows by
        // Pythagoras.
        const Point3 nearest3 = nearest_on_segment(Point3{row.p.x, row.p.y, 4}, Point3{row.a.x, row.a.y, 1},
                                                   Point3{row.b.x, row.b.y, 1});
        EXPECT_NEAR(nearest3.x, row.nearest.x, 1e-15);
        EXPECT_NEAR(nearest3.y, row.nearest.y, 1e-15);
        EXPECT_EQ(nearest3.z, 1.0);
        EXPECT_NEAR(distance_to_segment(Point3{row.p.x, row.p.y, 4}, Point3{row.a.x, row.a.y, 1},
                                        Point3{row.b.x, row.b.y, 1}),
                    std::hypot(row.distance, 3.0), 1e-14);
    }
}

// A segment whose squared length is not a number has no foot to trust: the
// start stands for it, as for a segment without length.
TEST(NearestOnSegment, TakesTheStartOfASegmentWithoutAMeasurableLength) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Point2 nearest = nearest_on_segment(Point2{3, 4}, Point2{0, 0}, Point2{nan, 0});
    EXPECT_EQ(nearest, (Point2{0, 0}));
    EXPECT_EQ(distance_to_segment(Point3{0, 3, 4}, {0, 0, 0}, {0, 0, nan}), 5.0);
}

}  // namespace
}  // namespace vorel::geometry
