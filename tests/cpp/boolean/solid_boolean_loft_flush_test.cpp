#include <gtest/gtest.h>

#include <cstddef>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "boolean/loft_fixtures.h"
#include "geometry/dim3/frame.h"
#include "modeling/faces.h"
#include "modeling/loft/loft_input.h"
#include "modeling/solids.h"

// Booleans of solids lofted through coaxial discs with blocks whose top or
// bottom face lies in the plane of an end disc: the lofted wall ends on the
// block's face along the disc's circle, which the marched section of the
// wall and the face follows only to the fitting's error.
namespace vorel::builders::boolean {
namespace {

using fixtures::expect_volume_identities;
using fixtures::frame_at;
using fixtures::lofted;
using fixtures::MakeSolid;
using fixtures::measured_boolean;
using geometry::Point3;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

MakeSolid block(const Point3& corner, double x, double y, double z) {
    return fixtures::maker([=] { return modeling::block_at_with(frame_at(corner), x, y, z); });
}

// The cone frustum through discs of radii 1 and 0.5, r = 1 - z / 2, and the
// vase through radii 1, 2, 1, r = 2 - (z - 1)^2.
constexpr double cone_volume = pi / 3.0 * (1.0 + 0.5 + 0.25);
constexpr double vase_volume = 86.0 * pi / 15.0;

// The cone's volume between the heights z0 and z1: a frustum, h / 3 times
// the sum of the end areas and their geometric mean.
double cone_between(double z0, double z1) {
    const double r0 = 1.0 - z0 / 2.0;
    const double r1 = 1.0 - z1 / 2.0;
    return pi * (z1 - z0) / 3.0 * (r0 * r0 + r0 * r1 + r1 * r1);
}

// The vase's volume between the heights z0 and z1: pi times the integral of
// (2 - t^2)^2 = 4 - 4 t^2 + t^4 over t = z - 1.
double vase_between(double z0, double z1) {
    const auto primitive = [](double t) { return 4.0 * t - 4.0 * t * t * t / 3.0 + t * t * t * t * t / 5.0; };
    return pi * (primitive(z1 - 1.0) - primitive(z0 - 1.0));
}

TEST(SolidBooleanLoftFlush, BlocksFlushWithAnEndDiscGiveExactVolumes) {
    struct Row {
        const char* name;
        MakeSolid lofted;
        double lofted_volume;
        MakeSolid tool;
        double tool_volume;
        // The exact volume of the common part.
        double common;
    };
    // The quadrant blocks hold the quarter x <= 0 <= y of the solid between
    // their heights, their sides through the axis at the angles 90 and 180
    // degrees; the slab holds all of it.
    const std::vector<Row> rows = {
        {"a quadrant block flush with the cone's top", lofted({1.0, 0.5}), cone_volume,
         block({-1.5, 0.0, 0.4}, 1.5, 1.5, 0.6), 1.35, cone_between(0.4, 1.0) / 4.0},
        {"a quadrant block flush with the cone's bottom", lofted({1.0, 0.5}), cone_volume,
         block({-1.5, 0.0, 0.0}, 1.5, 1.5, 0.5), 1.125, cone_between(0.0, 0.5) / 4.0},
        {"a slab flush with the cone's top", lofted({1.0, 0.5}), cone_volume, block({-2.0, -2.0, 0.4}, 4.0, 4.0, 0.6),
         9.6, cone_between(0.4, 1.0)},
        // Unit blocks with a corner at the bottom disc's centre hold a
        // quarter of the cone; the planes of their sides x = +-1 and
        // y = +-1 touch the bottom circle at one point each, from outside
        // the wall (on the seam for x = 1).
        {"a unit block on the cone's bottom centre", lofted({1.0, 0.5}), cone_volume,
         block({0.0, 0.0, 0.0}, 1.0, 1.0, 1.0), 1.0, cone_volume / 4.0},
        {"a unit block on the cone's bottom centre towards -x and -y", lofted({1.0, 0.5}), cone_volume,
         block({-1.0, -1.0, 0.0}, 1.0, 1.0, 1.0), 1.0, cone_volume / 4.0},
        {"a quadrant block flush with the vase's top", lofted({1.0, 2.0, 1.0}), vase_volume,
         block({-2.5, 0.0, 1.4}, 2.5, 2.5, 0.6), 3.75, vase_between(1.4, 2.0) / 4.0},
        {"a quadrant block flush with the vase's bottom", lofted({1.0, 2.0, 1.0}), vase_volume,
         block({-2.5, 0.0, 0.0}, 2.5, 2.5, 0.6), 3.75, vase_between(0.0, 0.6) / 4.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto common = measured_boolean(row.lofted, {row.tool}, BooleanOperation::Intersect);
        ASSERT_TRUE(common.has_value());
        EXPECT_NEAR(*common, row.common, 1e-9 * row.lofted_volume);
        expect_volume_identities(row.lofted, row.tool, row.lofted_volume, row.tool_volume);
    }
}

TEST(SolidBooleanLoftFlush, BlocksOverPartOfAnEndDiscKeepTheVolumeIdentities) {
    // Each block's top or bottom face holds an arc of the end circle between
    // two of its sides, which cross the wall.
    struct Row {
        const char* name;
        MakeSolid lofted;
        double lofted_volume;
        MakeSolid tool;
        double tool_volume;
    };
    const std::vector<Row> rows = {
        {"the cone's top", lofted({1.0, 0.5}), cone_volume, block({-0.2, 0.1, 0.4}, 1.0, 1.0, 0.6), 0.6},
        {"the cone's top, over a corner", lofted({1.0, 0.5}), cone_volume, block({-0.9, -0.9, 0.4}, 1.0, 1.0, 0.6),
         0.6},
        {"the cone's bottom, across the seam", lofted({1.0, 0.5}), cone_volume, block({0.3, -0.6, 0.0}, 1.0, 1.0, 0.6),
         0.6},
        {"the vase's top", lofted({1.0, 2.0, 1.0}), vase_volume, block({0.3, -0.6, 1.4}, 1.0, 1.0, 0.6), 0.6},
        {"the vase's bottom", lofted({1.0, 2.0, 1.0}), vase_volume, block({-0.2, 0.1, 0.0}, 1.0, 1.0, 0.6), 0.6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_volume_identities(row.lofted, row.tool, row.lofted_volume, row.tool_volume);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
