/*
 * Tests the vector operations in three dimensions and the way points and vectors combine. Simple
 * algebra is partly checked at compile time, tolerance tests use values on either side of the
 * limit, and length tests cover magnitudes whose squares leave the range of double.
 */
#include "geometry/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/point3.h"

namespace vorel::geometry {
namespace {

TEST(Vector3, CrossProductIsRightHanded) {
    static_assert(cross(Vector3{1, 0, 0}, Vector3{0, 1, 0}) == Vector3{0, 0, 1});
    static_assert(cross(Vector3{0, 1, 0}, Vector3{0, 0, 1}) == Vector3{1, 0, 0});
    static_assert(cross(Vector3{0, 0, 1}, Vector3{1, 0, 0}) == Vector3{0, 1, 0});
    // By components: 3*7 - 4*6 = -3, 4*5 - 2*7 = 6 and 2*6 - 3*5 = -3.
    EXPECT_EQ(cross(Vector3{2, 3, 4}, Vector3{5, 6, 7}), (Vector3{-3, 6, -3}));
}

TEST(Vector3, ZeroTestUsesTheSquaredLengthTolerance) {
    EXPECT_TRUE((Vector3{1e-9, 0, 0}).is_zero());
    EXPECT_FALSE((Vector3{1.5e-9, 0, 0}).is_zero());
}

TEST(Vector3, ParallelAndPerpendicularTestsUseTheAngleTolerance) {
    const Vector3 x{1, 0, 0};
    // Opposite directions count as parallel too. The tilt of 1e-12 passes and the one of 2e-9
    // fails, so the limit lies between them.
    EXPECT_TRUE(is_parallel(x, Vector3{1, 1e-12, 0}));
    EXPECT_TRUE(is_parallel(x, Vector3{-1, 0, 0}));
    EXPECT_FALSE(is_parallel(x, Vector3{1, 2e-9, 0}.normalized()));
    EXPECT_TRUE(is_perpendicular(x, Vector3{5e-10, 1, 0}));
    // The deviation from a right angle is about 1e-8 here and 5e-10 in the accepted case above.
    EXPECT_FALSE(is_perpendicular(x, Vector3{1e-8, 0, 1}));
}

TEST(Vector3, LengthAndDirectionHoldAcrossTheWholeFiniteRange) {
    struct Row {
        const char* name;
        Vector3 v;
        double length;
    };
    // Large and small components sit on different axes from row to row, so scaling must not depend
    // on which component is largest.
    const Row rows[] = {
        {"ordinary", {3, 4, 12}, 13},
        {"squares overflow", {3e200, 4e200, 0}, 5e200},
        {"near the largest double", {1e308, 0, -1e308}, std::sqrt(2.0) * 1e308},
        {"squares underflow", {3e-200, 0, 4e-200}, 5e-200},
        {"subnormal", {0, 5e-320, 0}, 5e-320},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.v.length(), row.length, row.length * 1e-15);
        const Vector3 unit = row.v.normalized();
        EXPECT_NEAR(unit.length(), 1.0, 1e-15);
        // A unit vector of length 1 could still point the wrong way; a dot product of 1 with the
        // expected direction rules that out.
        EXPECT_NEAR(dot(unit, row.v / row.length), 1.0, 1e-15);
    }
}

TEST(Vector3, LengthOfZeroInfiniteAndNanVectorsKeepsThePlainAnswer) {
    EXPECT_EQ((Vector3{0, 0, 0}).length(), 0.0);
    EXPECT_EQ((Vector3{std::numeric_limits<double>::infinity(), 1, 0}).length(),
              std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan((Vector3{std::nan(""), 1e300, 0}).length()));
    EXPECT_TRUE(std::isnan((Vector3{std::nan(""), 1, 0}).length()));
}

TEST(Point3, DifferencesAreVectorsAndPointsMoveByVectors) {
    constexpr Point3 a{1, 2, 3};
    constexpr Point3 b{4, 6, 3};
    // Subtracting points yields a vector, and adding it to the first point leads back to the
    // second. Its components 3, 4, 0 give the distance 5 below.
    static_assert(b - a == Vector3{3, 4, 0});
    static_assert(a + (b - a) == b);
    static_assert(midpoint(a, b) == Point3{2.5, 4, 3});
    EXPECT_EQ(distance(a, b), 5.0);
}

}  // namespace
}  // namespace vorel::geometry
