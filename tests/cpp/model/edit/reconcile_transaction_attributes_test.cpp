/*
 * Exercises the pass that settles attribute records claiming the same cell when a transaction
 * ends. A test fills a Transaction with records and log events, runs reconcile, then checks which
 * keys still live in the edited model and which profiles were reported as dropped. The outcome
 * rests on the snapshot, which tells old keys from new ones, on the order of the event log, which
 * ranks the new keys, and on the merges, which name a survivor for a key. Events must be in the
 * log before reconcile runs, because the lineage is built from it there.
 */
#include "model/edit/reconcile_transaction_attributes.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/edit/edit_fixtures.h"

namespace vorel::model::edit {
namespace {

using fixtures::edge_on;
using fixtures::Transaction;
using fixtures::vertex_on;
using topology::FaceAttr;
using topology::SolidAttr;
using topology::edit::EditOrigin;

// Runs the log check, builds the lineage and reconciles, as the commit does.
std::expected<DroppedProfiles, ModelEditError> reconcile(Transaction& t) {
    // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this function has
    // to return one. A broken log is therefore recorded as a test failure and the pass still runs.
    EXPECT_TRUE(check_event_lineage(t.edited, t.snapshot, t.events).has_value());
    // Taken before the pass changes anything: the lineage also reads the live keys of t.edited, so
    // that new records without an event get a rank too.
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    return reconcile_transaction_attributes(t.edited, t.snapshot, t.events, lineage);
}

// The seed may be any dart of the loop. Seeds 7 and 10, for example, both stand for the loop of
// the 2-cell {6..11}.
FaceAttr face_with_outer(std::size_t seed) {
    return FaceAttr::with_pcurves(model::fixtures::xy_plane(), Dart{seed}, {}, {});
}

// In the two sewn triangles: the 0-cell {0, 5, 6, 11}, the 1-cell
// {0, 1, 6, 7}, the 2-cells {0..5} and {6..11}.
TEST(ReconcileTransactionAttributes, LeavesRecordsWithoutCollisionsAlone) {
    Transaction t;
    // Darts 0 and 1 lie on different 0-cells, and darts 0 and 2 on different 1-cells. A vertex and
    // an edge do share dart 0, which is no collision because they are of different kinds.
    t.create_vertex(0);
    t.create_vertex(1);
    t.create_edge(0);
    t.create_edge(2);
    const Model before = t.edited.clone();
    const auto dropped = reconcile(t);
    ASSERT_TRUE(dropped.has_value()) << dropped.error().debug();
    EXPECT_TRUE(dropped->empty());
    EXPECT_EQ(t.edited.vertices(), before.vertices());
    EXPECT_EQ(t.edited.edges(), before.edges());
}

// Darts 0 and 6 lie on one 1-cell, so both old edges claim it. The merge names a as the survivor
// and b goes. As b was in the snapshot, its absence needs an explanation, and the merge event is
// enough for the final check.
TEST(ReconcileTransactionAttributes, MergeSettlesTwoPreExistingEdgesOnOneCell) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey a = start.edit_edges().insert(edge_on(0));
    const EditKey b = start.edit_edges().insert(edge_on(6));
    Transaction t(std::move(start));
    t.merge(a, b);
    const auto dropped = reconcile(t);
    ASSERT_TRUE(dropped.has_value()) << dropped.error().debug();
    EXPECT_TRUE(contains_edit_key(t.edited, a));
    EXPECT_FALSE(contains_edit_key(t.edited, b));
    EXPECT_TRUE(check_explained_removals(t.edited, t.snapshot, t.events, *dropped).has_value());
}

// The same clash as above, on darts 0 and 7, but with an empty log. Both keys come from the
// snapshot, so neither has a rank to decide by, and the pass must fail instead of picking one. The
// error carries the kind, a dart of the cell and both keys.
TEST(ReconcileTransactionAttributes, WithoutMergeTwoPreExistingEdgesOnOneCellFail) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey a = start.edit_edges().insert(edge_on(0));
    const EditKey b = start.edit_edges().insert(edge_on(7));
    Transaction t(std::move(start));
    const auto dropped = reconcile(t);
    ASSERT_FALSE(dropped.has_value());
    EXPECT_EQ(dropped.error(), ModelEditError(UnresolvedPreExistingCollision{"edge", Dart{0}, {a, b}}));
}

