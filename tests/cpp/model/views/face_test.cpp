#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/curve_fixtures.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/registered_shapes.h"
#include "model/views/sheet.h"
#include "model/views/vertex.h"
#include "model/views/view_fixtures.h"

namespace vorel::model::views {
namespace {

using fixtures::model_of;
using geometry::dim2::Axis2;
using geometry::dim2::DomainSide;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::fixtures::failure_text;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::Dim;
using topology::GMap;
using topology::EdgeAttr;
using topology::FaceAttr;
using topology::LoopDefinition;
using topology::VertexAttr;
using topology::embedding::EntityOwner;

std::vector<Dart> darts(std::initializer_list<std::size_t> values) {
    std::vector<Dart> result;
    for (std::size_t value : values) result.push_back(Dart{value});
    return result;
}

std::vector<Dart> sorted(std::vector<Dart> values) {
    std::ranges::sort(values);
    return values;
}

TrimmedCurve2 unit_segment() { return {geometry::dim2::Line2{{0.0, 0.0}, {1.0, 0.0}, 1.0}, {{0.0}, {1.0}}}; }

// The square with a square hole, its corners and its eight edges registered
// (edge k at dart 2k), and the bridge owned by the face as a cut. The face
// is registered by each test with the loop definitions it needs.
class FaceWithHoleTest : public ::testing::Test {
protected:
    FaceWithHoleTest() {
        for (Dart corner : model.topology().cells(Dim::Zero)) {
            (void)model.edit_vertices().insert(VertexAttr{corner, {}, {}});
        }
        for (std::size_t k = 0; k < 8; ++k) {
            edges.push_back(model.edit_edges().insert(EdgeAttr{Dart{2 * k}, fixtures::x_line(), {}}));
        }
    }

    topology::FaceKey add_face(FaceAttr record) {
        const auto key = model.edit_faces().insert(std::move(record));
        model.edit_embedding().cells[1].insert_or_assign(Dart{16}, EntityOwner::face(key));
        return key;
    }
    topology::FaceKey add_face_with_hole() {
        topology::PcurveMap pcurves;
        pcurves.emplace(Dart{1}, unit_segment());
        pcurves.emplace(Dart{19}, unit_segment().reversed());
        return add_face(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{0}, {Dart{8}}, std::move(pcurves)));
    }

    void TearDown() override { expect_valid_with_cells(model.topology(), {8, 9, 1, 1}); }

    Model model = model_of(fixtures::square_with_hole());
    std::vector<topology::EdgeKey> edges;
};

TEST_F(FaceWithHoleTest, LoopsRunFromTheSeedOuterFirstWithoutTheBridge) {
    const Face face(model, add_face_with_hole(), false);
    const auto loops = face.loops();
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].darts(), darts({0, 2, 4, 6}));
    EXPECT_TRUE(loops[0].kind().is<LoopKind::Outer>());
    // The hole's cycle starts at the first of its darts that the flood from
    // the seed reaches, across the bridge.
    EXPECT_EQ(loops[1].darts(), darts({14, 8, 10, 12}));
    EXPECT_TRUE(loops[1].kind().is<LoopKind::Inner>());
    EXPECT_EQ(face.outer_loop(), loops[0]);

    std::vector<topology::EdgeKey> edge_keys;
    for (const auto& edge : face.edges()) edge_keys.push_back(edge.core().key());
    EXPECT_EQ(edge_keys, (std::vector<topology::EdgeKey>{edges[0], edges[1], edges[2], edges[3], edges[7], edges[4],
                                                         edges[5], edges[6]}));
    std::vector<Dart> corners;
    for (const auto& vertex : face.vertices()) corners.push_back(vertex.dart());
    EXPECT_EQ(corners, darts({0, 2, 4, 6, 14, 8, 10, 12}));
}

