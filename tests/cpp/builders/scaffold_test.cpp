/*
 * Checks the functions that lay out bare darts for faces and join separate boundaries, by
 * comparing the exact dart numbers, alpha links and ownership records they leave behind. An
 * EditSession holds a model with an open edit; a builder runs on it, and the map and the embedding
 * are then read back. New darts are numbered after those already there, so a fixture of 16 darts
 * makes the first new dart 16, and the expected values rest on that. The four numbers given to the
 * cell checks count the cells of dimension 0, 1, 2 and 3, in that order.
 */
#include "builders/scaffold.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "builders/builder_errors.h"
#include "builders/builder_fixtures.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "model/views/cell_lookup.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::scaffold {
namespace {

using fixtures::EditSession;
using model::Model;
using geometry::dim3::Frame;
using model::fixtures::expect_valid_with_cells;
using topology::FaceKey;
using topology::SolidKey;
using topology::embedding::EntityOwner;
namespace e = model::edit;

std::vector<Dart> cell_darts(const topology::GMap& map, Dart dart, Dim dim) {
    std::vector<Dart> darts;
    auto walk = map.cell(dart, dim);
    while (const auto next = walk.next()) darts.push_back(*next);
    // Sorting makes the result independent of the order in which the cell walk meets the darts, so
    // tests can compare it with a plain ascending list.
    std::ranges::sort(darts);
    return darts;
}

// The darts met walking alpha_0, alpha_1, alpha_0, ... from `start` until it
// comes back.
std::vector<Dart> boundary_cycle(const topology::GMap& map, Dart start) {
    std::vector<Dart> cycle{start};
    Dart at = start;
    for (std::size_t step = 0;; ++step) {
        // Even steps cross an edge to its other end, odd steps turn the corner into the next edge.
        // Starting with alpha_0 means the result begins with both darts of the side that `start`
        // lies on.
        at = map.alpha(step % 2 == 0 ? Dim::Zero : Dim::One, at);
        if (at == start) return cycle;
        cycle.push_back(at);
        // Alternating two involutions passes through at most 2 * dart_count pairs of dart and next
        // dimension before it repeats. A longer walk can't come back to `start`, so the partial
        // cycle is returned and the comparison fails instead of the test hanging.
        if (cycle.size() > 4 * map.dart_count()) return cycle;
    }
}

TEST(ClosedFaceCellError, CodesFollowTheEditErrorsThenTheOwnVariants) {
    // The wrapped edit errors keep codes 0 to 19 and the two variants of ClosedFaceCellError
    // follow at 20 and 21. Adding an edit error therefore shifts the last two rows as well.
    const std::vector<std::pair<ClosedFaceCellError, int>> cases{
        {ModelEditError(e::ReferencedDartDeletion{Dart{0}}), 0},
        {ModelEditError(e::MissingLineageAttribute{}), 1},
        {ModelEditError(e::UnexplainedRemoval{}), 2},
        {ModelEditError(e::RepeatedMerge{}), 3},
        {ModelEditError(e::InvalidMerge{}), 4},
        {ModelEditError(e::MergeCycle{}), 5},
        {ModelEditError(e::UnresolvedPreExistingCollision{}), 6},
        {ModelEditError(e::InvalidLineageSurvivor{}), 7},
        {ModelEditError(e::MissingDart{}), 8},
        {ModelEditError(e::MissingProfileRegistration{}), 9},
        {ModelEditError(e::MissingSheetRegistration{}), 10},
        {ModelEditError(e::SameDart{}), 11},
        {ModelEditError(e::DartNotFree{}), 12},
        {ModelEditError(e::DartAlreadyFree{}), 13},
        {ModelEditError(e::NotSewable{}), 14},
        {ModelEditError(e::InvalidTopology{}), 15},
        {ModelEditError(e::InvalidEmbedding{}), 16},
        {ModelEditError(e::InvalidCellOccupancy{}), 17},
        {ModelEditError(e::DuplicateCellAttribute{}), 18},
        {ModelEditError(e::PolicyRejection{}), 19},
        {ClosedFaceCellError::SupportNotClosed{}, 20},
        {ClosedFaceCellError::NoPolygonSchema{}, 21},
    };
    for (const auto& [error, code] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(error.code(), code);
    }
    // Wrapping must leave the text of an edit error as it is; the error used here carries a dart
    // and a dimension that have to survive the conversion.
    const ModelEditError edit_error = e::DartAlreadyFree{Dart{4}, Dim::Two};
    EXPECT_EQ(ClosedFaceCellError(edit_error).display(), edit_error.display());
    EXPECT_EQ(ClosedFaceCellError(ClosedFaceCellError::SupportNotClosed{}).display(),
              "a face that bounds nothing needs a support closing in both directions");
    EXPECT_EQ(ClosedFaceCellError(ClosedFaceCellError::NoPolygonSchema{}).display(),
              "a support closing by collapse in both directions has no polygon schema");
}

TEST(Polygon, LaysOutOneClosedCycleFreeAboveAlphaOne) {
    // One side is the smallest case: its two darts are joined by alpha_0 and by alpha_1, so the
    // walk is a, b and back to a.
    for (std::size_t n : {1u, 3u, 5u}) {
        SCOPED_TRACE(n);
        EditSession session;
        const auto sides = polygon(session.edit(), n);
        ASSERT_TRUE(sides.has_value());
        ASSERT_EQ(sides->size(), n);
        const auto& map = session.map();
        std::vector<Dart> expected;
        // Flattening the pairs in order gives a0, b0, a1, b1, and so on. Equality with the
        // boundary walk then proves two things at once: alpha_0 joins the darts of a pair, and
        // alpha_1 joins each b to the a of the next side.
        for (const auto& [a, b] : *sides) {
            expected.push_back(a);
            expected.push_back(b);
            EXPECT_TRUE(map.is_free(Dim::Two, a) && map.is_free(Dim::Three, b));
        }
        EXPECT_EQ(boundary_cycle(map, (*sides)[0].first), expected);
        // The link that closes the cycle, from the last side back to the first.
        EXPECT_EQ(map.alpha(Dim::One, sides->back().second), (*sides)[0].first);
        expect_valid_with_cells(map, {n, n, 1, 1});
    }
}

TEST(AddClosedFaceCell, BuildsTheSchemaOfTheSurface) {
    struct Case {
        const char* name;
        geometry::dim3::Surface surface;
        std::size_t darts;
        // Dimension and dart number of each cell that needs the face as its owner, in the order
        // the builder reports them.
        std::vector<std::pair<Dim, std::size_t>> cells;
        std::array<std::size_t, 4> counts;
    };
    // The counts follow the Euler characteristic of each surface, vertices - edges + faces: 2 - 1
    // + 1 = 2 for the sphere and 1 - 2 + 1 = 0 for the torus. The dart numbers are two per polygon
    // side, so the sphere is a two-sided polygon and the torus a four-sided one, with the sides
    // glued in pairs.
    const std::vector<Case> cases{
        {"sphere",
         geometry::dim3::Sphere{Frame::xyz(), 2.0},
         4,
         {{Dim::One, 0}, {Dim::Zero, 0}, {Dim::Zero, 1}},
         {2, 1, 1, 1}},
        {"torus",
         geometry::dim3::Torus{Frame::xyz(), 3.0, 1.0},
         8,
         {{Dim::One, 0}, {Dim::One, 2}, {Dim::Zero, 0}},
         {1, 2, 1, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto cell = add_closed_face_cell(session.edit(), row.surface);
        ASSERT_TRUE(cell.has_value()) << cell.error().display();
        EXPECT_EQ(session.map().dart_count(), row.darts);
        EXPECT_EQ(cell->seed, Dart{0});
        std::vector<std::pair<Dim, Dart>> cells;
        for (const auto& [dim, dart] : row.cells) cells.emplace_back(dim, Dart{dart});
        EXPECT_EQ(cell->cells, cells);
        for (std::size_t d = 0; d < row.darts; ++d) EXPECT_TRUE(session.map().is_free(Dim::Three, Dart{d}));
        // Building the darts only reports the cells. No ownership is recorded yet, because the
        // owner is a face whose key doesn't exist at this point.
        EXPECT_TRUE(session.model().embedding().cells[0].empty() && session.model().embedding().cells[1].empty());
        // The order is fixed by what each step needs: the face attribute takes the seed dart from
        // the cell, and own() takes the key that adding the face returns.
        const auto face = session.edit().add_face_with_origin(topology::FaceAttr::closed(row.surface, cell->seed),
                                                              model::edit::EditOrigin::fresh());
        cell->own(session.edit(), face);
        for (const auto& [dim, dart] : cell->cells) {
            // Looking the record up with at() also checks its position: it has to be stored under
            // the very dart the builder reported, not just somewhere on the same cell.
            EXPECT_EQ(session.model().embedding().cells[topology::index_of(dim)].at(dart), EntityOwner::face(face));
        }
        session.commit_and_expect_cells(row.counts);
    }
}

TEST(AddClosedFaceCell, TheSphereSeamAndTheTorusCornerHoldTheirDarts) {
    EditSession sphere;
    ASSERT_TRUE(add_closed_face_cell(sphere.edit(), geometry::dim3::Sphere{Frame::xyz(), 1.0}).has_value());
    // Both sides of the polygon are one edge: alpha_0 joins 0 with 1 and 2 with 3, and alpha_2
    // folds side 0 onto side 1, joining 0 with 3 and 1 with 2. That leaves two vertices, {0, 3}
    // and {1, 2}, the ends of the seam.
    EXPECT_EQ(cell_darts(sphere.map(), Dart{0}, Dim::One), (std::vector<Dart>{Dart{0}, Dart{1}, Dart{2}, Dart{3}}));
    EXPECT_EQ(cell_darts(sphere.map(), Dart{0}, Dim::Zero), (std::vector<Dart>{Dart{0}, Dart{3}}));
    expect_valid_with_cells(sphere.map(), {2, 1, 1, 1});

    EditSession torus;
    ASSERT_TRUE(add_closed_face_cell(torus.edit(), geometry::dim3::Torus{Frame::xyz(), 3.0, 1.0}).has_value());
    EXPECT_EQ(cell_darts(torus.map(), Dart{0}, Dim::Zero).size(), 8u);
    // Side 0 (darts 0 and 1) is glued to the opposite side 2 (darts 4 and 5). Sides 1 and 3 make
    // the second edge in the same way, and all eight darts meet in one vertex.
    EXPECT_EQ(cell_darts(torus.map(), Dart{0}, Dim::One), (std::vector<Dart>{Dart{0}, Dart{1}, Dart{4}, Dart{5}}));
    expect_valid_with_cells(torus.map(), {1, 2, 1, 1});
}

TEST(AddClosedFaceCell, RefusesASupportThatDoesNotCloseBeforeMakingDarts) {
    EditSession session;
    // A cylinder closes around its axis but not along it, and closing in one direction isn't
    // enough.
    const auto cell = add_closed_face_cell(session.edit(), geometry::dim3::Cylinder{Frame::xyz(), 1.0});
    ASSERT_FALSE(cell.has_value());
    EXPECT_EQ(cell.error(), ClosedFaceCellError(ClosedFaceCellError::SupportNotClosed{}));
    // The support is judged before the first dart is made, so a refusal needs no undoing.
    EXPECT_EQ(session.map().dart_count(), 0u);
}

// A square (darts 0-7) with a square hole (darts 8-15), two loops of one
// face, nothing registered.
Model square_and_hole() {
    return model::fixtures::model_of(topology::fixtures::polygon(4, topology::fixtures::polygon(4)));
}

TEST(CutBetweenLoops, JoinsTwoLoopsIntoOneCycle) {
    EditSession session(square_and_hole());
    const FaceKey face{1, 1};
    // The cut attaches at the far end of each given dart: alpha_0 takes 0 to 1 and 8 to 9. The
    // corners opened are therefore 1|2 on the outer loop and 9|10 on the hole.
    ASSERT_TRUE(cut_between_loops(session.edit(), face, Dart{0}, Dart{8}).has_value());
    // r, s, t, u are darts 16 to 19; P = 1, P1 = 2, Q = 9, Q1 = 10.
    const std::vector<Dart> expected{Dart{0},  Dart{1},  Dart{16}, Dart{17}, Dart{10}, Dart{11}, Dart{12},
                                     Dart{13}, Dart{14}, Dart{15}, Dart{8},  Dart{9},  Dart{18}, Dart{19},
                                     Dart{2},  Dart{3},  Dart{4},  Dart{5},  Dart{6},  Dart{7}};
    // The walk runs along outer side 0, inwards over 16 and 17, once around the hole from 10 to 9,
    // outwards over 18 and 19, and on along the outer loop. That is 8 + 8 + 4 = 20 darts.
    EXPECT_EQ(boundary_cycle(session.map(), Dart{0}), expected);
    // alpha_2 glues the two sides of the cut into one edge: 16 and 19 meet at the outer corner, 17
    // and 18 at the hole.
    EXPECT_EQ(session.map().alpha(Dim::Two, Dart{16}), Dart{19});
    EXPECT_EQ(session.map().alpha(Dim::Two, Dart{17}), Dart{18});
    // One record covers the whole edge and lies at its smallest dart. It names the face as owner,
    // since the cut has no edge record of its own.
    EXPECT_EQ(session.model().embedding().cells[1], (std::map<Dart, EntityOwner>{{Dart{16}, EntityOwner::face(face)}}));
    // The corners stay 4 + 4, the edges become 4 + 4 + 1, and the two loops now bound a single
    // 2-cell.
    expect_valid_with_cells(session.map(), {8, 9, 1, 1});
}

TEST(CutBetweenLoops, RefusesCornersThatAreOneCorner) {
    EditSession session(square_and_hole());
    // The far corner of edge use 3 is alpha_1 of the far corner of edge use 0.
    const auto cut = cut_between_loops(session.edit(), {1, 1}, Dart{0}, Dart{3});
    ASSERT_FALSE(cut.has_value());
    // Dart 2 is joined to dart 1 when the call starts, so the error shows that opening the first
    // corner had already freed it when the second was to be opened.
    EXPECT_EQ(cut.error(), ModelEditError(e::DartAlreadyFree{Dart{2}, Dim::One}));
}

TEST(CutAttachment, FindsTheOneCutLeavingALoop) {
    EditSession session(square_and_hole());
    // One dart per side, the one at which the side starts; the far corner of each is where a cut
    // could leave.
    const std::vector<Dart> outer{Dart{0}, Dart{2}, Dart{4}, Dart{6}};
    EXPECT_EQ(CutAttachment::on_loop(session.model(), outer), std::nullopt);
    ASSERT_TRUE(cut_between_loops(session.edit(), {1, 1}, Dart{0}, Dart{8}).has_value());
    // Going over the side and around its corner leads onto the cut: alpha_0 takes 0 to 1, and
    // alpha_1 takes 1 to 16.
    EXPECT_EQ(CutAttachment::across(Dart{0}, session.model()), Dart{16});
    EXPECT_EQ(CutAttachment::on_loop(session.model(), outer), (CutAttachment{Dart{16}, Dart{19}}));
    // A second cut record on the loop makes the answer ambiguous.
    session.edit().own_cell(Dim::One, Dart{4}, EntityOwner::face({1, 1}));
    EXPECT_EQ(CutAttachment::on_loop(session.model(), outer), std::nullopt);
    // The extra record changes ownership only, so the cell counts are those right after the cut.
    expect_valid_with_cells(session.map(), {8, 9, 1, 1});
}

TEST(CutAttachment, MovesTheCutToAnotherCorner) {
    EditSession session(square_and_hole());
    ASSERT_TRUE(cut_between_loops(session.edit(), {1, 1}, Dart{0}, Dart{8}).has_value());
    const CutAttachment cut{Dart{16}, Dart{19}};
    // The argument names a side, and the cut goes to its far corner. For dart 2 that is dart 3,
    // which alpha_1 joins to dart 4.
    ASSERT_TRUE(cut.move_after(session.edit(), Dart{2}).has_value());
    const auto& map = session.map();
    // The old corner has to be closed again, or the loop would stay open between darts 1 and 2.
    EXPECT_EQ(map.alpha(Dim::One, Dart{1}), Dart{2});
    EXPECT_EQ(map.alpha(Dim::One, Dart{3}), Dart{16});
    EXPECT_EQ(map.alpha(Dim::One, Dart{19}), Dart{4});
    // The length is still 20: the cut is moved by relinking, so no dart is added or lost.
    EXPECT_EQ(boundary_cycle(map, Dart{0}).size(), 20u);
    expect_valid_with_cells(map, {8, 9, 1, 1});
}

TEST(CutAttachment, LeavesAVertexRegisteredOnTheCutAtItsOldCorner) {
    // The cut leaves the corner of darts 1 and 2 by dart 16 and comes back by
    // dart 19; it moves to the corner of darts 3 and 4, which has its own
    // vertex. A vertex registered on either side of the cut stays behind on
    // dart 1, which the move joins to dart 2 again.
    for (const Dart registered : {Dart{16}, Dart{19}}) {
        SCOPED_TRACE(registered.debug());
        EditSession session(square_and_hole());
        ASSERT_TRUE(cut_between_loops(session.edit(), {1, 1}, Dart{0}, Dart{8}).has_value());
        auto& vertices = session.model().edit_vertices();
        const auto left = vertices.insert({registered, {1.0, 0.0, 0.0}, {}});
        // The target corner gets its own vertex so that the test can tell whether the cut's darts
        // took it over or dragged the old one along.
        const auto there = vertices.insert({Dart{3}, {1.0, 1.0, 0.0}, {}});
        const CutAttachment cut{Dart{16}, Dart{19}};
        ASSERT_TRUE(cut.move_after(session.edit(), Dart{2}).has_value());
        const auto& model = session.model();
        // The record must be moved to a dart that stays at the corner. Left on 16 or 19, it would
        // travel with the cut and claim the vertex at darts 3 and 4.
        EXPECT_EQ(model.vertices().get(left)->dart, Dart{1});
        EXPECT_EQ(model::views::vertex_at(model, Dart{2}), left);
        for (const Dart moved : {Dart{3}, Dart{4}, Dart{16}, Dart{19}}) {
            EXPECT_EQ(model::views::vertex_at(model, moved), there) << moved.debug();
        }
    }
}

TEST(CutAttachment, GivesTheCutToAFaceWhereverItsRecordLies) {
    // The cut's edge has darts 16 to 19; a builder may have laid its record
    // at any of them. The new owner takes that record: a second one at the
    // smallest dart would leave the edge claimed by both faces.
    const FaceKey face{1, 1};
    const FaceKey cap{2, 1};
    for (const Dart laid : {Dart{16}, Dart{17}, Dart{18}, Dart{19}}) {
        SCOPED_TRACE(laid.debug());
        EditSession session(square_and_hole());
        ASSERT_TRUE(cut_between_loops(session.edit(), face, Dart{0}, Dart{8}).has_value());
        auto& records = session.model().edit_embedding().cells[1];
        // cut_between_loops lays the record at dart 16; taking it out and putting it back at
        // `laid` imitates a builder that chose another dart of the edge.
        records.erase(Dart{16});
        records.emplace(laid, EntityOwner::face(face));
        CutAttachment{Dart{16}, Dart{19}}.give_to(session.edit(), cap);
        EXPECT_EQ(session.model().embedding().cells[1], (std::map<Dart, EntityOwner>{{laid, EntityOwner::face(cap)}}));
        expect_valid_with_cells(session.map(), {8, 9, 1, 1});
    }
    // An edge laid without a record gets one at its smallest dart.
    EditSession session(square_and_hole());
    ASSERT_TRUE(cut_between_loops(session.edit(), face, Dart{0}, Dart{8}).has_value());
    session.model().edit_embedding().cells[1].clear();
    // The attachment is given the other way round, with 19 first, to show that the record goes to
    // the smallest dart of the edge and not to the attachment's first dart.
    CutAttachment{Dart{19}, Dart{16}}.give_to(session.edit(), cap);
    EXPECT_EQ(session.model().embedding().cells[1], (std::map<Dart, EntityOwner>{{Dart{16}, EntityOwner::face(cap)}}));
}

TEST(CutAttachment, RefusesACornerTheCutAlreadyLeaves) {
    EditSession session(square_and_hole());
    ASSERT_TRUE(cut_between_loops(session.edit(), {1, 1}, Dart{0}, Dart{8}).has_value());
    // The far corner of dart 0 is dart 1, which alpha_1 already joins to the cut's dart 16, so
    // there is no other corner to move to.
    const auto moved = CutAttachment{Dart{16}, Dart{19}}.move_after(session.edit(), Dart{0});
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(moved.error(), ModelEditError(e::DartAlreadyFree{Dart{1}, Dim::One}));
}

// Two closed pillows, an outer shell (darts 0-11) and a void (12-23): two
// triangles each, sewn along all three edges.
Model two_pillows() {
    auto map = topology::fixtures::triangle(
        topology::fixtures::triangle(topology::fixtures::triangle(topology::fixtures::triangle())));
    for (std::size_t first : {0u, 12u}) {
        // Linking all six dart pairs one by one sets both ends of each edge, so alpha_0 and
        // alpha_2 commute: 0 goes to 1 and then 7, or to 6 and then 7.
        for (std::size_t k = 0; k < 6; ++k) map.link(Dim::Two, Dart{first + k}, Dart{first + 6 + k});
    }
    return model::fixtures::model_of(std::move(map));
}

TEST(CutBetweenShells, FewerThanTwoDartsChangeNothing) {
    for (const std::vector<Dart>& darts : {std::vector<Dart>{}, std::vector<Dart>{Dart{0}}}) {
        EditSession session(two_pillows());
        const auto before = session.map();
        ASSERT_TRUE(cut_between_shells(session.edit(), {1, 1}, darts).has_value());
        // The whole map is compared, not just its size, so a link that was opened and left open
        // would show as well.
        EXPECT_EQ(session.map(), before);
        EXPECT_TRUE(session.model().embedding().cells[2].empty());
        // Each pillow has three vertices, three edges, two faces and one volume.
        expect_valid_with_cells(session.map(), {6, 6, 4, 2});
    }
}

TEST(CutBetweenShells, JoinsTwoShellsByACutFace) {
    EditSession session(two_pillows());
    const SolidKey solid{2, 1};
    const std::vector<Dart> darts{Dart{0}, Dart{12}};
    ASSERT_TRUE(cut_between_shells(session.edit(), solid, darts).has_value());
    const auto& map = session.map();
    // A holds darts 24-31 (side k: 24 + 2k, 25 + 2k), B darts 32-39.
    const auto a = [](std::size_t k) { return Dart{24 + 2 * k}; };
    const auto b = [](std::size_t k) { return Dart{25 + 2 * k}; };
    const auto a2 = [](std::size_t k) { return Dart{32 + 2 * k}; };
    const auto b2 = [](std::size_t k) { return Dart{33 + 2 * k}; };
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The layers run in opposite directions, so side k of A lies on side (4 - k) % 4 of B: 0
        // on 0, 1 on 3, 2 on 2 and 3 on 1. For k = 1 this joins dart 26 with dart 39.
        EXPECT_EQ(map.alpha(Dim::Three, a(k)), b2((4 - k) % 4));
        EXPECT_EQ(map.alpha(Dim::Three, b(k)), a2((4 - k) % 4));
    }
    // Darts 0 and 6 were joined directly by alpha_2. The cut face is slipped in between them, with
    // layer A next to dart 0 and layer B next to dart 6; the second shell is treated the same way
    // at 12 and 18.
    EXPECT_EQ(map.alpha(Dim::Two, Dart{0}), b(0));
    EXPECT_EQ(map.alpha(Dim::Two, Dart{6}), a2(0));
    EXPECT_EQ(map.alpha(Dim::Two, Dart{12}), b(2));
    EXPECT_EQ(map.alpha(Dim::Two, Dart{18}), a2(2));
    // No other face meets the edges between the shells, so there alpha_2 joins the two layers of
    // the cut face to each other, the same pair that alpha_3 joins.
    EXPECT_EQ(map.alpha(Dim::Two, a(1)), b2(3));
    const auto& embedding = session.model().embedding();
    EXPECT_EQ(embedding.cells[2], (std::map<Dart, EntityOwner>{{a(0), EntityOwner::solid(solid)}}));
    EXPECT_EQ(embedding.cells[1],
              (std::map<Dart, EntityOwner>{{a(1), EntityOwner::solid(solid)}, {a(3), EntityOwner::solid(solid)}}));
    // Vertices stay 3 + 3, edges become 3 + 3 + 2 and faces 4 + 1, and the two volumes have become
    // one.
    expect_valid_with_cells(map, {6, 8, 5, 1});
}

TEST(CutBetweenShells, RefusesADartWithoutAFaceAcross) {
    // The two triangles are left unsewn. Dart 0 then has no partner along alpha_2, and the cut
    // face has no place to be slipped into.
    EditSession session(model::fixtures::model_of(topology::fixtures::triangle(topology::fixtures::triangle())));
    const std::vector<Dart> darts{Dart{0}, Dart{6}};
    const auto cut = cut_between_shells(session.edit(), {1, 1}, darts);
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error(), ModelEditError(e::DartAlreadyFree{Dart{0}, Dim::Two}));
}

}  // namespace
}  // namespace vorel::builders::scaffold
