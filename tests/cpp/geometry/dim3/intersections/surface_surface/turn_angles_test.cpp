/*
 * Checks that turn_angles multiplies each fraction of a turn by 2 pi, keeps the input order and
 * does not reduce to one turn: 1.5 gives 3 pi and -0.5 gives -pi.
 */
#include "geometry/dim3/intersections/surface_surface/turn_angles.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

TEST(TurnAngles, FractionsBecomeAnglesInOrderWithoutWrapping) {
    const std::vector<double> fractions{0.0, 0.25, 1.0, 1.5, -0.5};
    const std::vector<double> expected{0.0, std::numbers::pi / 2.0, 2.0 * std::numbers::pi, 3.0 * std::numbers::pi,
                                       -std::numbers::pi};
    EXPECT_EQ(turn_angles(fractions), expected);
    EXPECT_TRUE(turn_angles({}).empty());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