TEST_F(FaceWithHoleTest, ReversedViewMapsEachCycleThroughAlphaZeroBackwards) {
    const Face face(model, add_face_with_hole(), true);
    const auto loops = face.loops();
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].darts(), darts({7, 5, 3, 1}));
    EXPECT_TRUE(loops[0].kind().is_outer());
    EXPECT_EQ(loops[1].darts(), darts({13, 11, 9, 15}));
    // Edges run in the loop's direction.
    EXPECT_EQ(face.edges().front().core(), EdgeCore(model, edges[3], Dart{7}));
}

TEST_F(FaceWithHoleTest, OrientationFromADartFollowsItsColour) {
    const auto key = add_face_with_hole();
    EXPECT_EQ(Face::from_dart(model, Dart{0}), (Face{model, key, false}));
    EXPECT_EQ(Face::from_dart(model, Dart{3}), (Face{model, key, true}));
    EXPECT_EQ(Face::from_dart(model, Dart{17}), (Face{model, key, true}));
    EXPECT_EQ(Face::from_dart(model, Dart{3})->reversed(), (Face{model, key, false}));
}

struct KindCase {
    const char* name;
    std::vector<LoopDefinition> definitions;
    // The loops' sorted darts and kinds, in the order `loops` gives them.
    std::vector<std::vector<Dart>> cycles;
    std::vector<LoopKind> kinds;
};

