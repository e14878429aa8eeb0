/*
 * Checks how the sense of a boundary in a face's parameter plane picks the side its normal points
 * to. Loops are reduced to one signed area, positive when counter-clockwise, or to no area at all.
 * That result goes to the normal choice, which turns the normal for a clearly negative area and
 * falls back on the view's own flags when there is none. The squared extent, read from the same
 * polyline as the area, sets how small an area still counts as degenerate.
 */
#include "model/views/boundary_orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorel::model::views {
namespace {

using geometry::Point2;
using geometry::Vector3;
using Polyline = std::vector<Point2>;

const Polyline unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const Polyline clockwise_square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};

TEST(BoundaryOrientation, ShoelaceAreaIsSignedByDirection) {
    EXPECT_DOUBLE_EQ(closed_polyline_signed_area(unit_square), 1.0);
    EXPECT_DOUBLE_EQ(closed_polyline_signed_area(clockwise_square), -1.0);
    // Away from the origin the closing segment still counts.
    const Polyline shifted{{10, 10}, {12, 10}, {12, 13}};
    // The cross products are -20, 36 and, for the closing segment, -10; half their sum is 3.
    // Without the closing term the result would be 8.
    EXPECT_DOUBLE_EQ(closed_polyline_signed_area(shifted), 3.0);
    EXPECT_EQ(closed_polyline_signed_area(Polyline{{0, 0}, {5, 5}}), 0.0);
    EXPECT_EQ(closed_polyline_signed_area(Polyline{}), 0.0);
}

TEST(BoundaryOrientation, AreaOfLoopsFallsBackToTheFirstHoleNegated) {
    struct Row {
        const char* name;
        std::vector<Polyline> loops;
        // Empty means there is no boundary to read, which differs from 0.0, a boundary that
        // encloses nothing.
        std::optional<double> area;
    };
    const std::vector<Row> rows{
        {"no loops", {}, std::nullopt},
        {"outer chain", {unit_square, clockwise_square}, 1.0},
        {"outer of two points", {Polyline{{0, 0}, {1, 0}}}, 0.0},
        {"empty chain alone", {Polyline{}}, std::nullopt},
        {"empty chain then hole", {Polyline{}, clockwise_square}, 1.0},
        {"empty chain then empty hole", {Polyline{}, Polyline{}}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A hole runs opposite to its outer chain, so the clockwise square's -1 is negated to 1
        // when it stands in for an empty chain.
        EXPECT_EQ(boundary_signed_area_of_loops(row.loops), row.area);
    }
    // A hole too short to enclose anything gives negative zero.
    const std::vector<Polyline> short_hole{Polyline{}, Polyline{{0, 0}, {1, 1}}};
    const auto area = boundary_signed_area_of_loops(short_hole);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(*area, 0.0);
    // Negative zero compares equal to 0.0, so only the sign bit can tell the two apart.
    EXPECT_TRUE(std::signbit(*area));
}

TEST(BoundaryOrientation, NormalTurnsOnlyAgainstAClockwiseBoundary) {
    const Vector3 n{0, 0, 1};
    const Vector3 flipped{0, 0, -1};
    struct Row {
        const char* name;
        std::optional<double> area;
        // This flag and `reversed` matter only when `area` is empty; a present area decides alone,
        // even a degenerate one seen from a reversed view.
        bool loopless;
        bool reversed;
        Vector3 expected;
    };
    const std::vector<Row> rows{
        {"counter-clockwise", 1.0, false, false, n},
        {"clockwise", -1.0, false, true, flipped},
        {"clockwise beyond tolerance", -2e-9, false, false, flipped},
        {"degenerate area keeps the normal", -1e-10, false, true, n},
        {"negative zero keeps the normal", -0.0, false, true, n},
        {"no area, loopless, reversed", std::nullopt, true, true, flipped},
        {"no area, loopless, forward", std::nullopt, true, false, n},
        {"no area, with loops, reversed", std::nullopt, false, true, n},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Vector3 result = oriented_normal(n, row.area, row.loopless, row.reversed);
        // Plain equality lets the -0.0 that negating a zero component gives match the expected 0.
        EXPECT_EQ(result.x, row.expected.x);
        EXPECT_EQ(result.y, row.expected.y);
        EXPECT_EQ(result.z, row.expected.z);
    }
}

// The degenerate band scales with the boundary's squared size below unit
// size, so a clockwise square a few micrometres across still turns the
// normal while rounding noise of its size does not.
TEST(BoundaryOrientation, SmallBoundariesTellTheirSenseAtTheirOwnSize) {
    // The square's area is -9e-10, inside the degenerate band at unit size but well outside it at
    // the square's own extent.
    const double side = 3e-5;
    const Polyline tiny_clockwise{{0, 0}, {0, side}, {side, side}, {side, 0}};
    const std::vector<Polyline> loops{tiny_clockwise};
    const double extent = boundary_extent_squared(loops);
    // Width and height each add side squared, 9e-10, which makes 1.8e-9.
    EXPECT_DOUBLE_EQ(extent, 2 * side * side);
    const auto area = boundary_signed_area_of_loops(loops);
    ASSERT_TRUE(area.has_value());
    const Vector3 n{0, 0, 1};
    struct Row {
        const char* name;
        double area;
        double extent;
        double expected_z;
    };
    const std::vector<Row> rows{
        {"a clockwise square of 3e-5", *area, extent, -1.0},
        {"the same area read at unit size", *area, 1.0, 1.0},
        {"rounding noise of a small boundary", -1e-20, extent, 1.0},
        {"a large boundary keeps the unit band", -5e-10, 1e6, 1.0},
        {"a NaN extent keeps the unit band", -2e-9, std::nan(""), -1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(oriented_normal(n, row.area, false, false, row.extent).z, row.expected_z);
    }
    // The extent is read from the polyline whose area is read: the first
    // hole when the outer chain is empty.
    const std::vector<Polyline> hole_only{{}, unit_square};
    EXPECT_DOUBLE_EQ(boundary_extent_squared(hole_only), 2.0);
    // With no loops the extent is a plain zero, whereas the area is an empty optional.
    EXPECT_EQ(boundary_extent_squared(std::vector<Polyline>{}), 0.0);
}

}  // namespace
}  // namespace vorel::model::views
