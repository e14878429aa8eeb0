/*
 * Checks when a point list is replaced by the straight chord from its first to its last point. The
 * points must lie within tolerance of that chord and advance along it from end to end.
 */
#include "geometry/dim3/intersections/surface_surface/fitting/analytic_recognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

TEST(RecognizeLine, TakesTheChordWhenEveryPointLiesOnIt) {
    const std::vector<Point3> points{{1, 0, 0}, {1.5, 1e-6, 0}, {2.5, 0, 0}, {3, 0, 0}};
    const auto line = recognize_line(points, 1e-5);
    ASSERT_TRUE(line.has_value());
    const Line* record = line->curve.get_if<Line>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->axis.origin, (Point3{1, 0, 0}));
    EXPECT_EQ(record->axis.direction, (Vector3{1, 0, 0}));
    // The scale is the chord length, 3 - 1 = 2, so the interval is 0 to 1 and x = 1.5 gets (1.5 -
    // 1) / 2 = 0.25.
    EXPECT_EQ(record->scale, 2.0);
    EXPECT_EQ(line->parameters, (std::vector<double>{0.0, 0.25, 0.75, 1.0}));
    EXPECT_EQ(line->interval, (Interval{{0.0}, {1.0}}));
}

TEST(RecognizeLine, RejectsPointsOffOrBackAlongTheChord) {
    struct Row {
        const char* name;
        std::vector<Point3> points;
    };
    // "TurnsBack" and "BeyondAnEnd" keep every point on the chord's line, so distance alone would
    // accept them; "EndsTogether" has a chord of zero length and thus no direction.
    const Row rows[] = {
        {"OffTheChord", {{0, 0, 0}, {0.5, 1e-3, 0}, {1, 0, 0}}},
        {"TurnsBack", {{0, 0, 0}, {0.6, 0, 0}, {0.4, 0, 0}, {1, 0, 0}}},
        {"BeyondAnEnd", {{0, 0, 0}, {1.5, 0, 0}, {1, 0, 0}}},
        {"EndsTogether", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
        {"NotANumber", {{0, 0, 0}, {std::nan(""), 0, 0}, {1, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(recognize_line(row.points, 1e-5).has_value());
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