TEST_F(FaceWithHoleTest, KindsComeFromTheDefinitionOnEachCycleOuterLoopsFirst) {
    const auto outer = darts({0, 2, 4, 6});
    const auto hole = darts({8, 10, 12, 14});
    const LoopKind outer_kind{{}, LoopKind::Outer{}};
    const LoopKind inner_kind{{}, LoopKind::Inner{}};
    const KindCase cases[] = {
        {"declared hole",
         {LoopDefinition::outer(Dart{0}), LoopDefinition::inner(Dart{8})},
         {outer, hole},
         {outer_kind, inner_kind}},
        {"outer loop declared on the hole moves ahead",
         {LoopDefinition::inner(Dart{0}), LoopDefinition::outer(Dart{9})},
         {hole, outer},
         {outer_kind, inner_kind}},
        {"undeclared cycle is outer", {LoopDefinition::outer(Dart{0})}, {outer, hole}, {outer_kind, outer_kind}},
        {"one definition names one cycle",
         {LoopDefinition::outer(Dart{2}), LoopDefinition::inner(Dart{4})},
         {outer, hole},
         {outer_kind, outer_kind}},
        {"wrapping and capping",
         {LoopDefinition::wrapping(Dart{2}, Axis2::U), LoopDefinition::capping(Dart{9}, Axis2::V, DomainSide::High)},
         {outer, hole},
         {LoopKind{{}, LoopKind::Wrapping{Axis2::U}}, LoopKind{{}, LoopKind::Capping{Axis2::V, DomainSide::High}}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto key = add_face(FaceAttr::with_loops(fixtures::xy_plane(), row.definitions, {}));
        const auto loops = Face(model, key, false).loops();
        ASSERT_EQ(loops.size(), row.cycles.size());
        for (std::size_t i = 0; i < loops.size(); ++i) {
            EXPECT_EQ(sorted(loops[i].darts()), row.cycles[i]);
            EXPECT_EQ(loops[i].kind(), row.kinds[i]);
        }
        (void)model.edit_faces().remove(key);
    }
}

TEST_F(FaceWithHoleTest, NoOuterLoopWhenEveryCycleIsDeclaredOtherwise) {
    const auto key = add_face(FaceAttr::with_loops(fixtures::xy_plane(),
                                                   {LoopDefinition::inner(Dart{0}), LoopDefinition::inner(Dart{8})},
                                                   {}));
    EXPECT_EQ(Face(model, key, false).outer_loop(), std::nullopt);
}

TEST_F(FaceWithHoleTest, LoopOfASeedIsTheLoopAlongItsEdge) {
    const Face face(model, add_face_with_hole(), false);
    EXPECT_EQ(face.loop_from_seed(Dart{9}).darts(), darts({14, 8, 10, 12}));
    EXPECT_EQ(face.loop_from_seed(Dart{5}).darts(), darts({0, 2, 4, 6}));
    EXPECT_EQ(failure_text([&] { return face.loop_from_seed(Dart{16}); }),
              "face loop seed must lie on a boundary of its face");
}

TEST_F(FaceWithHoleTest, RegionDartsAreTheSeedCellOnce) {
    const auto region = Face(model, add_face_with_hole(), false).region_darts();
    EXPECT_EQ(region.front(), Dart{0});
    std::vector<Dart> all;
    for (std::size_t d = 0; d < 20; ++d) all.push_back(Dart{d});
    EXPECT_EQ(sorted(region), all);
}

TEST_F(FaceWithHoleTest, PcurveFallsBackToThePartnersAndSwapsWhenReversed) {
    const auto key = add_face_with_hole();
    const Face face(model, key, false);
    EXPECT_EQ(face.pcurve(Dart{1}), unit_segment());
    EXPECT_EQ(face.pcurve(Dart{0}), unit_segment());
    EXPECT_EQ(face.pcurve(Dart{16}), unit_segment().reversed());
    EXPECT_EQ(face.pcurve(Dart{2}), std::nullopt);
    const auto backwards = face.reversed().pcurve(Dart{0});
    ASSERT_TRUE(backwards.has_value());
    EXPECT_EQ(backwards->curve, unit_segment().curve);
    EXPECT_EQ(backwards->interval, (geometry::Interval{{1.0}, {0.0}}));
}

TEST_F(FaceWithHoleTest, LoopRotatesToADartOrToItsReversal) {
    const auto loop = *Face(model, add_face_with_hole(), false).outer_loop();
    EXPECT_EQ(loop.starting_at(Dart{4})->darts(), darts({4, 6, 0, 2}));
    const auto backwards = loop.starting_at(Dart{3});
    ASSERT_TRUE(backwards.has_value());
    EXPECT_EQ(backwards->darts(), darts({3, 1, 7, 5}));
    EXPECT_EQ(backwards->kind(), loop.kind());
    EXPECT_EQ(loop.starting_at(Dart{8}), std::nullopt);
}

TEST_F(FaceWithHoleTest, BrokenRecordsAreInternalFailures) {
    const auto key = add_face_with_hole();
    const topology::FaceKey dead{9, 1};
    EXPECT_EQ(failure_text([&] { return Face(model, dead, false).loops(); }), "face key should be in map");
    EXPECT_EQ(failure_text([&] { return Face(model, dead, false).pcurve(Dart{0}); }), "face key should be in map");
    // A boundary edge that lost its record.
    (void)model.edit_edges().remove(edges[2]);
    EXPECT_EQ(failure_text([&] { return Face(model, key, false).edges(); }),
              "a face's boundary dart names the edge it runs along");
}

TEST(Face, NoneWithoutARegisteredFace) {
    const Model model = model_of(topology::fixtures::triangle());
    EXPECT_EQ(Face::from_dart(model, Dart{0}), std::nullopt);
}

TEST(Face, BridgeWithNothingAcrossHasNoWalkableBoundary) {
    Model model = model_of(fixtures::square_with_hole());
    auto& map = model.edit_topology();
    map.unlink(Dim::Two, Dart{16});
    map.unlink(Dim::Two, Dart{17});
    const auto key = model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{0}, {}, {}));
    model.edit_embedding().cells[1].emplace(Dart{16}, EntityOwner::face(key));
    EXPECT_EQ(failure_text([&] { return Face(model, key, false).loops(); }),
              "face " + key.debug() + " has no walkable boundary: Face(" + key.debug() +
                  ") owns the cut at Dart(16), but nothing is paired across it");
    expect_valid_with_cells(model.topology(), {10, 10, 1, 1});
}

