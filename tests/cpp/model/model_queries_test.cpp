/*
 * Builds small maps from fixtures and checks the questions a Model answers about its cells: how a
 * dart is oriented against a seed, which point lies at a dart, which selected dart falls in a
 * cell, and which registered entities meet a vertex or an edge. Expected values rest on the
 * fixtures' dart numbering, where a triangle takes six darts and a second one continues from dart
 * 6. Many tests end by counting vertices, edges, faces and volumes, which confirms that the
 * records added or removed along the way left the map itself intact.
 */
#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "model/copied_cell_dart.h"
#include "model/incident_cells.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::model_of;
using topology::Dim;
using topology::EdgeAttr;
using topology::GMap;
using topology::FaceAttr;
using topology::VertexAttr;
using topology::embedding::EntityOwner;

// The circle has radius 2 in the xy-plane, so its point at parameter 0 is (2, 0, 0), a value the
// point tests rely on.
EdgeAttr circle_edge(std::size_t dart) {
    return EdgeAttr{Dart{dart}, geometry::dim3::Circle{fixtures::xy_plane(), 2.0}, {}};
}

TEST(CellOrientation, FlipsBelowTheCellDimensionAndKeepsAbove) {
    const Model model = model_of(topology::fixtures::two_sewn_triangles());
    for (const Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
        EXPECT_EQ(model.cell_orientation_from_seed(Dart{4}, Dart{4}, dim), false);
    }
    // In the first face: alpha_0 and alpha_1 steps flip.
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{1}, Dim::Two), true);
    // Dart 2 is reached as 0, 1, 2, over alpha_0 and then alpha_1; the two flips cancel.
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{2}, Dim::Two), false);
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{5}, Dim::Two), true);
    // Dart 6 lies across alpha_2 in the other face, so there is no orientation to give and the
    // answer is empty rather than false.
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{6}, Dim::Two), std::nullopt);
    // In the edge {0, 1, 6, 7}: alpha_0 flips, alpha_2 keeps.
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{6}, Dim::One), false);
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{7}, Dim::One), true);
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{2}, Dim::One), std::nullopt);
    // The map holds darts 0 to 11. A dart past the end fails, as seed or as target, whereas a
    // valid dart of another cell gives an empty answer.
    EXPECT_THROW((void)model.cell_orientation_from_seed(Dart{0}, Dart{12}, Dim::Two), support::InternalFailure);
    EXPECT_THROW((void)model.cell_orientation_from_seed(Dart{12}, Dart{0}, Dim::Two), support::InternalFailure);
}

// The single-target query is compared with the whole-cell walk for every pair of seed and target,
// so darts outside the seed's cell must agree on the empty answer too.
TEST(CellOrientation, OneTargetAgreesWithTheWholeCellWalk) {
    GMap broken = topology::fixtures::triangle();
    // An image past the end of the map, met only by walks that use alpha_2.
    broken.set_alpha(2, Dart{3}, Dart{40});
    struct Case {
        const char* name;
        GMap map;
        // Dimensions whose walks are compared. The broken map lists only Dim::Two, because a face
        // walk leaves alpha_2 out and so does not meet the bad image.
        std::vector<Dim> dims;
    };
    const std::vector<Case> cases{
        {"block", fixtures::block(), {Dim::Zero, Dim::One, Dim::Two, Dim::Three}},
        {"solid with a void", fixtures::solid_with_void_joined_by_cut(), {Dim::Zero, Dim::One, Dim::Two, Dim::Three}},
        {"image outside the map", broken, {Dim::Two}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Model model = model_of(row.map);
        const std::size_t count = model.topology().dart_count();
        for (Dim dim : row.dims) {
            for (std::size_t seed = 0; seed < count; ++seed) {
                const auto whole = model.cell_orientations_from_seed(Dart{seed}, dim);
                for (std::size_t target = 0; target < count; ++target) {
                    ASSERT_EQ(model.cell_orientation_from_seed(Dart{seed}, Dart{target}, dim), whole[target]);
                }
            }
        }
    }
    // Where the walk must pass the image outside the map, it fails as before.
    const Model model = model_of(broken);
    // The vertex walk from dart 4 steps over alpha_1 to dart 3, whose alpha_2 image is 40. Dart 0
    // is not in that vertex, so the walk cannot end early on finding its target.
    EXPECT_THROW((void)model.cell_orientation_from_seed(Dart{4}, Dart{0}, Dim::Zero), support::InternalFailure);
}

TEST(CellOrientation, StepAlongAlphaThreeKeepsTheFaceOrientation) {
    GMap map = topology::fixtures::triangle(topology::fixtures::triangle());
    // Glues the triangles dart by dart, 0 to 6, 1 to 7 and so on, so both sides become one face.
    for (std::size_t k = 0; k < 6; ++k) map.link(Dim::Three, Dart{k}, Dart{6 + k});
    const Model model = model_of(std::move(map));
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{6}, Dim::Two), false);
    // Dart 7 takes one alpha_0 step, which flips, and one alpha_3 step, which does not.
    EXPECT_EQ(model.cell_orientation_from_seed(Dart{0}, Dart{7}, Dim::Two), true);
    // One face but two volumes: a volume walk does not cross alpha_3.
    expect_valid_with_cells(model.topology(), {3, 3, 1, 2});
}