// The three edges lie on different cells, so only the merges remove anything. The log sends b into
// a and then a into c; the survivor of the first merge is itself merged away, and c alone must
// remain.
TEST(ReconcileTransactionAttributes, ChainOfMergesEndsAtALiveKey) {
    Transaction t;
    const EditKey a = t.create_edge(0);
    const EditKey b = t.create_edge(2);
    const EditKey c = t.create_edge(8);
    t.merge(a, b);
    t.merge(c, a);
    const auto dropped = reconcile(t);
    ASSERT_TRUE(dropped.has_value()) << dropped.error().debug();
    EXPECT_FALSE(contains_edit_key(t.edited, a));
    EXPECT_FALSE(contains_edit_key(t.edited, b));
    EXPECT_TRUE(contains_edit_key(t.edited, c));
}

// Darts 0 and 1 share a 1-cell, where the pre-existing edge wins over the new edge a. But a is
// also the survivor that b was merged into, so losing it would leave that merge without a live
// target, and the pass reports a.
TEST(ReconcileTransactionAttributes, SurvivorThatLosesACollisionFails) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey old_edge = start.edit_edges().insert(edge_on(0));
    Transaction t(std::move(start));
    const EditKey a = t.create_edge(1);
    const EditKey b = t.create_edge(2);
    t.merge(a, b);
    const auto dropped = reconcile(t);
    ASSERT_FALSE(dropped.has_value());
    EXPECT_EQ(dropped.error(), ModelEditError(InvalidLineageSurvivor{a}));
    // The pre-existing record is still there even though the pass failed.
    EXPECT_TRUE(contains_edit_key(t.edited, old_edge));
}

// A merge normally needs a live survivor. Here neither key has a record left, so there is nothing
// to settle and the merge is passed over.
TEST(ReconcileTransactionAttributes, MergeWhoseKeysWereBothRemovedPasses) {
    Transaction t;
    const EditKey a = t.create_edge(0);
    const EditKey b = t.create_edge(2);
    t.merge(a, b);
    t.remove(a);
    t.remove(b);
    const auto dropped = reconcile(t);
    ASSERT_TRUE(dropped.has_value()) << dropped.error().debug();
    EXPECT_TRUE(t.edited.edges().empty());
}

TEST(ReconcileTransactionAttributes, EarlierCreatedVertexKeepsTheCell) {
    Transaction t;
    // Slot order and log order are opposed on purpose: the record inserted first is announced
    // second. Darts 0 and 11 share a 0-cell, and the key announced first must win, whatever its
    // slot.
    const auto later = t.edited.edit_vertices().insert(vertex_on(0));
    const auto earlier = t.edited.edit_vertices().insert(vertex_on(11));
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), earlier));
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), later));
    ASSERT_TRUE(reconcile(t).has_value());
    EXPECT_TRUE(t.edited.contains(earlier));
    EXPECT_FALSE(t.edited.contains(later));
}