// A face without boundary on one triangle of a closed tetrahedron, whose
// three edges it owns: nothing of its region is frontier.
TEST(Face, ClosedFaceWithoutFrontierHasNoLoops) {
    Model model = model_of(model::fixtures::tetrahedron());
    const auto key = model.edit_faces().insert(FaceAttr::closed(fixtures::xy_plane(), Dart{0}));
    for (std::size_t dart : {0u, 2u, 4u}) model.edit_embedding().cells[1].emplace(Dart{dart}, EntityOwner::face(key));
    const Face face(model, key, false);
    EXPECT_TRUE(face.loops().empty());
    EXPECT_EQ(face.outer_loop(), std::nullopt);
    EXPECT_EQ(sorted(face.region_darts()), darts({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(face.region_darts().front(), Dart{0});
    expect_valid_with_cells(model.topology(), {4, 6, 4, 1});
}

// A face registered over a map whose walk goes wrong, and the text that its
// loops must fail with.
struct CorruptFace {
    Model model;
    topology::FaceKey key;
    std::string text;
};

// The text of a boundary walk that fails with `boundary_text`.
std::string walk_failure(topology::FaceKey key, const std::string& boundary_text) {
    return "face " + key.debug() + " has no walkable boundary: " + boundary_text;
}

// A face seeded at dart 0 over `map` owning the 1-cells of `cuts`.
CorruptFace face_over(GMap map, std::initializer_list<std::size_t> cuts) {
    CorruptFace face{model_of(std::move(map)), {}, {}};
    face.key = face.model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{0}, {}, {}));
    for (std::size_t cut : cuts) face.model.edit_embedding().cells[1].emplace(Dart{cut}, EntityOwner::face(face.key));
    return face;
}

// Three edges (0-1, 2-3, 4-5) whose alpha_1 entry at 5 leads back to 2
// without 2 leading to 5: the cycle from 0 runs 0, 2, 4, 2, ... and never
// returns.
CorruptFace cycle_without_return() {
    auto alphas = topology::fixtures::identity_alphas(6);
    for (auto [a, b] : {std::pair{0, 1}, {2, 3}, {4, 5}}) {
        alphas[0][a] = Dart{std::size_t(b)};
        alphas[0][b] = Dart{std::size_t(a)};
    }
    alphas[1][1] = Dart{2};
    alphas[1][2] = Dart{1};
    alphas[1][3] = Dart{4};
    alphas[1][4] = Dart{3};
    alphas[1][5] = Dart{2};
    auto face = face_over(GMap(alphas, {}), {});
    face.text = walk_failure(face.key,
                             "the boundary cycle of Face(" + face.key.debug() + ") from Dart(0) does not close");
    return face;
}

// Two sewn triangles; the first face owns the shared edge as a cut, which
// leads into the second face at dart 6.
CorruptFace cut_into_another_face() {
    auto face = face_over(topology::fixtures::two_sewn_triangles(), {0});
    const auto other = face.model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{6}, {}, {}));
    face.text = walk_failure(face.key, "Face(" + face.key.debug() +
                                           ") owns the cut at Dart(6), which separates it from Some(Face(" +
                                           other.debug() + "))");
    return face;
}

// The square map with its second and third edges made one cut 1-cell by an
// alpha_2 entry at 4 towards 3 (3 still pairing with 2): turning across
// the cut from 2 reaches 3, then 4, then 3 and 4 again.
CorruptFace cut_turning_in_place() {
    auto alphas = topology::fixtures::identity_alphas(8);
    const GMap square = fixtures::square_map();
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t d = 0; d < 8; ++d) alphas[i][d] = square.alpha(i, Dart{d});
    }
    alphas[2][2] = Dart{3};
    alphas[2][3] = Dart{2};
    alphas[2][4] = Dart{3};
    auto face = face_over(GMap(alphas, {}), {4});
    face.text = walk_failure(face.key, "turning across cuts at Dart(4) never leaves Face(" + face.key.debug() + ")");
    return face;
}

