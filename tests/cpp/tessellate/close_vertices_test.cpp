#include "tessellate/close_vertices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "closed_mesh.h"
#include "topology/cell_key.h"

namespace vorel::tessellate {
namespace {

using geometry::Point3;

// A tetrahedron of corners 0-3 as two faces of two triangles each, wound
// outwards, whose corner 0 the first face takes from the vertex `first`
// and the second face from the vertex `second`.
Tessellation record_of(const Point3& first, const Point3& second) {
    Tessellation record;
    const auto add = [&](std::uint32_t key, const Point3& corner, const std::vector<std::uint32_t>& indices) {
        const auto base = static_cast<std::uint32_t>(record.positions.size());
        record.faces.push_back({topology::FaceKey{key, 1}, record.indices.size(), indices.size()});
        for (const Point3& p : {corner, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}}) {
            record.positions.push_back(p);
            record.normals.push_back({0, 0, 1});
        }
        for (std::uint32_t i : indices) record.indices.push_back(base + i);
    };
    add(1, first, {0, 2, 1, 0, 3, 2});
    add(2, second, {0, 1, 3, 1, 2, 3});
    return record;
}

// Two vertices a rounding apart, as a Boolean leaves them where a section
// touches a closed edge beside that edge's vertex: the face that has one
// of them and the face that has the other meet once both take the earlier
// one's point. Vertices farther apart than the weld distance stay apart.
TEST(JoinCloseVertices, GivesVerticesWithinTheWeldDistanceTheEarliestOnesPoint) {
    struct Row {
        std::string name;
        Point3 other;       // the second face's corner 0, a vertex listed after the origin
        std::size_t moved;  // positions moved
        bool closed;        // the mesh closed after the move
    };
    const Row rows[] = {
        {"the same point", {0, 0, 0}, 0, true},
        {"a rounding apart", {0, -2.7755575615628914e-17, 0}, 1, true},
        {"1e-10 apart", {0, -8.723266553545272e-11, 0}, 1, true},
        {"1e-9 apart", {0, 0, 1e-9}, 1, true},
        {"2e-9 apart", {0, 2e-9, 0}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tessellation record = record_of({0, 0, 0}, row.other);
        const std::vector<Point3> vertices{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, row.other};
        EXPECT_EQ(join_close_vertices(record, vertices), row.moved);
        EXPECT_EQ(record.positions[4].x, row.moved > 0 ? 0.0 : row.other.x);
        EXPECT_EQ(record.positions[4].y, row.moved > 0 ? 0.0 : row.other.y);
        EXPECT_EQ(record.positions[4].z, row.moved > 0 ? 0.0 : row.other.z);
        EXPECT_EQ(fixtures::open_edges(fixtures::shared_mesh(record)).empty(), row.closed);
    }
}

// A point of an edge's polyline within the weld distance of a vertex that
// the edge does not end at, as where a notch touches a hole's circle at a
// vertex a rounding off the circle: the face that welded the vertex into
// the circle's point and the face beside the vertex alone meet once both
// take the vertex's point.
TEST(JoinCloseVertices, GivesEdgePointsWithinTheWeldDistanceOfAVertexItsPoint) {
    struct Row {
        std::string name;
        Point3 sample;      // the second face's corner 0, a point of an edge
        std::size_t moved;  // positions moved
        bool closed;        // the mesh closed after the move
    };
    const Point3 vertex{2.7999336182915613e-10, 0, 0};
    const Row rows[] = {
        {"the vertex itself", vertex, 0, true},
        {"3e-10 apart", {-3.6739403974420594e-16, 0, 0}, 1, true},
        {"2e-9 apart", {-1.8e-9, 0, 0}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tessellation record = record_of(vertex, row.sample);
        const std::vector<Point3> vertices{vertex, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const std::vector<Point3> samples{{0.5, 0.5, 0}, row.sample, {0, 0.5, 0.5}};
        EXPECT_EQ(join_close_vertices(record, vertices, samples), row.moved);
        EXPECT_EQ(record.positions[4].x, row.moved > 0 ? vertex.x : row.sample.x);
        EXPECT_EQ(fixtures::open_edges(fixtures::shared_mesh(record)).empty(), row.closed);
    }
}

// An edge's point within the weld distance of two vertices farther apart
// than it joins neither to the other.
TEST(JoinCloseVertices, EdgePointsJoinNoVerticesTogether) {
    Tessellation record;
    const std::vector<Point3> vertices{{0, 0, 0}, {1.6e-9, 0, 0}};
    const std::vector<Point3> samples{{8e-10, 0, 0}};
    record.positions = {{0, 0, 0}, {1.6e-9, 0, 0}, {8e-10, 0, 0}};
    EXPECT_EQ(join_close_vertices(record, vertices, samples), 1u);
    EXPECT_EQ(record.positions[0].x, 0.0);
    EXPECT_EQ(record.positions[1].x, 1.6e-9);
    EXPECT_TRUE(record.positions[2].x == 0.0 || record.positions[2].x == 1.6e-9);
}

// Vertices joined in a chain, each within the weld distance of the next,
// all take the point of the earliest in the list, wherever it lies.
TEST(JoinCloseVertices, JoinsAChainToItsEarliestVertex) {
    Tessellation record;
    const std::vector<Point3> vertices{{0, 0, 0}, {-8e-10, 0, 0}, {-1.6e-9, 0, 0}, {5, 5, 5}};
    record.positions = {{-1.6e-9, 0, 0}, {-8e-10, 0, 0}, {0, 0, 0}, {5, 5, 5}};
    EXPECT_EQ(join_close_vertices(record, vertices), 2u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(record.positions[i].x, 0.0) << i;
    EXPECT_EQ(record.positions[3].x, 5.0);
}

}  // namespace
}  // namespace vorel::tessellate
