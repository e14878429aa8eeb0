#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "boolean/operations.h"
#include "boolean/solid_boolean.h"
#include "boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;

// The volume and face count of the one valid solid that `operation` gives
// on the two tori; none (after a failed expectation) when it refuses.
std::optional<fixtures::MeasuredSolid> measured(const Frame& a, const Frame& b, BooleanOperation operation) {
    const auto ring = [](const Frame& frame) {
        return fixtures::maker([=] { return modeling::torus_at_with(frame, 2.0, 0.5); });
    };
    return fixtures::measured_boolean_solid(ring(a), {ring(b)}, operation);
}

// The torus (2, 0.5) against its copy moved by 1e-6 to a tenth of its size
// in directions out of its plane, about the world axes and turned together
// about a slanted axis (moved by 1e-6, the two cross at angles of about
// 1e-6 rad). The two cross along two loops that cut each torus
// into two bands, so every answer has two faces; the common volume is the
// slice integral of the two tubes' discs in each half plane through the
// axis (campaign_volumes.moved_torus_common, converged to rounding), and
// fuse + common = 2 V, cut + common = V.
TEST(SolidBooleanMovedTorus, CopiesMovedByALittleGiveExactVolumes) {
    struct Row {
        Vector3 move;
        double common;
    };
    const std::vector<Row> rows = {
        {{0.01, 0.02, 0.03}, 9.444813784549318},  {{0.001, 0, 0.002}, 9.842967752267045},
        {{1e-4, 0, 1e-4}, 9.868076321977721},     {{0.05, -0.04, 0.02}, 9.281983272906645},
        {{-0.2, 0.1, 0.3}, 5.7051743361484455},   {{0.003, -0.002, -0.004}, 9.81031433078274},
        {{1e-6, 0, 1e-6}, 9.869589120298203},     {{-2e-6, 1e-6, 1e-6}, 9.869581759503388},
        {{2e-5, -1e-5, 3e-5}, 9.869179527668987},
    };
    const double whole = 2.0 * std::numbers::pi * std::numbers::pi * 2.0 * 0.25;
    const Vector3 slanted_x = Vector3{0.6, 0.8, 0.0};
    const Vector3 slanted_z = Vector3{-0.48, 0.36, 0.8};
    for (const bool turned : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.move.x + 10 * row.move.y + 100 * row.move.z + (turned ? 1000 : 0));
            const Point3 centre{0.3, -0.2, 0.1};
            const Vector3 x = turned ? slanted_x : Vector3{1, 0, 0};
            const Vector3 z = turned ? slanted_z : Vector3{0, 0, 1};
            const Vector3 y = cross(z, x);
            const Point3 moved = centre + row.move.x * x + row.move.y * y + row.move.z * z;
            const Frame a = Frame::from_xz(centre, x, z);
            const Frame b = Frame::from_xz(moved, x, z);
            const auto fuse = measured(a, b, BooleanOperation::Fuse);
            const auto cut = measured(a, b, BooleanOperation::Cut);
            const auto common = measured(a, b, BooleanOperation::Intersect);
            ASSERT_TRUE(fuse && cut && common);
            const double budget = 1e-9 * whole;
            EXPECT_NEAR(common->volume, row.common, budget);
            EXPECT_NEAR(fuse->volume + common->volume, 2.0 * whole, budget);
            EXPECT_NEAR(cut->volume + common->volume, whole, budget);
            for (const auto& answer : {*fuse, *cut, *common}) EXPECT_EQ(answer.faces, 2u);
        }
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
