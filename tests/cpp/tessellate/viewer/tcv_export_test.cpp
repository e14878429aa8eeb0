/*
 * Runs real models through the export to viewer JSON and checks the resulting text. Small helpers
 * supply the options, a model with one edge, a face picked by position and a substring check. The
 * edge test compares the whole document, while the other successful exports are checked by telling
 * fragments. Two tests also look at the model afterwards, one following a successful export and
 * one following a failed one.
 */
#include "tessellate/viewer/tcv_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/edges/operations.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "model/edit/model_edit.h"
#include "model/model_json.h"
#include "modeling/profiles.h"
#include "modeling/solids.h"
#include "topology/gmap_fixtures.h"

namespace vorel::tessellate::viewer {
namespace {

using geometry::Point3;
using geometry::dim3::Frame;
using topology::fixtures::expect_valid_with_cells;

TcvOptions defaults() { return {"shape", "#e8b024", 1.0, {}}; }

// The straight edge from the origin to (1, 0, 0) alone in a model.
struct StraightEdge {
    model::Model model;
    topology::EdgeKey key;
};

// Adds the edge inside a transaction and commits it before returning, so a test receives the
// finished model together with the key that belongs to it.
StraightEdge straight_edge() {
    StraightEdge edge;
    edge.model.start_transaction();
    model::edit::ModelEdit edit(edge.model);
    edge.key = *builders::edges::add_edge_edit(edit, {0, 0, 0}, {1, 0, 0},
                                               geometry::dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0});
    // This is EXPECT because the ASSERT macros of gtest return without a value, which does not
    // compile in a function that returns a struct.
    EXPECT_TRUE(edge.model.commit_active_transaction().has_value());
    return edge;
}

// The key of the face in slot order `n`.
topology::FaceKey nth_face(const model::Model& model, std::size_t n) {
    // The postfix decrement compares before it counts down: with n = 2 the loop sees 2, 1, 0 and
    // returns the third key. When the model has n faces or fewer, the loop runs out and a default
    // key is returned.
    for (const auto& [key, face] : model.faces()) {
        if (n-- == 0) return key;
    }
    return {};
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TcvExport, AnEdgeWithTheDefaults) {
    const auto edge = straight_edge();
    // Taken before the export, so the comparison further down can show that meshing and writing
    // left the model unchanged.
    const auto before = model::serialize_model(edge.model).value();
    const auto text = to_tcv_json(edge.model, edge.key, defaults());
    ASSERT_TRUE(text.has_value()) << text.error().display();
    EXPECT_EQ(*text,
              R"({"version":3,"name":"shape","id":"/shape","parts":[{"version":3,"name":"shape","id":"/shape/shape",)"
              R"("shape":{"vertices":[],"normals":[],"triangles":[],"edges":[0.0,0.0,0.0,1.0,0.0,0.0],)"
              R"("obj_vertices":[0.0,0.0,0.0,1.0,0.0,0.0],"face_types":[],"edge_types":[0],"triangles_per_face":[],)"
              R"("segments_per_edge":[1]},"type":"edges","color":"#e8b024","alpha":1.0,"renderback":false,)"
              R"("state":[3,1],"accuracy":null,"normal_len":0.0,"width":2.0}],)"
              R"("bb":{"xmin":0.0,"xmax":1.0,"ymin":0.0,"ymax":0.0,"zmin":0.0,"zmax":0.0}})");
    EXPECT_EQ(model::serialize_model(edge.model).value(), before);
    // The counts run vertices, edges, faces, volumes, as the 8, 12, 6, 1 of a block shows. The
    // lone edge still counts as one face and one volume.
    expect_valid_with_cells(edge.model.topology(), {2, 1, 1, 1});
}

TEST(TcvExport, EachKindGetsItsLeaf) {
    const std::vector<Point3> corners{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    const auto profile = modeling::polyline_with(corners);
    ASSERT_TRUE(profile.has_value());
    // Three different side lengths make a swapped axis show up in the expected box.
    const auto block = modeling::block_at_with(Frame::xyz(), 1, 2, 3);
    ASSERT_TRUE(block.has_value());
    const auto ball = modeling::sphere_at_with(Frame::xyz(), 1.0);
    ASSERT_TRUE(ball.has_value());
    struct Row {
        const char* name;
        // Keeps the whole result, so a failed export is reported in the loop under its row name.
        std::expected<std::string, TcvExportError> text;
        std::vector<std::string> parts;
        // Fragments that must not occur at all: the subtype on an edge leaf, the width on a solid
        // leaf.
        std::vector<std::string> absent;
    };
    // Three corners give two straight edges, hence segments [1,1] and a box of 2 by 1. The block
    // has six faces and so six zeros, while the ball is one face without edges.
    const std::vector<Row> rows{
        {"a profile",
         to_tcv_json(profile->model, profile->key, {"wire", "blue", 0.25, {}}),
         {R"("id":"/wire/wire")", R"("type":"edges","color":"blue","alpha":0.25)", R"("segments_per_edge":[1,1])",
          R"("width":2.0)", R"("bb":{"xmin":0.0,"xmax":2.0,"ymin":0.0,"ymax":1.0,"zmin":0.0,"zmax":0.0})"},
         {R"("subtype")"}},
        {"a block",
         to_tcv_json(block->model, block->key, defaults()),
         {R"("type":"shapes","subtype":"solid")", R"("state":[1,1])", R"("face_types":[0,0,0,0,0,0])",
          R"("bb":{"xmin":0.0,"xmax":1.0,"ymin":0.0,"ymax":2.0,"zmin":0.0,"zmax":3.0})"},
         {R"("width")"}},
        {"a ball",
         to_tcv_json(ball->model, ball->key, defaults()),
         {R"("subtype":"solid")", R"("face_types":[0])", R"("edge_types":[])"},
         {R"("width")"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Must stop the test here, because the lines below dereference the result.
        ASSERT_TRUE(row.text.has_value()) << row.text.error().display();
        for (const auto& part : row.parts) EXPECT_TRUE(holds(*row.text, part)) << part;
        for (const auto& part : row.absent) EXPECT_FALSE(holds(*row.text, part)) << part;
    }
}

// A face exported alone brings one face entry and its four border edges, not the twelve edges of
// the block.
TEST(TcvExport, AFaceOfABlock) {
    const auto block = modeling::block_at_with(Frame::xyz(), 1, 1, 1);
    ASSERT_TRUE(block.has_value());
    const auto face = nth_face(block->model, 0);
    const auto text = to_tcv_json(block->model, face, {"lid", "#ff0000", 0.5, {}});
    ASSERT_TRUE(text.has_value()) << text.error().display();
    for (const char* part : {R"("id":"/lid")", R"("id":"/lid/lid")", R"("subtype":"face")", R"("state":[1,1])",
                             R"("color":"#ff0000","alpha":0.5)", R"("face_types":[0])", R"("edge_types":[0,0,0,0])"}) {
        EXPECT_TRUE(holds(*text, part)) << part;
    }
    EXPECT_FALSE(holds(*text, R"("width")"));
}

TEST(TcvExport, AFaceThatCannotBeMeshedNamesItself) {
    auto block = modeling::block_at_with(Frame::xyz(), 1, 1, 1);
    ASSERT_TRUE(block.has_value());
    // Two untouched faces come earlier in slot order, so an error that merely named the first face
    // would not match.
    const auto face = nth_face(block->model, 2);
    // Without its pcurves the face has no boundary in parameter space. Exporting the whole block
    // must then fail with this face's key, not leave the face out.
    block->model.edit_faces().get(face)->pcurves.clear();
    const auto text = to_tcv_json(block->model, block->key, defaults());
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().display(), "face " + face.debug() +
                                          " could not be tessellated: the face's boundary could not be read in "
                                          "parameter space");
    // Pcurves are not cells, so the counts of the block stay the same after the edit and the
    // failed export.
    expect_valid_with_cells(block->model.topology(), {8, 12, 6, 1});
}

}  // namespace
}  // namespace vorel::tessellate::viewer
