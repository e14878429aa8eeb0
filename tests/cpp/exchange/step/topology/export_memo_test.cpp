/*
 * Checks that the corners of exported edges become STEP vertex records once and are reused
 * afterwards. The tests take darts from a primitive solid, turn each into a start and an end
 * corner with edge_corners, and hand the corners to write_corner. The builder collects the
 * instances while the memo remembers which id stands for which vertex or vertexless edge. The two
 * belong together, because an id in the memo is a position in that one builder.
 */
#include "exchange/step/topology/export_memo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "modeling/solids.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::dim3::Frame;
using part21::EntityId;
using vorel::topology::Dart;
using vorel::topology::EdgeKey;
using vorel::topology::VertexKey;

model::Model block_model() { return modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value().model; }

// Every boundary dart of every face, face by face in slot order.
std::vector<std::vector<Dart>> face_darts(const model::Model& model) {
    std::vector<std::vector<Dart>> out;
    for (const auto& [key, attr] : model.faces()) {
        out.emplace_back();
        for (const auto& loop : model.face_unchecked(key).loops()) {
            for (const Dart dart : loop.darts()) out.back().push_back(dart);
        }
    }
    return out;
}

// Looks at the first record of each instance only.
std::size_t count_keyword(const InstanceBuilder& builder, const std::string& keyword) {
    std::size_t n = 0;
    for (const auto& instance : builder.instances()) n += instance.instance.records[0].keyword == keyword ? 1 : 0;
    return n;
}

// Wraps write_corner for tests that expect success. ASSERT macros cannot be used in a function
// that returns a value, so a failure is reported with EXPECT and a default id lets the test go on.
EntityId corner_point(InstanceBuilder& builder, const model::Model& model, const Corner& corner, ExportMemo& memo) {
    const auto id = write_corner(builder, model, corner, memo);
    EXPECT_TRUE(id.has_value()) << id.error().display();
    return id.value_or(EntityId{});
}

// The point instance that a VERTEX_POINT stands on.
EntityId location_of(const InstanceBuilder& builder, EntityId vertex_point) {
    // Ids start at 1 and follow the order of writing without gaps, so instance n sits at index n -
    // 1.
    const auto& record = builder.instances().at(vertex_point.value - 1).instance.records[0];
    EXPECT_EQ(record.keyword, "VERTEX_POINT");
    return *record.params.at(1).as_ref();
}

// Six faces of 4 darts make 24 darts and 48 corner requests, so each of the 8 vertices is asked
// for 6 times. Only the first request may write.
TEST(ExportMemo, FacesMeetingAlongEdgesWriteEachVertexPointOnce) {
    const model::Model model = block_model();
    InstanceBuilder builder;
    ExportMemo memo;
    for (const auto& darts : face_darts(model)) {
        for (const Dart dart : darts) {
            const auto corners = edge_corners(model, dart);
            ASSERT_TRUE(corners.has_value());
            ASSERT_TRUE(corners->first.is<Corner::Vertex>());
            const EntityId start = corner_point(builder, model, corners->first, memo);
            const EntityId end = corner_point(builder, model, corners->second, memo);
            EXPECT_NE(start, end);
        }
    }
    EXPECT_EQ(count_keyword(builder, "VERTEX_POINT"), 8u);
    EXPECT_EQ(count_keyword(builder, "CARTESIAN_POINT"), 8u);
    EXPECT_EQ(memo.vertex_points.size(), 8u);
    // Block edges all end in vertices, so nothing is filed under an edge key.
    EXPECT_TRUE(memo.edge_points.empty());
    // Each VERTEX_POINT stands on its vertex's location.
    for (const auto& [key, id] : memo.vertex_points) {
        const auto& location = builder.instances().at(location_of(builder, id).value - 1).instance.records[0];
        const auto& xyz = *location.params[1].as_list();
        const geometry::Point3 p = model.vertices().get(key)->point;
        EXPECT_EQ((geometry::Point3{*xyz[0].as_real(), *xyz[1].as_real(), *xyz[2].as_real()}), p);
    }
}

TEST(ExportMemo, TheTwoUsesOfABoundedEdgeGiveTheCornersInOppositeOrders) {
    const model::Model model = block_model();
    std::size_t checked = 0;
    for (const auto& [key, attr] : model.edges()) {
        std::vector<std::pair<Corner, Corner>> uses;
        for (const auto& darts : face_darts(model)) {
            for (const Dart dart : darts) {
                if (model::views::edge_at(model, dart) == key) uses.push_back(edge_corners(model, dart).value());
            }
        }
        // Each edge of the closed block borders two faces, which run along it in opposite
        // directions: if one use goes from A to B, the other goes from B to A.
        ASSERT_EQ(uses.size(), 2u);
        EXPECT_NE(uses[0].first, uses[0].second);
        EXPECT_EQ(uses[0].first, uses[1].second);
        EXPECT_EQ(uses[0].second, uses[1].first);
        ++checked;
    }
    EXPECT_EQ(checked, 12u);
}

