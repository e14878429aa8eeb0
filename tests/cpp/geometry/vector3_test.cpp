#include "geometry/vector3.h"

#include <gtest/gtest.h>

#include "geometry/point3.h"

namespace vorel::geometry {
namespace {

TEST(Vector3, CrossProductIsRightHanded) {
    static_assert(cross(Vector3{1, 0, 0}, Vector3{0, 1, 0}) == Vector3{0, 0, 1});
    static_assert(cross(Vector3{0, 1, 0}, Vector3{0, 0, 1}) == Vector3{1, 0, 0});
    static_assert(cross(Vector3{0, 0, 1}, Vector3{1, 0, 0}) == Vector3{0, 1, 0});
    EXPECT_EQ(cross(Vector3{2, 3, 4}, Vector3{5, 6, 7}), (Vector3{-3, 6, -3}));
}

TEST(Vector3, ZeroTestUsesTheSquaredLengthTolerance) {
    EXPECT_TRUE((Vector3{1e-9, 0, 0}).is_zero());
    EXPECT_FALSE((Vector3{1.5e-9, 0, 0}).is_zero());
}

TEST(Vector3, ParallelAndPerpendicularTestsUseTheAngleTolerance) {
    const Vector3 x{1, 0, 0};
    EXPECT_TRUE(is_parallel(x, Vector3{1, 1e-12, 0}));
    EXPECT_TRUE(is_parallel(x, Vector3{-1, 0, 0}));
    EXPECT_FALSE(is_parallel(x, Vector3{1, 2e-9, 0}.normalized()));
    EXPECT_TRUE(is_perpendicular(x, Vector3{5e-10, 1, 0}));
    EXPECT_FALSE(is_perpendicular(x, Vector3{1e-8, 0, 1}));
}

TEST(Point3, DifferencesAreVectorsAndPointsMoveByVectors) {
    constexpr Point3 a{1, 2, 3};
    constexpr Point3 b{4, 6, 3};
    static_assert(b - a == Vector3{3, 4, 0});
    static_assert(a + (b - a) == b);
    static_assert(midpoint(a, b) == Point3{2.5, 4, 3});
    EXPECT_EQ(distance(a, b), 5.0);
}

}  // namespace
}  // namespace vorel::geometry
