#include "blend/vertex/corner_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "blend/vertex/corner_fixtures.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "model/views/face.h"

namespace vorel::builders::blend::vertex::corner_cut {
namespace {

using builders::blend::fixtures::edge_between;
using builders::blend::fixtures::serialized;
using builders::blend::fixtures::vertex_at;
using corner_fixtures::corner_of;
using geometry::distance;
using geometry::Point3;
using geometry::Vector3;

constexpr double tight = 1e-12;

// The corner of the unit cube at the origin, selected to be cut.
std::unique_ptr<corner_fixtures::Corner> cube_corner() {
    auto cube = corner_fixtures::box_of(1, 1, 1);
    const auto origin = vertex_at(cube, {0, 0, 0});
    return corner_of(std::move(cube), {}, {origin}, BlendKind::Bevel);
}

TEST(CornerCut, CutsACubeCornerByATriangleThroughThePointsAlongItsEdges) {
    const auto corner = cube_corner();
    const std::string before = serialized(corner->model);
    const std::size_t index = corner->vertex_at({0, 0, 0});
    const auto& ring = corner->network.vertices[index].ring;
    const auto cut = cut_corner(corner->context(index), 0.25);
    ASSERT_TRUE(cut.has_value()) << cut.error().display();

    // Each edge from the corner carries its point a quarter along it.
    const std::map<topology::EdgeKey, Point3> expected{
        {edge_between(corner->model, {0, 0, 0}, {1, 0, 0}), {0.25, 0, 0}},
        {edge_between(corner->model, {0, 0, 0}, {0, 1, 0}), {0, 0.25, 0}},
        {edge_between(corner->model, {0, 0, 0}, {0, 0, 1}), {0, 0, 0.25}},
    };
    ASSERT_EQ(cut->points.size(), 3u);
    ASSERT_EQ(cut->landings.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cut->landings[k].edge, ring[k].edge_key);
        EXPECT_LT(distance(cut->landings[k].point, expected.at(ring[k].edge_key)), tight);
        EXPECT_EQ(cut->points[k], cut->landings[k].point);
    }

    // Each face loses a right-angled corner of legs 0.25, cut by a joint
    // that turns left round the face's normal as its loop does.
    ASSERT_EQ(cut->joints.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto& joint = cut->joints[k];
        ASSERT_TRUE(joint.face.has_value());
        EXPECT_EQ(joint.face->face, ring[k].face);
        EXPECT_TRUE(joint.face->dart == ring[k].dart || joint.face->dart == ring[k].turned);
        EXPECT_EQ(std::min(joint.from, joint.to), k == 2 ? 0u : k);
        EXPECT_EQ(std::max(joint.from, joint.to), k == 2 ? 2u : k + 1);
        const Point3& from = cut->points[joint.from];
        const Point3& to = cut->points[joint.to];
        EXPECT_LT(distance(joint.curve.curve.point_at(joint.curve.interval.start.value), from), tight);
        EXPECT_LT(distance(joint.curve.curve.point_at(joint.curve.interval.end.value), to), tight);
        EXPECT_NEAR(distance(from, to), 0.25 * std::sqrt(2.0), tight);
        const Vector3 normal = corner->model.face_unchecked(ring[k].face).normal_at(0, 0);
        EXPECT_GT(dot(cross(Point3{0, 0, 0} - from, to - Point3{0, 0, 0}), normal), 0.0);
    }

    ASSERT_EQ(cut->patches.size(), 1u);
    const auto* plane = cut->patches[0].surface.get_if<geometry::dim3::Plane>();
    ASSERT_NE(plane, nullptr);
    for (const auto& point : cut->points) EXPECT_NEAR(plane->frame.coordinates_of(point).z, 0.0, tight);
    EXPECT_NEAR(std::abs(dot(plane->frame.z_dir, Vector3{1, 1, 1})), std::sqrt(3.0), tight);
    const auto walked = corner_fixtures::walked_points(*cut, cut->patches[0].path);
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked.front(), cut->points[0]);
    EXPECT_EQ(walked.back(), cut->points[0]);
    EXPECT_TRUE(cut->ends.empty());
    EXPECT_EQ(serialized(corner->model), before);
}