// A second face registered on the triangle of a first one: the first keeps
// the 2-cell, so no region of the second starts at its seed.
CorruptFace face_on_a_taken_cell() {
    auto face = face_over(topology::fixtures::triangle(), {});
    const auto second = face.model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{2}, {}, {}));
    face.key = second;
    face.text = "face " + second.debug() + " covers no recoverable region: Face(" + second.debug() +
                ") does not own the cell at Dart(2), so no region starts there";
    return face;
}

TEST(Face, CorruptRegionsAndWalksEndInTheirTextsWithoutLooping) {
    const struct Row {
        const char* name;
        CorruptFace (*build)();
    } rows[] = {
        {"cycle that reaches one dart more than the frontier holds", cycle_without_return},
        {"cut leading out of the face", cut_into_another_face},
        {"cut turn that meets the same cut twice", cut_turning_in_place},
        {"seed on a cell another face holds", face_on_a_taken_cell},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CorruptFace face = row.build();
        EXPECT_EQ(failure_text([&] { return Face(face.model, face.key, false).loops(); }), face.text);
    }
}

TEST(Face, CylinderBandCrossesItsSeamWithoutListingIt) {
    const auto band = fixtures::cylinder_band(1.0, 2.0);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        const Face face(band.model, band.face, reversed);
        const auto loops = face.loops();
        ASSERT_EQ(loops.size(), 2u);
        // Each loop is one circle; the declared kinds follow the seeds.
        const std::vector<Dart> bottom = reversed ? darts({1}) : darts({0});
        const std::vector<Dart> top = reversed ? darts({3}) : darts({2});
        EXPECT_EQ(loops[0].darts(), bottom);
        EXPECT_EQ(loops[1].darts(), top);
        for (const auto& loop : loops) EXPECT_EQ(loop.kind(), (LoopKind{{}, LoopKind::Wrapping{Axis2::U}}));
        const auto edges = face.edges();
        ASSERT_EQ(edges.size(), 2u);
        EXPECT_EQ(edges[0].core().key(), band.bottom);
        EXPECT_EQ(edges[1].core().key(), band.top);
        EXPECT_TRUE(edges[0].is<Edge::ClosedAtVertex>());
        EXPECT_EQ(face.outer_loop(), std::nullopt);
    }
    expect_valid_with_cells(band.model.topology(), {2, 3, 1, 1});
}

TEST(Face, ViewsBuildTheDerivedIndexesOncePerModelState) {
    auto shape = fixtures::rectangle_with_hole();
    const auto read_everything = [&] {
        const auto face = Face::from_dart(shape.model, Dart{2});
        ASSERT_TRUE(face.has_value());
        for (const auto& edge : face->edges()) {
            (void)edge.core().parameter_interval();
            (void)edge.core().faces();
            (void)edge.core().sheets();
        }
        for (const auto& vertex : face->reversed().vertices()) {
            (void)vertex.edges();
            (void)vertex.faces();
        }
        (void)face->loop_from_seed(Dart{9});
    };
    read_everything();
    // The cell indexes and the embedding index, once each.
    EXPECT_EQ(shape.model.derived_build_count(), 2u);
    read_everything();
    EXPECT_EQ(shape.model.derived_build_count(), 2u);
    // A change of the vertices drops the embedding index, and the kept loops
    // are checked against the index before their next use: the reads lay it
    // once again, and only once.
    (void)shape.model.edit_vertices();
    read_everything();
    read_everything();
    EXPECT_EQ(shape.model.derived_build_count(), 3u);
    // A change of the map drops the embedding index, which the next reads
    // build once again; the log summary reads no map.
    (void)shape.model.edit_topology();
    read_everything();
    read_everything();
    EXPECT_EQ(shape.model.derived_build_count(), 4u);
    expect_valid_with_cells(shape.model.topology(), {8, 9, 1, 1});
}

}  // namespace
}  // namespace vorel::model::views
