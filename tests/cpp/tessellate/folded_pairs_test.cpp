#include "tessellate/folded_pairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vorel::tessellate {
namespace {

// A tetrahedron of corners 0-3, wound outwards: every edge used once each
// way.
const std::vector<std::uint32_t> tetrahedron{0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};

FaceMesh mesh_of(std::vector<std::uint32_t> indices) {
    FaceMesh mesh;
    for (int k = 0; k < 5; ++k) {
        mesh.positions.push_back(
            {static_cast<double>(k == 1), static_cast<double>(k == 2), static_cast<double>(k >= 3)});
        mesh.normals.push_back({0.0, 0.0, 1.0});
    }
    mesh.indices = std::move(indices);
    return mesh;
}

// Whether every directed edge is used once, and its reverse once.
bool is_closed(const FaceMesh& mesh) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) ++uses[{mesh.indices[t + k], mesh.indices[t + (k + 1) % 3]}];
    }
    for (const auto& [edge, n] : uses) {
        const auto back = uses.find({edge.second, edge.first});
        if (n != 1 || back == uses.end() || back->second != 1) return false;
    }
    return true;
}

std::vector<std::uint32_t> with(std::vector<std::uint32_t> base, const std::vector<std::uint32_t>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

struct FoldRow {
    std::string name;
    std::vector<std::uint32_t> indices;
    std::size_t dropped;
    bool closed_after;
};

const FoldRow fold_rows[] = {
    {"closed mesh stays", tetrahedron, 0, true},
    // A fin from a face's corners 0, 1 to corner 4 laid once each way (the
    // second turned to start elsewhere): the folded pair goes.
    {"fin laid both ways", with(tetrahedron, {0, 1, 4, 4, 1, 0}), 2, true},
    {"fin across a face's edge", with(tetrahedron, {1, 2, 4, 2, 1, 4}), 2, true},
    // A face's own triangle laid again the other way over it: the pair goes
    // and leaves the face's place open, as the mesh was (that face's edges
    // were used twice one way).
    {"face laid again reversed", with(tetrahedron, {0, 1, 2}), 2, false},
    // A triangle laid twice the same way is no fold.
    {"same way twice stays", with(tetrahedron, {0, 1, 4, 1, 4, 0}), 0, false},
    {"two folds on one triangle", with(tetrahedron, {0, 1, 4, 1, 0, 4, 4, 0, 1, 4, 1, 0}), 4, true},
};

TEST(FoldedPairs, TrianglesLaidBothWaysGoInPairs) {
    for (const FoldRow& row : fold_rows) {
        SCOPED_TRACE(row.name);
        FaceMesh mesh = mesh_of(row.indices);
        EXPECT_EQ(drop_folded_pairs(mesh), row.dropped);
        EXPECT_EQ(mesh.indices.size(), row.indices.size() - 3 * row.dropped);
        EXPECT_EQ(is_closed(mesh), row.closed_after);
        EXPECT_EQ(mesh.positions.size(), 5u);
    }
}

}  // namespace
}  // namespace vorel::tessellate