// Both closed faces have darts in the 2-cell {0..5} and both stay. The open faces at 7 and 10
// share the loop {6..11}, so the one announced later goes.
TEST(ReconcileTransactionAttributes, FacesCollideByTheirLoopsButNeverWhenClosed) {
    Transaction t;
    const auto closed_one = t.edited.edit_faces().insert(FaceAttr::closed(model::fixtures::xy_plane(), Dart{0}));
    const auto closed_two = t.edited.edit_faces().insert(FaceAttr::closed(model::fixtures::xy_plane(), Dart{3}));
    const auto first = t.edited.edit_faces().insert(face_with_outer(7));
    const auto second = t.edited.edit_faces().insert(face_with_outer(10));
    // Dart 1 lies in the same 2-cell as the closed faces, which shows that an open face does not
    // collide with a closed one either.
    const auto other = t.edited.edit_faces().insert(face_with_outer(1));
    for (const EditKey key :
         {EditKey(closed_one), EditKey(closed_two), EditKey(first), EditKey(second), EditKey(other)}) {
        t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), key));
    }
    ASSERT_TRUE(reconcile(t).has_value());
    EXPECT_TRUE(t.edited.contains(closed_one));
    EXPECT_TRUE(t.edited.contains(closed_two));
    EXPECT_TRUE(t.edited.contains(first));
    EXPECT_FALSE(t.edited.contains(second));
    EXPECT_TRUE(t.edited.contains(other));
}

TEST(ReconcileTransactionAttributes, ProfilesOnOneWireKeepTheEarlierOne) {
    Transaction t;
    // Supports the profile that wins: darts 2 and 3 share a 1-cell, and a profile without an edge
    // at its own dart would be dropped afterwards.
    t.create_edge(2);
    const EditKey first = t.edited.edit_profiles().insert(topology::ProfileAttr{Dart{3}, {}});
    const EditKey second = t.edited.edit_profiles().insert(topology::ProfileAttr{Dart{2}, {}});
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), first));
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), second));
    const auto dropped = reconcile(t);
    ASSERT_TRUE(dropped.has_value()) << dropped.error().debug();
    // The loser of a collision is not listed here; the list is for profiles that lost their edge.
    EXPECT_TRUE(dropped->empty());
    EXPECT_TRUE(contains_edit_key(t.edited, first));
    EXPECT_FALSE(contains_edit_key(t.edited, second));
}

// The solid at dart 15 meets the holed one in the 3-cell 12-17, which is the second of its inner
// shells and not its outer one. Comparing outer shells alone, at darts 0 and 15, would miss the
// clash.
TEST(ReconcileTransactionAttributes, SolidCollidesThroughAnyOfItsShells) {
    // Three separate triangles: three 3-cells, darts 0-5, 6-11, 12-17.
    Transaction t(model::fixtures::model_of(
        topology::fixtures::triangle(topology::fixtures::triangle(topology::fixtures::triangle()))));
    const auto holed = t.edited.edit_solids().insert(SolidAttr{{}, Dart{0}, std::vector<Dart>{Dart{6}, Dart{12}}});
    const auto plain = t.edited.edit_solids().insert(SolidAttr{{}, Dart{15}, std::nullopt});
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), holed));
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), plain));
    ASSERT_TRUE(reconcile(t).has_value());
    EXPECT_TRUE(t.edited.contains(holed));
    EXPECT_FALSE(t.edited.contains(plain));
}

TEST(ReconcileTransactionAttributes, DropsAProfileWhoseEdgeWasRemoved) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey edge = start.edit_edges().insert(edge_on(0));
    // On the same triangle as the profile but on another 1-cell. It does not save the profile,
    // which depends on the edge at its own dart.
    const EditKey kept_edge = start.edit_edges().insert(edge_on(2));
    const EditKey lost = start.edit_profiles().insert(topology::ProfileAttr{Dart{0}, {}});
    Transaction t(std::move(start));
    t.remove(edge);
    const auto dropped = reconcile(t);
    ASSERT_TRUE(dropped.has_value()) << dropped.error().debug();
    EXPECT_EQ(*dropped, DroppedProfiles{lost});
    EXPECT_FALSE(contains_edit_key(t.edited, lost));
    EXPECT_TRUE(contains_edit_key(t.edited, kept_edge));
    EXPECT_TRUE(check_explained_removals(t.edited, t.snapshot, t.events, *dropped).has_value());
}

