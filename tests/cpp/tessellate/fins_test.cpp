#include "tessellate/fins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "closed_mesh.h"
#include "topology/cell_key.h"

namespace vorel::tessellate {
namespace {

using geometry::Point3;

// A tetrahedron of corners 0-3 split into two faces of two triangles each,
// both wound outwards, and point 4 on the edge from 0 to 1.
const std::vector<Point3> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0, 0}};
const std::vector<std::uint32_t> first_face{0, 2, 1, 0, 3, 2};
const std::vector<std::uint32_t> second_face{0, 1, 3, 1, 2, 3};

// The record of the two faces, each with its own copy of the points (as
// faces bring them) and the extra triangles given.
Tessellation record_of(const std::vector<std::uint32_t>& first_extra, const std::vector<std::uint32_t>& second_extra) {
    Tessellation record;
    const auto add = [&](std::uint32_t key, std::vector<std::uint32_t> indices,
                         const std::vector<std::uint32_t>& extra) {
        indices.insert(indices.end(), extra.begin(), extra.end());
        const auto base = static_cast<std::uint32_t>(record.positions.size());
        record.faces.push_back({topology::FaceKey{key, 1}, record.indices.size(), indices.size()});
        for (const Point3& p : points) {
            record.positions.push_back(p);
            record.normals.push_back({0, 0, 1});
        }
        for (std::uint32_t i : indices) record.indices.push_back(base + i);
    };
    add(1, first_face, first_extra);
    add(2, second_face, second_extra);
    return record;
}

TEST(Fins, TakesOutATriangleOfOneFaceLaidAgainstTheSameOfAnother) {
    Tessellation record = record_of({0, 1, 4}, {1, 0, 4});
    ASSERT_FALSE(fixtures::open_edges(fixtures::shared_mesh(record)).empty());
    EXPECT_EQ(drop_fins(record), 2u);
    EXPECT_TRUE(fixtures::open_edges(fixtures::shared_mesh(record)).empty());
    const Tessellation bare = record_of({}, {});
    EXPECT_EQ(record.faces, bare.faces);
    EXPECT_EQ(record.indices, bare.indices);
    EXPECT_EQ(record.positions, bare.positions);
}

TEST(Fins, LeavesTrianglesThatAreNoFin) {
    struct Row {
        std::string name;
        std::vector<std::uint32_t> first_extra;
        std::vector<std::uint32_t> second_extra;
    };
    const std::vector<Row> rows{
        {"the same winding on both faces", {0, 1, 4}, {0, 1, 4}},
        {"both windings on one face", {0, 1, 4, 1, 0, 4}, {}},
        {"different corners", {0, 1, 4}, {1, 0, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tessellation record = record_of(row.first_extra, row.second_extra);
        const Tessellation before = record;
        EXPECT_EQ(drop_fins(record), 0u);
        EXPECT_EQ(record, before);
    }
}

}  // namespace
}  // namespace vorel::tessellate
