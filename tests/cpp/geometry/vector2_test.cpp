/*
 * Checks that Vector2 keeps length and direction correct where squaring the components would
 * overflow or underflow, and that zero, infinite and NaN input still gives the usual answers.
 */
#include "geometry/vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel::geometry {
namespace {

TEST(Vector2, LengthAndDirectionHoldAcrossTheWholeFiniteRange) {
    struct Row {
        const char* name;
        Vector2 v;
        double length;
    };
    // Squaring 3e200 gives 9e400, beyond the range of double, and squaring 3e-200 gives zero. In
    // the subnormal row the tolerance itself rounds to zero, so the length must be exact.
    const Row rows[] = {
        {"ordinary", {3, -4}, 5},
        {"squares overflow", {3e200, 4e200}, 5e200},
        {"near the largest double", {1e308, -1e308}, std::sqrt(2.0) * 1e308},
        {"squares underflow", {-3e-200, 4e-200}, 5e-200},
        {"subnormal", {0, 5e-320}, 5e-320},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.v.length(), row.length, row.length * 1e-15);
        const Vector2 unit = row.v.normalized();
        EXPECT_NEAR(unit.length(), 1.0, 1e-15);
        EXPECT_NEAR(dot(unit, row.v / row.length), 1.0, 1e-15);
    }
}

TEST(Vector2, LengthOfZeroInfiniteAndNanVectorsKeepsThePlainAnswer) {
    EXPECT_EQ((Vector2{0, 0}).length(), 0.0);
    EXPECT_EQ((Vector2{-std::numeric_limits<double>::infinity(), 1}).length(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan((Vector2{std::nan(""), 1e300}).length()));
    EXPECT_TRUE(std::isnan((Vector2{1, std::nan("")}).length()));
}

TEST(Vector2, ZeroTestUsesTheSquaredLengthTolerance) {
    // Squared lengths are 1e-18, which still counts as zero, and 2.25e-18, which does not.
    EXPECT_TRUE((Vector2{0, 1e-9}).is_zero());
    EXPECT_FALSE((Vector2{1.5e-9, 0}).is_zero());
}

}  // namespace
}  // namespace vorel::geometry