// The edge lookup reads the records as they stand after the merges and
// edge collisions, whether or not an index was built before the pass.
TEST(ReconcileTransactionAttributes, DropsAProfileWhoseEdgeWasMergedAwayFromItsCell) {
    for (const bool index_built_before : {false, true}) {
        SCOPED_TRACE(index_built_before ? "IndexBuiltBefore" : "NoIndexBefore");
        Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
        const EditKey survivor = start.edit_edges().insert(edge_on(2));
        const EditKey merged_away = start.edit_edges().insert(edge_on(0));
        // Dart 1 lies on the cell of the edge merged away. The survivor sits at dart 2, on another
        // cell, so the profile is left without an edge and is dropped, not moved to the survivor.
        const EditKey on_merged = start.edit_profiles().insert(topology::ProfileAttr{Dart{1}, {}});
        // Dart 9 is served by the edge inserted at dart 8 below, which the merge does not touch,
        // so this profile must stay.
        const EditKey on_survivor = start.edit_profiles().insert(topology::ProfileAttr{Dart{9}, {}});
        (void)start.edit_edges().insert(edge_on(8));
        Transaction t(std::move(start));
        t.merge(survivor, merged_away);
        if (index_built_before) {
            // The lookup builds the derived index while the merged edge is still recorded at dart
            // 0. If the pass trusted that index later, it would still find an edge for the profile
            // at dart 1 and keep it.
            ASSERT_TRUE(t.edited.get_key<Cell1>(Dart{0}).has_value());
            ASSERT_TRUE(t.edited.has_derived_indexes());
        }
        const auto dropped = reconcile(t);
        ASSERT_TRUE(dropped.has_value()) << dropped.error().debug();
        EXPECT_EQ(*dropped, DroppedProfiles{on_merged});
        EXPECT_FALSE(contains_edit_key(t.edited, merged_away));
        EXPECT_TRUE(contains_edit_key(t.edited, on_survivor));
        // Removing records must leave the map itself alone: still 4 vertices, 5 edges, 2 faces and
        // 1 volume.
        model::fixtures::expect_valid_with_cells(t.edited.topology(), {4, 5, 2, 1});
    }
}

// A into B and B into A, both removed afterwards: the walk to the final
// survivor comes back to where it started and must stop there.
TEST(ReconcileTransactionAttributes, CycleOfMergesWhoseKeysAreGonePasses) {
    fixtures::GoneMergeCycle cycle;
    Transaction& t = cycle.t;
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    // From a the walk goes to b, whose survivor is a again, so it ends at b. Starting from b it
    // ends at a in the same way.
    EXPECT_EQ(final_merge_survivor(lineage.merges, cycle.a), cycle.b);
    EXPECT_EQ(final_merge_survivor(lineage.merges, cycle.b), cycle.a);
    const auto dropped = reconcile(t);
    ASSERT_TRUE(dropped.has_value()) << dropped.error().debug();
    EXPECT_TRUE(check_explained_removals(t.edited, t.snapshot, t.events, *dropped).has_value());
    EXPECT_TRUE(t.edited.edges().empty());
    model::fixtures::expect_valid_with_cells(t.edited.topology(), {4, 5, 2, 1});
}

// Darts 0 and 9 belong to the two triangles, which are sewn together and so form one shell. As
// with the vertices, the slots are filled in the opposite order to the log.
TEST(ReconcileTransactionAttributes, SheetsOnOneShellKeepTheEarlierOne) {
    Transaction t;
    const EditKey later = t.edited.edit_sheets().insert(topology::SheetAttr{Dart{0}, {}});
    const EditKey earlier = t.edited.edit_sheets().insert(topology::SheetAttr{Dart{9}, {}});
    // A copied event gives a key its rank just as a created one does.
    t.events.push_back(topology::edit::EditEvent::copied(earlier));
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), later));
    ASSERT_TRUE(reconcile(t).has_value());
    EXPECT_TRUE(contains_edit_key(t.edited, earlier));
    EXPECT_FALSE(contains_edit_key(t.edited, later));
}

}  // namespace
}  // namespace vorel::model::edit