// Cuts of the unit cube's corner near and beyond the far ends of its edges.
TEST(CornerCut, FitsOnlyPointsStrictlyInsideTheEdges) {
    struct Row {
        const char* name;
        double distance;
        bool fits;
    };
    const std::vector<Row> rows{
        {"just inside the tolerance", 1.0 - 1e-4, true},
        {"the whole edge", 1.0, false},
        {"within tolerance of the far end", 1.0 - 1e-5, false},
        {"beyond the edge", 1.5, false},
        {"no distance", 0.0, false},
        {"not a number", std::nan(""), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto corner = cube_corner();
        const std::string before = serialized(corner->model);
        const std::size_t index = corner->vertex_at({0, 0, 0});
        const auto cut = cut_corner(corner->context(index), row.distance);
        EXPECT_EQ(serialized(corner->model), before);
        if (row.fits) {
            ASSERT_TRUE(cut.has_value()) << cut.error().display();
            for (const auto& point : cut->points) EXPECT_NEAR(distance(point, {0, 0, 0}), row.distance, tight);
            continue;
        }
        ASSERT_FALSE(cut.has_value());
        EXPECT_EQ(cut.error(), BlendError(BlendError::VertexMisfit{corner->network.vertices[index].key,
                                                                   "a rail runs off the edge beside it"}))
            << cut.error().display();
        EXPECT_EQ(cut.error().display(), "the blend does not fit at vertex " +
                                             corner->network.vertices[index].key.debug() +
                                             ": a rail runs off the edge beside it");
    }
}

// The corners of the quarter column on its arc, each with its ring started
// at the slot of the cylinder, or at the slot of the arc whose face is
// planar: the cylinder is then the first thing read, or the arc. A ring
// runs one way round its vertex as seen from outside, so one of the two
// mirror-image corners at the arc's ends has its arc beside a plane.
TEST(CornerCut, RefusesACurvedEdgeAndACylindricalFace) {
    auto column = corner_fixtures::quarter_column(1.0);
    std::vector<topology::VertexKey> cuts{vertex_at(column, {2, 0, 0}), vertex_at(column, {0, 2, 0})};
    const auto corner = corner_of(std::move(column), {}, cuts, BlendKind::Bevel);
    const auto is_plane = [&](topology::FaceKey face) {
        return corner->model.faces().get(face)->surface.is<geometry::dim3::Plane>();
    };
    const auto is_arc = [&](topology::EdgeKey edge) {
        return corner->model.edges().get(edge)->curve.is<geometry::dim3::Circle>();
    };
    struct Row {
        std::size_t vertex;
        std::size_t start;
        // Started at the arc, else at the cylinder.
        bool at_arc;
    };
    std::vector<Row> rows;
    for (std::size_t index = 0; index < corner->network.vertices.size(); ++index) {
        const auto& ring = corner->network.vertices[index].ring;
        ASSERT_EQ(ring.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            if (!is_plane(ring[k].face)) rows.push_back({index, k, false});
            if (is_arc(ring[k].edge_key) && is_plane(ring[k].face)) rows.push_back({index, k, true});
        }
    }
    ASSERT_TRUE(std::ranges::any_of(rows, &Row::at_arc));
    ASSERT_FALSE(std::ranges::all_of(rows, &Row::at_arc));
    for (const auto& row : rows) {
        const char* reason = row.at_arc ? "an edge around it is not straight" : "a face around it is not planar";
        SCOPED_TRACE(reason);
        const auto& vertex = corner->network.vertices[row.vertex];
        network::NetworkVertex started = vertex;
        started.ring = network::NetworkVertex::ring_from(vertex.ring, row.start);
        const blend::VertexContext context{corner->model, corner->network, corner->sections, started, row.vertex};
        const auto cut = cut_corner(context, 0.25);
        ASSERT_FALSE(cut.has_value());
        EXPECT_EQ(cut.error(), BlendError(BlendError::UnsupportedVertex{vertex.key, reason})) << cut.error().display();
    }
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::corner_cut