TEST(ExportMemo, VerticesAtOneLocationShareTheirCartesianPoint) {
    model::Model model = block_model();
    std::vector<VertexKey> keys;
    for (const auto& [key, attr] : model.vertices()) keys.push_back(key);
    ASSERT_GE(keys.size(), 2u);
    const geometry::Point3 shared = model.vertices().get(keys[0])->point;
    // Moves the second vertex onto the first without merging them: the keys stay distinct and only
    // the coordinates agree.
    model.edit_vertices().get(keys[1])->point = shared;

    InstanceBuilder builder;
    ExportMemo memo;
    const EntityId a = corner_point(builder, model, Corner{{}, Corner::Vertex{keys[0]}}, memo);
    const EntityId b = corner_point(builder, model, Corner{{}, Corner::Vertex{keys[1]}}, memo);
    // Vertex points are shared per key but cartesian points per location, so two ids stand on one
    // point.
    EXPECT_NE(a, b);
    EXPECT_EQ(location_of(builder, a), location_of(builder, b));
    EXPECT_EQ(count_keyword(builder, "CARTESIAN_POINT"), 1u);
    // Asking again is answered from the memo. The total stays at 3 instances: one CARTESIAN_POINT
    // and two VERTEX_POINTs.
    EXPECT_EQ(corner_point(builder, model, Corner{{}, Corner::Vertex{keys[1]}}, memo), b);
    EXPECT_EQ(builder.instances().size(), 3u);
}

TEST(ExportMemo, AVertexlessCircleStandsOnOnePointForBothFaces) {
    const model::Model model = modeling::cylinder_at_with(Frame::xyz(), 2.0, 5.0).value().model;
    InstanceBuilder builder;
    ExportMemo memo;
    std::vector<EdgeKey> vertexless;
    for (const auto& darts : face_darts(model)) {
        for (const Dart dart : darts) {
            const auto corners = edge_corners(model, dart);
            ASSERT_TRUE(corners.has_value());
            // An edge without vertices has no end to name, so both its corners are the edge itself
            // and the memo files the point under the edge key.
            if (const auto* edge = corners->first.get_if<Corner::Edge>()) {
                EXPECT_EQ(corners->second, corners->first);
                vertexless.push_back(edge->key);
                const EntityId start = corner_point(builder, model, corners->first, memo);
                EXPECT_EQ(corner_point(builder, model, corners->second, memo), start);
                EXPECT_EQ(memo.edge_points.at(edge->key), start);
            }
        }
    }
    // Two circles, each used by its cap and by the side.
    ASSERT_EQ(vertexless.size(), 4u);
    EXPECT_EQ(memo.edge_points.size(), 2u);
    EXPECT_EQ(count_keyword(builder, "VERTEX_POINT"), 2u);
    EXPECT_TRUE(memo.vertex_points.empty());
}

TEST(ExportMemo, FailsOnKeysAndDartsThatNameNothing) {
    model::Model model = block_model();
    InstanceBuilder builder;
    ExportMemo memo;
    const VertexKey stale{9999, 3};
    const auto vertex = write_corner(builder, model, Corner{{}, Corner::Vertex{stale}}, memo);
    ASSERT_FALSE(vertex.has_value());
    EXPECT_EQ(vertex.error().display(), "vertex VertexKey(9999v3) carries no point");

    const auto [edge_key, edge_attr] = *model.edges().begin();
    // Read before the removal, which leaves a dart that no registered edge holds.
    const Dart dart = edge_attr.dart;
    ASSERT_TRUE(model.edit_edges().remove(edge_key).has_value());
    const auto corners = edge_corners(model, dart);
    ASSERT_FALSE(corners.has_value());
    EXPECT_EQ(corners.error().display(), "dart " + dart.debug() + " belongs to no registered edge");
    // The failed write must leave builder and memo untouched: a memo entry without an instance
    // would be handed to later callers as an id that names nothing.
    EXPECT_TRUE(builder.instances().empty());
    EXPECT_TRUE(memo.vertex_points.empty());
}

}  // namespace
}  // namespace vorel::exchange::step::topology
