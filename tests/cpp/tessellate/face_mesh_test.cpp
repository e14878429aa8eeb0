/*
 * Checks joining and flipping of triangle meshes and the limit on their 32-bit indices.
 * append_mesh must shift the added indices past the positions already there, turn_over must
 * reverse corners and normals together, and index_base must refuse a base or size that such
 * indices cannot reach.
 */
#include "tessellate/face_mesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/check.h"

namespace vorel::tessellate {
namespace {

// The corners run counterclockwise seen from +z, matching the normals; x tells one copy from
// another.
FaceMesh triangle_mesh(double x) {
    return {{{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 2}};
}

TEST(FaceMesh, AppendingOntoAnEmptyMeshKeepsTheSourceIndices) {
    FaceMesh target;
    append_mesh(target, triangle_mesh(0.0));
    EXPECT_EQ(target, triangle_mesh(0.0));
}

TEST(FaceMesh, AppendedIndicesPointAtTheAppendedPositions) {
    FaceMesh target = triangle_mesh(0.0);
    append_mesh(target, triangle_mesh(5.0));
    ASSERT_EQ(target.positions.size(), 6u);
    ASSERT_EQ(target.normals.size(), 6u);
    EXPECT_EQ(target.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(target.positions[target.indices[3]].x, 5.0);
}

TEST(FaceMesh, TurningOverSwapsTheLastTwoCornersAndNegatesNormals) {
    FaceMesh mesh = triangle_mesh(0.0);
    mesh.indices = {0, 1, 2, 2, 1, 0, 1};
    // (0, 1, 2) becomes (0, 2, 1) and (2, 1, 0) becomes (2, 0, 1).
    turn_over(mesh);
    // The trailing incomplete group is left alone.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 2, 1, 2, 0, 1, 1}));
    for (const auto& normal : mesh.normals) EXPECT_EQ(normal, (geometry::Vector3{-0.0, -0.0, -1.0}));
}

TEST(FaceMesh, IndexBaseBeyondThirtyTwoBitsIsAnInternalFailure) {
    // 2^32 positions can be indexed. Three more from 2^32 - 3 just fit, four do not.
    constexpr std::size_t reachable = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    EXPECT_EQ(index_base(reachable - 3, 3), static_cast<std::uint32_t>(reachable - 3));
    EXPECT_THROW((void)index_base(reachable - 3, 4), support::InternalFailure);
    EXPECT_THROW((void)index_base(reachable + 1, 0), support::InternalFailure);
    // The sum wraps round to 1, so comparing the plain sum with the limit would let this through.
    EXPECT_THROW((void)index_base(std::numeric_limits<std::size_t>::max(), 2), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::tessellate