TEST(PointAtDart, PrefersTheVertexThenTheStartOfTheEdgeCurve) {
    Model model = model_of(topology::fixtures::triangle());
    (void)model.edit_vertices().insert(VertexAttr{Dart{1}, {1.0, 2.0, 3.0}, {}});
    (void)model.edit_edges().insert(circle_edge(0));
    (void)model.edit_edges().insert(circle_edge(2));
    (void)model.edit_edges().insert({Dart{4}, geometry::dim3::Line{}, {}});
    // Dart 2 has both a vertex and an edge: the vertex wins.
    EXPECT_EQ(model.point_at_dart(Dart{2}), (geometry::Point3{1.0, 2.0, 3.0}));
    // Dart 0 has only its circle edge: the circle's point at parameter 0.
    EXPECT_EQ(model.point_at_dart(Dart{0}), (geometry::Point3{2.0, 0.0, 0.0}));
    // A line has no finite start, nor has a helix.
    EXPECT_EQ(model.point_at_dart(Dart{5}), std::nullopt);
    (void)model.edit_edges().remove(*model.get_key<Cell1>(Dart{4}));
    (void)model.edit_edges().insert({Dart{4}, geometry::dim3::Helix{geometry::dim3::Frame::xyz(), 2.0, 0.5}, {}});
    EXPECT_EQ(model.point_at_dart(Dart{5}), std::nullopt);
    // The triangle ends at dart 5. A dart outside the map is a failure, unlike a dart that merely
    // has no point.
    EXPECT_THROW((void)model.point_at_dart(Dart{6}), support::InternalFailure);
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(PointAtDart, NoneWithoutVertexOrEdge) {
    const Model model = model_of(topology::fixtures::triangle());
    EXPECT_EQ(model.point_at_dart(Dart{3}), std::nullopt);
}

// The edge walked from dart 0 is {0, 1, 6, 7}. Dart 2 is outside it, so selecting {7, 2} gives 7
// and selecting {2} gives nothing. Dart 12 fails even with an empty selection, so the range check
// does not depend on what is selected.
TEST(CopiedCellDart, FirstSelectedDartOfTheCellFromTheDart) {
    const Model model = model_of(topology::fixtures::two_sewn_triangles());
    EXPECT_EQ(copied_cell_dart(model, {}, Dart{0}, Dim::One), std::nullopt);
    EXPECT_EQ(copied_cell_dart(model, {Dart{0}, Dart{7}}, Dart{0}, Dim::One), Dart{0});
    EXPECT_EQ(copied_cell_dart(model, {Dart{7}, Dart{2}}, Dart{0}, Dim::One), Dart{7});
    EXPECT_EQ(copied_cell_dart(model, {Dart{2}}, Dart{0}, Dim::One), std::nullopt);
    EXPECT_THROW((void)copied_cell_dart(model, {}, Dart{12}, Dim::One), support::InternalFailure);
}

TEST(DisownCell, RemovesTheRecordsOfTheWholeVertexCell) {
    Model model = model_of(topology::fixtures::two_sewn_triangles());
    auto& records = model.edit_embedding().cells;
    // Keyed on dart 11, yet removed by a call on dart 0, since both belong to the vertex {0, 5, 6,
    // 11}. Dart 2 lies on another vertex, and the record in cells[1] belongs to an edge; both must
    // survive.
    records[0].emplace(Dart{11}, EntityOwner::face({1, 1}));
    records[0].emplace(Dart{2}, EntityOwner::face({1, 1}));
    records[1].emplace(Dart{0}, EntityOwner::face({1, 1}));
    (void)model.get_key<Cell0>(Dart{0});
    (void)model.embedding_index();
    // Both indexes were built just before this call, so the checks that follow show which of them
    // the call itself drops.
    model.disown_cell(Dart{0});
    // The records lay the embedding index, not the vertex index.
    EXPECT_FALSE(model.has_embedding_index());
    EXPECT_TRUE(model.has_derived_indexes());
    EXPECT_EQ(model.embedding().cells[0].size(), 1u);
    EXPECT_TRUE(model.embedding().cells[0].contains(Dart{2}));
    EXPECT_EQ(model.embedding().cells[1].size(), 1u);
    const auto before = model.embedding();
    // Dart 4 lies on the vertex {3, 4}, which has no record, so the embedding must stay equal to
    // its copy.
    model.disown_cell(Dart{4});
    EXPECT_EQ(model.embedding(), before);
    expect_valid_with_cells(model.topology(), {4, 5, 2, 1});
}

// Two sewn triangles with the vertex {0, 5, 6, 11}, the edges {0, 1, 6, 7}
// and {4, 5}, both faces and a sheet registered.
class IncidentCellsTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and the keys below
    // come from inserting into this model.
    Model model = model_of(topology::fixtures::two_sewn_triangles());
    // Anchored at dart 5 while the tests ask from dart 0, so a lookup has to go through the cell
    // and not compare anchor darts.
    topology::VertexKey vertex = model.edit_vertices().insert(VertexAttr{Dart{5}, {}, {}});
    topology::VertexKey far_vertex = model.edit_vertices().insert(VertexAttr{Dart{7}, {}, {}});
    topology::EdgeKey shared = model.edit_edges().insert(circle_edge(6));
    topology::EdgeKey side = model.edit_edges().insert(circle_edge(4));
    topology::FaceKey first = model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{0}, {}, {}));
    topology::FaceKey second = model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{8}, {}, {}));
    topology::SheetKey sheet = model.edit_sheets().insert({Dart{3}, {}});

    // Registering entities adds no darts, so every test here must leave the two triangles' cell
    // counts unchanged.
    void TearDown() override { expect_valid_with_cells(model.topology(), {4, 5, 2, 1}); }
};

