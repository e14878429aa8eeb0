/*
 * Exercises remove_cell_edit on small models from which a vertex or an edge is taken, and checks
 * the outcome it reports, the events it logs and the cells, keys and face boundaries it leaves. A
 * test notes the keys it needs while the old dart numbers still hold, starts a transaction, wraps
 * the model in a ModelEdit and removes one cell. Event checks come before expect_commits, since
 * events_of reads the log of the active transaction. The fixtures name darts by their old numbers,
 * so a test translates them through the returned renumbering wherever a removal can have shifted
 * them.
 */
#include "builders/removal/remove_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "builders/removal/removal_fixtures.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/sphere.h"
#include "topology/gmap_fixtures.h"

namespace vorel::builders::removal {
namespace {

using fixtures::chart_segment;
using fixtures::full_turn;
using geometry::dim2::Axis2;
using geometry::dim3::Frame;
using topology::edit::EditEvent;
using topology::edit::EditOrigin;
using topology::embedding::EntityOwner;

// Needs a running transaction, because the pointer to it is dereferenced unchecked. The reference
// belongs to that transaction, so use it before the transaction ends.
const topology::edit::EventLog& events_of(const model::Model& model) { return model.active_transaction()->events; }

// Every surviving dart has a new number, and the new numbers are 0 to n - 1.
void expect_dense(const topology::DartRenumbering& renumbering, std::span<const Dart> removed) {
    // New numbers of the survivors, gathered in the order of their old numbers.
    std::vector<std::size_t> images;
    for (std::size_t old = 0; old < renumbering.new_darts.size(); ++old) {
        const bool gone = std::ranges::find(removed, Dart{old}) != removed.end();
        EXPECT_EQ(renumbering.new_darts[old].has_value(), !gone) << "dart " << old;
        if (renumbering.new_darts[old]) images.push_back(renumbering.new_darts[old]->value);
    }
    // Stricter than a set comparison: survivors must also keep their order. With darts 1 and 3 of
    // five removed, darts 0, 2 and 4 have to become 0, 1 and 2.
    for (std::size_t k = 0; k < images.size(); ++k) EXPECT_EQ(images[k], k);
}

TEST(RemoveCell, VertexBetweenTwoEdgesJoinsThem) {
    auto slit = fixtures::slit_square({false, false});
    auto& model = slit.model;
    // Keys are looked up first, because some of the darts that lead to them are about to go.
    const auto lower = slit.edge_at(slit.up(0, 0));
    const auto upper = slit.edge_at(slit.up(1, 0));
    const auto vertex = slit.vertex_at(slit.up(0, 1));
    const auto lower_curve = model.edges().get(lower)->curve;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    // The dart handed in lies on the upper edge, yet the lower edge is the one expected to
    // survive.
    const auto removal = remove_cell_edit(edit, slit.up(1, 0), Dim::Zero);
    ASSERT_TRUE(removal.has_value()) << removal.error().display();
    EXPECT_EQ(removal->outcome, RemovalOutcome(RemovalOutcome::JoinedEdges{lower, upper}));
    // The vertex has four darts, one for each of the two edges on each side of the slit. The
    // comparison is between vectors, so their order counts too.
    const std::vector<Dart> removed{slit.up(0, 1), slit.down(0, 0), slit.up(1, 0), slit.down(1, 1)};
    EXPECT_EQ(removal->darts, removed);
    expect_dense(removal->renumbering, removed);
    EXPECT_EQ(events_of(model),
              (topology::edit::EventLog{EditEvent::removed(vertex), EditEvent::merged(lower, upper)}));
    // The surviving edge holds on to its own curve record; joining does not replace it.
    EXPECT_EQ(model.edges().get(lower)->curve, lower_curve);
    // The far ends of the two edges now bound one edge.
    const auto renumbered = [&](Dart d) { return *removal->renumbering(d); };
    // Both darts survive but may have moved down to fill gaps, so they are translated before
    // alpha_0 is read. Using the old numbers here would ask about other darts.
    EXPECT_EQ(model.topology().alpha(0, renumbered(slit.up(0, 0))), renumbered(slit.up(1, 1)));
    // One vertex went and two edges became one, so both counts are one lower than before the
    // removal.
    fixtures::expect_commits(model, {6, 6, 1, 1});
    EXPECT_FALSE(model.contains(upper));
}

TEST(RemoveCell, RefusalsLeaveTheModelAsItWas) {
    // The vertex inside the slit loses its record but keeps its darts. It still joins just two
    // edges, so the third row gets past the degree test and is refused for the missing attribute.
    // The first row pairs dimension two with a dart number far beyond this small map and still
    // expects the dimension error.
    auto slit = fixtures::slit_square({false, false});
    (void)slit.model.edit_vertices().remove(slit.vertex_at(slit.up(0, 1)));
    struct Case {
        const char* name;
        Dart dart;
        Dim dim;
        CellRemovalError error;
    };
    const Case cases[] = {
        {"dimension two", Dart{999}, Dim::Two, CellRemovalError::UnsupportedDimension{Dim::Two}},
        {"preflight refusal", Dart{2}, Dim::Zero, CellRemovalError::NotRemovable{Dim::Zero, Dart{2}}},
        {"vertex without record", slit.up(0, 1), Dim::Zero,
         CellRemovalError::MissingAttribute{Dim::Zero, slit.up(0, 1)}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        slit.model.start_transaction();
        // Taken after the transaction has started, so the comparison below sees nothing but what
        // remove_cell_edit did.
        const fixtures::ModelState before(slit.model);
        model::edit::ModelEdit edit(slit.model);
        const auto removal = remove_cell_edit(edit, row.dart, row.dim);
        ASSERT_FALSE(removal.has_value());
        EXPECT_EQ(removal.error(), row.error);
        EXPECT_TRUE(fixtures::ModelState(slit.model) == before);
        EXPECT_TRUE(events_of(slit.model).empty());
        // Closes the row's transaction without committing, so the next row starts its own on the
        // same model.
        slit.model.rollback_transaction();
    }
}

TEST(RemoveCell, FacesMergeAndCarryTheAbsorbedHoleAcrossWhenFlipped) {
    // Both runs remove the same shared edge; they differ in which way the absorbed face is seeded,
    // which the last field of the outcome reports.
    for (bool against : {false, true}) {
        SCOPED_TRACE(against ? "absorbed face seeded against" : "absorbed face seeded alike");
        auto shape = fixtures::side_by_side(1, false, true, against);
        auto& model = shape.model;
        // Dart 2 lies on the column that goes, so its edge key has to be read now.
        const auto edge = *model.get_key<model::Cell1>(Dart{2});
        // The vertex at (1, 1) is seeded on the column's dart 3.
        const auto top = *model.get_key<model::Cell0>(Dart{3});
        model.start_transaction();
        model::edit::ModelEdit edit(model);
        const auto removal = remove_cell_edit(edit, shape.column(1), Dim::One);
        ASSERT_TRUE(removal.has_value()) << removal.error().display();
        EXPECT_EQ(removal->outcome, RemovalOutcome(RemovalOutcome::MergedFaces{shape.a, shape.b, shape.a_profile,
                                                                               shape.b_profile, against}));
        // The order is part of the check: the edge goes first, then the profiles merge, then the
        // faces. In each merge the survivor is named first.
        EXPECT_EQ(events_of(model), (topology::edit::EventLog{EditEvent::removed(edge),
                                                              EditEvent::merged(shape.a_profile, shape.b_profile),
                                                              EditEvent::merged(shape.a, shape.b)}));
        // The vertex whose dart went moved to its partner and kept its key.
        EXPECT_TRUE(model.contains(top));
        // In the flipped case the hole's seed becomes the dart at the other end of the same edge,
        // so the hole is walked the opposite way and agrees with the face that takes it over.
        const Dart hole_seed = against ? model.topology().alpha(0, *removal->renumbering(shape.hole))
                                       : *removal->renumbering(shape.hole);
        EXPECT_EQ(model.faces().get(shape.a)->inner_vec(), (std::vector<Dart>{hole_seed}));
        // Read as vertices, edges and faces, 10 - 11 + 1 = 0, as for one face with one hole when
        // the cut to the hole counts as an edge.
        fixtures::expect_commits(model, {10, 11, 1, 1});
    }
}

TEST(RemoveCell, LastEdgeOfASphereFaceClosesIt) {
    auto loop = fixtures::lone_loop(geometry::dim3::Sphere{Frame::xyz(), 1.0}, chart_segment({0, 0}, {full_turn, 0}));
    auto& model = loop.model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto removal = remove_cell_edit(edit, Dart{0}, Dim::One);
    ASSERT_TRUE(removal.has_value()) << removal.error().display();
    EXPECT_EQ(removal->outcome, RemovalOutcome(RemovalOutcome::ClosedFace{loop.face, loop.profile}));
    // No dart leaves the map here. The face would have none left to stand on, so the loop's darts
    // stay and nothing is renumbered.
    EXPECT_TRUE(removal->darts.empty());
    EXPECT_TRUE(removal->renumbering.new_darts.empty());
    const auto* face = model.faces().get(loop.face);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->boundary.is_closed());
    EXPECT_TRUE(face->pcurves.empty());
    // The cells that carried the edge and the vertex stay in the map, but now belong to the face.
    EXPECT_EQ(model.embedding().cells[1].at(Dart{0}), EntityOwner::face(loop.face));
    EXPECT_EQ(model.embedding().cells[0].at(Dart{0}), EntityOwner::face(loop.face));
    EXPECT_EQ(model.embedding().cells[0].at(Dart{1}), EntityOwner::face(loop.face));
    // The records are gone although their cells remain, which is why the commit below still counts
    // one vertex and one edge.
    EXPECT_FALSE(model.contains(loop.vertex));
    EXPECT_FALSE(model.contains(loop.edge));
    EXPECT_FALSE(model.contains(loop.profile));
    fixtures::expect_commits(model, {1, 1, 1, 1});
}

TEST(RemoveCell, SeamOfOneLoopBandSplitsItIntoTwoWrappingLoopsJoinedByACut) {
    // The two circles run in opposite directions, the first from 0 to a full turn and the second
    // back again, as one loop passing up and down the seam requires.
    auto band = fixtures::one_loop_band(geometry::dim3::Cylinder{Frame::xyz(), 1.0},
                                        chart_segment({0, 0}, {full_turn, 0}), chart_segment({full_turn, 1}, {0, 1}));
    auto& model = band.model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto removal = remove_cell_edit(edit, Dart{4}, Dim::One);
    ASSERT_TRUE(removal.has_value()) << removal.error().display();
    const auto* split = removal->outcome.get_if<RemovalOutcome::SplitWrappingLoop>();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->profile, band.profile);
    const auto renumbered = [&](Dart d) { return *removal->renumbering(d); };
    // The old profile stays with the ring of dart 0, and the new one is seeded on the ring of dart
    // 2.
    EXPECT_EQ(model.profiles().get(band.profile)->dart, renumbered(Dart{0}));
    EXPECT_EQ(model.profiles().get(split->new_profile)->dart, renumbered(Dart{2}));
    const auto& log = events_of(model);
    // Searched for instead of comparing the whole log, so other events may stand beside it.
    EXPECT_NE(std::ranges::find(log, EditEvent::created(EditOrigin::from(band.profile), split->new_profile)),
              log.end());
    const auto* loops = model.faces().get(band.face)->boundary.loop_list();
    ASSERT_NE(loops, nullptr);
    ASSERT_EQ(loops->size(), 2u);
    EXPECT_EQ((*loops)[0], topology::LoopDefinition::wrapping(renumbered(Dart{0}), Axis2::U));
    EXPECT_EQ((*loops)[1], topology::LoopDefinition::wrapping(renumbered(Dart{2}), Axis2::U));
    // The cut owned by the face joins the two rings.
    const auto owned = std::ranges::count(model.embedding().cells[1], EntityOwner::face(band.face),
                                          [](const auto& record) { return record.second; });
    EXPECT_EQ(owned, 1);
    // Two rings with a vertex each, plus the cut: two vertices and three edges.
    fixtures::expect_commits(model, {2, 3, 1, 1});
}

TEST(RemoveCell, SpurOfAWrappingLoopGoesAndTheLoopCapsThePole) {
    auto shape = fixtures::circle_with_spur(geometry::dim3::Sphere{Frame::xyz(), 1.0},
                                            chart_segment({0, 0}, {full_turn, 0}));
    auto& model = shape.model;
    // Dart 3 goes with the spur, so the key of its vertex is read beforehand.
    const auto tip = *model.get_key<model::Cell0>(Dart{3});
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto removal = remove_cell_edit(edit, Dart{2}, Dim::One);
    ASSERT_TRUE(removal.has_value()) << removal.error().display();
    EXPECT_EQ(removal->outcome, RemovalOutcome(RemovalOutcome::CappedLoop{shape.face, shape.profile}));
    // The tip's darts all went, so its vertex went with them.
    EXPECT_EQ(events_of(model), (topology::edit::EventLog{EditEvent::removed(shape.spur), EditEvent::removed(tip)}));
    // Dart 0 needs no translation: it survives, and no lower number exists for it to move to.
    EXPECT_EQ(model.faces().get(shape.face)->boundary,
              topology::FaceBoundary::loops(
                  {topology::LoopDefinition::capping(Dart{0}, Axis2::U, geometry::dim2::DomainSide::High)}));
    fixtures::expect_commits(model, {1, 1, 1, 1});
}

TEST(RemoveCell, EdgeWhoseCutGoesOnLeavesTheCutAtItsFoot) {
    auto slit = fixtures::slit_square({false, true});
    auto& model = slit.model;
    const auto middle = slit.vertex_at(slit.up(0, 1));
    const auto edge = slit.edge_at(slit.up(0, 0));
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto removal = remove_cell_edit(edit, slit.up(0, 0), Dim::One);
    ASSERT_TRUE(removal.has_value()) << removal.error().display();
    // The first field is empty because no second profile was absorbed, even though the outcome is
    // a MergedLoops.
    EXPECT_EQ(removal->outcome, RemovalOutcome(RemovalOutcome::MergedLoops{std::nullopt, slit.face, slit.profile}));
    // The profile is alone on its wire: no merge is logged.
    EXPECT_EQ(events_of(model), (topology::edit::EventLog{EditEvent::removed(edge), EditEvent::removed(middle)}));
    const auto renumbered = [&](Dart d) { return *removal->renumbering(d); };
    // Darts 1 and 2 of the ring met the removed edge at its foot. They now meet the cut's two
    // lower darts, one on each side, so the cut stays attached to the ring. The middle vertex has
    // nothing left of its own and goes.
    EXPECT_EQ(model.topology().alpha(1, renumbered(Dart{1})), renumbered(slit.up(1, 0)));
    EXPECT_EQ(model.topology().alpha(1, renumbered(Dart{2})), renumbered(slit.down(1, 1)));
    fixtures::expect_commits(model, {6, 6, 1, 1});
}

}  // namespace
}  // namespace vorel::builders::removal
