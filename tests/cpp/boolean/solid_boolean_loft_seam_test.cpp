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

// Booleans of solids lofted through coaxial discs with tools over the seam
// of their walls (the line through the angle 0 of the circles), whose
// sections cross the seam and come back across it.
namespace vorel::builders::boolean {
namespace {

using fixtures::expect_volume_identities;
using fixtures::frame_at;
using fixtures::lofted;
using fixtures::MakeSolid;
using geometry::Point3;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

MakeSolid block(const Point3& corner, double x, double y, double z) {
    return fixtures::maker([=] { return modeling::block_at_with(frame_at(corner), x, y, z); });
}

MakeSolid ball(const Point3& centre, double radius) {
    return fixtures::maker([=] { return modeling::sphere_at_with(frame_at(centre), radius); });
}

// The cone frustum through discs of radii 1 and 0.5 and the vase through
// radii 1, 2, 1, whose wall is r = 2 - (z - 1)^2.
constexpr double cone_volume = pi / 3.0 * (1.0 + 0.5 + 0.25);
constexpr double vase_volume = 86.0 * pi / 15.0;

TEST(SolidBooleanLoftSeam, ToolsOverTheSeamKeepTheVolumeIdentities) {
    struct Row {
        const char* name;
        MakeSolid lofted;
        double lofted_volume;
        MakeSolid tool;
        double tool_volume;
    };
    const std::vector<Row> rows = {
        {"block across the cone's seam", lofted({1.0, 0.5}), cone_volume, block({0.5, -0.25, 0.1}, 1.0, 0.5, 0.5),
         0.25},
        {"ball across the cone's seam and top", lofted({1.0, 0.5}), cone_volume, ball({0.5, 0.2, 0.8}, 0.5),
         4.0 / 3.0 * pi * 0.125},
        {"block across the vase's seam", lofted({1.0, 2.0, 1.0}), vase_volume, block({1.5, -0.25, 0.5}, 1.0, 0.5, 1.0),
         0.5},
        {"ball centred on the vase's seam", lofted({1.0, 2.0, 1.0}), vase_volume, ball({1.5, 0.0, 1.2}, 0.5),
         4.0 / 3.0 * pi * 0.125},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_volume_identities(row.lofted, row.tool, row.lofted_volume, row.tool_volume);
    }
}

TEST(SolidBooleanLoftSeam, BallsWhosePoleLiesBesideTheWallKeepTheVolumeIdentities) {
    // The balls' top poles lie 3.3e-3 outside the vase's wall, one across
    // the seam and one across the line at the angle 90 degrees: the patch
    // that holds a pole has a normal cone only about the ball's centre.
    for (const Point3& centre : {Point3{1.5, 0.2, 1.2}, Point3{0.2, 1.5, 1.2}}) {
        SCOPED_TRACE(centre.x);
        expect_volume_identities(lofted({1.0, 2.0, 1.0}), ball(centre, 0.5), vase_volume, 4.0 / 3.0 * pi * 0.125);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