// The edge met at dart 11 is {10, 11}, which has no record, so it is left out of the result.
TEST_F(IncidentCellsTest, VertexEdgesAreTheRegisteredOnesInWalkOrder) {
    using Cell = IncidentCell<topology::EdgeKey>;
    // The vertex walk from 0 meets 1-cells at 0, 5 (edge {4, 5}) and 11.
    EXPECT_EQ(vertex_edges(model, Dart{0}), (std::vector<Cell>{{shared, Dart{0}}, {side, Dart{5}}}));
}

TEST_F(IncidentCellsTest, VertexFacesAndSheets) {
    using Face = IncidentCell<topology::FaceKey>;
    EXPECT_EQ(vertex_faces(model, Dart{0}), (std::vector<Face>{{first, Dart{0}}, {second, Dart{6}}}));
    // The walk passes through both faces, but they are sewn into one sheet, which is listed once
    // with the dart where it was first met.
    EXPECT_EQ(vertex_sheets(model, Dart{0}), (std::vector<IncidentCell<topology::SheetKey>>{{sheet, Dart{0}}}));
}

TEST_F(IncidentCellsTest, EdgeVerticesFacesAndSheets) {
    using Vertex = IncidentCell<topology::VertexKey>;
    EXPECT_EQ(edge_vertices(model, Dart{0}), (std::vector<Vertex>{{vertex, Dart{0}}, {far_vertex, Dart{1}}}));
    // Dart 2's edge is {2, 3}. Its other end, the vertex {3, 4}, is not registered, so one entry
    // remains.
    EXPECT_EQ(edge_vertices(model, Dart{2}), (std::vector<Vertex>{{far_vertex, Dart{2}}}));
    using Face = IncidentCell<topology::FaceKey>;
    // Order follows the starting dart: from 7 the second face comes first, then alpha_2 leads to
    // dart 1 in the first face.
    EXPECT_EQ(edge_faces(model, Dart{7}), (std::vector<Face>{{second, Dart{7}}, {first, Dart{1}}}));
    EXPECT_EQ(edge_sheets(model, Dart{7}).size(), 1u);
}

TEST_F(IncidentCellsTest, FaceMetTwiceAtAVertexIsListedOnce) {
    // A second record on the first face's 2-cell: the lower slot holds it,
    // and the face is still listed once.
    (void)model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{3}, {}, {}));
    using Face = IncidentCell<topology::FaceKey>;
    // The vertex is {1, 2, 7, 8}, with darts 1 and 2 both in the first face. The result keeps the
    // dart met first, and the key of the extra record does not appear.
    EXPECT_EQ(vertex_faces(model, Dart{1}), (std::vector<Face>{{first, Dart{1}}, {second, Dart{7}}}));
}

}  // namespace
}  // namespace vorel::model
