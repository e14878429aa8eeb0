/*
 * Exercises the bookkeeping behind a transaction's event log. The key helpers find, list and
 * remove records by a key of any kind; check_event_lineage accepts or rejects a log;
 * TransactionLineage turns it into ranks, parents and merges; check_explained_removals asks a
 * reason for every snapshot key that is gone. They compare the edited model, the snapshot and the
 * events, so most tests put old records into a model first and move it into the Transaction, which
 * makes them part of the snapshot. Records inserted after that count as new.
 */
#include "model/edit/transaction_lineage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/edit/edit_fixtures.h"
#include "support/check.h"

namespace vorel::model::edit {
namespace {

using fixtures::edge_on;
using fixtures::Transaction;
using fixtures::vertex_on;
using topology::EdgeKey;
using topology::edit::EditOrigin;

// The first record of a kind gets the key with index 1 and version 1. The probes then differ from
// it in one respect at a time: the version, an index beyond the store, and the kind with the same
// numbers. A second removal must throw, not pass silently.
TEST(EditKeyHelpers, TellLiveKeysByIndexAndVersion) {
    Model model;
    const EditKey edge = model.edit_edges().insert(edge_on(0));
    EXPECT_TRUE(contains_edit_key(model, edge));
    EXPECT_FALSE(contains_edit_key(model, EdgeKey{1, 3}));
    EXPECT_FALSE(contains_edit_key(model, EdgeKey{40, 1}));
    EXPECT_FALSE(contains_edit_key(model, topology::FaceKey{1, 1}));
    remove_edit_key(model, edge);
    EXPECT_FALSE(contains_edit_key(model, edge));
    EXPECT_THROW(remove_edit_key(model, edge), support::InternalFailure);
}

// The face is inserted first but listed last, because the kind decides before the slot does. Ranks
// of keys without events rely on this order.
TEST(EditKeyHelpers, ListsKindsInOrderAndSlotsAscending) {
    Model model;
    const EditKey face = model.edit_faces().insert(topology::FaceAttr::closed(model::fixtures::xy_plane(), Dart{0}));
    const EditKey first = model.edit_vertices().insert(vertex_on(0));
    const EditKey second = model.edit_vertices().insert(vertex_on(1));
    const EditKey edge = model.edit_edges().insert(edge_on(0));
    EXPECT_EQ(current_edit_keys(model), (std::vector<EditKey>{first, second, edge, face}));
}

TEST(EditKeyHelpers, RemovalNamesTheKindOfAMissingKey) {
    struct Row {
        EditKey key;
        const char* text;
    };
    // These keys look like those of a first insertion, but the model of each row is empty, so
    // every removal must fail. The text has to name the right kind, which catches a wrong branch
    // in the dispatch over kinds.
    const std::vector<Row> rows{
        {topology::VertexKey{1, 1}, "reconciled vertex key must have an attribute"},
        {topology::EdgeKey{1, 1}, "reconciled edge key must have an attribute"},
        {topology::ProfileKey{1, 1}, "reconciled profile key must have an attribute"},
        {topology::FaceKey{1, 1}, "reconciled face key must have an attribute"},
        {topology::SheetKey{1, 1}, "reconciled sheet key must have an attribute"},
        {topology::SolidKey{1, 1}, "reconciled solid key must have an attribute"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Model model;
        try {
            remove_edit_key(model, row.key);
            // Reached only if the removal returns normally; without it, a missing exception would
            // let the row pass.
            ADD_FAILURE() << "expected an internal failure";
        } catch (const support::InternalFailure& failure) {
            EXPECT_NE(std::string(failure.what()).find(row.text), std::string::npos) << failure.what();
        }
    }
}

// One scenario of the log check: the edits and events on a fresh
// transaction over one pre-existing edge, and the error expected, if any.
struct LineageCase {
    const char* name;
    std::function<void(Transaction&, const EditKey& old_edge)> edit;
    // A function and not a value, because the key of the old edge exists only once the row's model
    // has been set up.
    std::function<std::optional<ModelEditError>(const EditKey& old_edge)> expected;
};

TEST(CheckEventLineage, AcceptsKnownSourcesAndRejectsBrokenMerges) {
    const auto none = [](const EditKey&) { return std::optional<ModelEditError>{}; };
    const std::vector<LineageCase> cases{
        {"EmptyLog", [](Transaction&, const EditKey&) {}, none},
        {"SourceCreatedLater",
         [](Transaction& t, const EditKey&) {
             // The log names second as a source before announcing second itself. The check must
             // not ask that a source's own event come first.
             const EditKey first = t.edited.edit_edges().insert(edge_on(2));
             const EditKey second = t.edited.edit_edges().insert(edge_on(4));
             t.events.push_back(topology::edit::EditEvent::created(EditOrigin::from(second), first));
             t.events.push_back(topology::edit::EditEvent::created(EditOrigin::fresh(), second));
         },
         none},
        {"SourceCreatedAndRemovedAgain",
         [](Transaction& t, const EditKey&) {
             // When the check runs, this key is neither live nor in the snapshot. Only the log
             // still knows it, and that is enough for a source.
             const EditKey temporary = t.create_edge(2);
             t.remove(temporary);
             t.create_edge(4, EditOrigin::from(temporary));
         },
         none},
        {"SourceRemovedInTransaction",
         [](Transaction& t, const EditKey& old_edge) {
             // The old edge is gone from the edited model but stands in the snapshot, so it still
             // counts as a known source.
             t.remove(old_edge);
             t.create_edge(2, EditOrigin::from_many({old_edge}));
         },
         none},
        {"UnknownSource",
         [](Transaction& t, const EditKey&) {
             // The key with index 1 is the old edge and is known; index 9 was never given out. The
             // error names the second source, so the check must look beyond the first one in the
             // list.
             t.create_edge(2, EditOrigin::from_many({EdgeKey{1, 1}, EdgeKey{9, 1}}));
         },
         [](const EditKey&) { return std::optional<ModelEditError>{MissingLineageAttribute{EdgeKey{9, 1}}}; }},
        {"SurvivorRemovedWhileMergedKeyStands",
         [](Transaction& t, const EditKey& old_edge) {
             // The merged key b is still live while its survivor has no record, so b would be
             // merged into nothing. The error names the missing survivor.
             const EditKey b = t.create_edge(2);
             t.merge(old_edge, b);
             t.remove(old_edge);
         },
         [](const EditKey& old_edge) { return std::optional<ModelEditError>{MissingLineageAttribute{old_edge}}; }},
        {"MergeOfTwoRemovedKeysIsPassedOver",
         [](Transaction& t, const EditKey& old_edge) {
             // Differs from the row above only in that b is removed too. With both records gone
             // the merge has no effect left and is accepted.
             const EditKey b = t.create_edge(2);
             t.merge(old_edge, b);
             t.remove(old_edge);
             t.remove(b);
         },
         none},
        {"MergeIntoItself", [](Transaction& t, const EditKey& old_edge) { t.merge(old_edge, old_edge); },
         [](const EditKey& old_edge) { return std::optional<ModelEditError>{InvalidMerge{old_edge, old_edge}}; }},
        {"RepeatedMerge",
         [](Transaction& t, const EditKey& old_edge) {
             // One key cannot go into two survivors. The error names b, which has index 2 because
             // the old edge holds index 1.
             const EditKey b = t.create_edge(2);
             const EditKey c = t.create_edge(4);
             t.merge(old_edge, b);
             t.merge(c, b);
         },
         [](const EditKey&) { return std::optional<ModelEditError>{RepeatedMerge{EdgeKey{2, 1}}}; }},
        {"MergeCycle",
         [](Transaction& t, const EditKey& old_edge) {
             // Both records are live and each is to be merged into the other, so no final survivor
             // exists. A cycle is passed over only when its keys are gone.
             const EditKey b = t.create_edge(2);
             t.merge(old_edge, b);
             t.merge(b, old_edge);
         },
         [](const EditKey& old_edge) { return std::optional<ModelEditError>{MergeCycle{old_edge}}; }},
        {"Chain",
         [](Transaction& t, const EditKey& old_edge) {
             // The old edge is first a survivor and then merged away itself. This is allowed,
             // since no key is merged away twice and the chain ends at c.
             const EditKey b = t.create_edge(2);
             const EditKey c = t.create_edge(4);
             t.merge(old_edge, b);
             t.merge(c, old_edge);
         },
         none},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
        const EditKey old_edge = start.edit_edges().insert(edge_on(0));
        // The keys stay valid across the move, as they hold an index and a version and do not
        // point into the model.
        Transaction t(std::move(start));
        row.edit(t, old_edge);
        const auto checked = check_event_lineage(t.edited, t.snapshot, t.events);
        const auto expected = row.expected(old_edge);
        if (!expected) {
            // The streamed text is evaluated only when the expectation fails, so error() is not
            // called on a result that holds no error.
            EXPECT_TRUE(checked.has_value()) << checked.error().debug();
            continue;
        }
        ASSERT_FALSE(checked.has_value());
        // A cycle of two keys may be reported at either of them.
        if (expected->is<MergeCycle>()) {
            EXPECT_TRUE(checked.error().is<MergeCycle>()) << checked.error().debug();
        } else {
            EXPECT_EQ(checked.error(), *expected) << checked.error().debug();
        }
    }
}

// The announced key takes rank 0 from the log. The two quiet keys follow in the order of
// current_edit_keys, the vertex with 1 and the edge with 2. They have no source, yet still get an
// entry in parents, so both maps cover the same keys.
TEST(TransactionLineage, RanksKeysWithoutEventsAfterTheLog) {
    Transaction t;
    const EditKey announced = t.create_edge(0);
    const EditKey quiet_vertex = t.edited.edit_vertices().insert(vertex_on(0));
    const EditKey quiet_edge = t.edited.edit_edges().insert(edge_on(2));
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    EXPECT_EQ(lineage.ranks.at(announced), 0u);
    EXPECT_EQ(lineage.ranks.at(quiet_vertex), 1u);
    EXPECT_EQ(lineage.ranks.at(quiet_edge), 2u);
    EXPECT_EQ(lineage.parents.at(quiet_edge), std::nullopt);
    EXPECT_EQ(lineage.parents.size(), lineage.ranks.size());
}

// With no events the ranks come from the order of kinds alone. Insertion runs face, edge, vertex,
// and the ranks come out exactly reversed. The old edge is in the snapshot and so gets no rank.
TEST(TransactionLineage, EmptyLogRanksNewLiveKeysInKeyOrder) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey old_edge = start.edit_edges().insert(edge_on(0));
    Transaction t(std::move(start));
    const EditKey face = t.edited.edit_faces().insert(topology::FaceAttr::closed(model::fixtures::xy_plane(), Dart{0}));
    const EditKey edge = t.edited.edit_edges().insert(edge_on(2));
    const EditKey vertex = t.edited.edit_vertices().insert(vertex_on(0));
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    // current_edit_keys order: vertices, then edges, then faces.
    EXPECT_EQ(lineage.ranks, (std::map<EditKey, std::size_t>{{vertex, 0}, {edge, 1}, {face, 2}}));
    EXPECT_EQ(lineage.parents,
              (std::map<EditKey, CreationOrigin>{{vertex, std::nullopt}, {edge, std::nullopt}, {face, std::nullopt}}));
    EXPECT_FALSE(lineage.ranks.contains(old_edge));
    EXPECT_TRUE(lineage.merges.empty());
}

// The map leads from the key merged away to its direct survivor. Links are stored as logged and
// not shortened: b still points to a, and only the walk in final_merge_survivor goes on to c.
TEST(TransactionLineage, RecordsEachLinkOfAMergeChain) {
    Transaction t;
    const EditKey a = t.create_edge(0);
    const EditKey b = t.create_edge(2);
    const EditKey c = t.create_edge(4);
    t.merge(a, b);
    t.merge(c, a);
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    EXPECT_EQ(lineage.merges, (std::map<EditKey, EditKey>{{b, a}, {a, c}}));
    EXPECT_EQ(final_merge_survivor(lineage.merges, b), c);
}

TEST(TransactionLineage, KeepsFirstRankAndLastSingleSource) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey a = start.edit_edges().insert(edge_on(0));
    const EditKey b = start.edit_edges().insert(edge_on(2));
    Transaction t(std::move(start));
    // Takes rank 0, so that the rank expected for c is 1 and cannot be mistaken for a default of
    // zero.
    t.create_edge(4);
    const EditKey c = t.create_edge(8, EditOrigin::from(a));
    // A second creation event for c replaces its source a with b but does not move its rank. The
    // copied event that follows changes neither.
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::from(b), c));
    t.events.push_back(topology::edit::EditEvent::copied(c));
    t.merge(a, b);
    // Merges b a second time, which check_event_lineage would reject. Building the lineage does
    // not check the log; it lets the later merge overwrite the earlier one.
    t.merge(c, b);
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    EXPECT_EQ(lineage.ranks.at(c), 1u);
    EXPECT_EQ(lineage.parents.at(c), b);
    EXPECT_EQ(lineage.merges.at(b), c);
    EXPECT_FALSE(lineage.ranks.contains(a));
}

// The walk goes from parent to parent until it meets a snapshot key: c leads to b and b to a. A
// snapshot key is its own origin.
TEST(TransactionLineage, StartOriginFollowsSingleSourcesToTheSnapshot) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey a = start.edit_edges().insert(edge_on(0));
    Transaction t(std::move(start));
    const EditKey b = t.create_edge(2, EditOrigin::from(a));
    const EditKey c = t.create_edge(4, EditOrigin::from(b));
    const EditKey fresh = t.create_edge(8);
    // Made with from_many, this does not count as a single source even though the list holds one
    // key, so the edge has no start origin.
    const EditKey many = t.create_edge(10, EditOrigin::from_many({a}));
    const EditKey quiet = t.edited.edit_vertices().insert(vertex_on(0));
    const EditKey copied = t.edited.edit_edges().insert(edge_on(6));
    t.events.push_back(topology::edit::EditEvent::copied(copied));
    // Two new keys naming each other as sources never reach the snapshot.
    const EditKey x = EdgeKey{40, 1};
    const EditKey y = EdgeKey{41, 1};
    // These keys have events but no records. Following their parents would go round for ever
    // without a guard against returning; the walk has to stop and give no origin.
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::from(y), x));
    t.events.push_back(topology::edit::EditEvent::created(EditOrigin::from(x), y));
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    const auto origin = [&](const EditKey& key) { return transaction_start_origin(t.snapshot, lineage.parents, key); };
    EXPECT_EQ(origin(a), a);
    EXPECT_EQ(origin(b), a);
    EXPECT_EQ(origin(c), a);
    EXPECT_EQ(origin(fresh), std::nullopt);
    EXPECT_EQ(origin(many), std::nullopt);
    EXPECT_EQ(origin(quiet), std::nullopt);
    EXPECT_EQ(origin(copied), std::nullopt);
    EXPECT_EQ(origin(x), std::nullopt);
}

TEST(CheckExplainedRemovals, RequiresAMergeRemovalOrDroppedProfile) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey merged = start.edit_edges().insert(edge_on(0));
    const EditKey removed = start.edit_edges().insert(edge_on(2));
    const EditKey profile = start.edit_profiles().insert(topology::ProfileAttr{Dart{0}, {}});
    const EditKey silent = start.edit_vertices().insert(vertex_on(0));
    const EditKey kept = start.edit_edges().insert(edge_on(8));
    Transaction t(std::move(start));
    // Created and removed within the transaction, so the snapshot does not hold it and its absence
    // needs no explanation.
    const EditKey temporary = t.create_edge(4);
    t.remove(temporary);
    t.merge(kept, merged);
    // The merge only writes an event; the record is still there and has to be taken out by hand.
    // remove_edit_key logs nothing, unlike t.remove, and this is what leaves the vertex below
    // unexplained.
    remove_edit_key(t.edited, merged);
    t.remove(removed);
    remove_edit_key(t.edited, profile);
    remove_edit_key(t.edited, silent);

    // The merge accounts for one edge, the removal event for the other and the list of dropped
    // profiles for the profile. The vertex is left over and must be the one reported.
    const auto unexplained = check_explained_removals(t.edited, t.snapshot, t.events, {profile});
    ASSERT_FALSE(unexplained.has_value());
    EXPECT_EQ(unexplained.error(), ModelEditError(UnexplainedRemoval{silent}));
    EXPECT_EQ(unexplained.error().display(),
              "Vertex(VertexKey(1v1)) was removed without a merge or consumption declaring it");

    // An event added after the record has gone serves as well, since the check asks whether the
    // log explains the removal and not when.
    t.events.push_back(topology::edit::EditEvent::removed(silent));
    EXPECT_TRUE(check_explained_removals(t.edited, t.snapshot, t.events, {profile}).has_value());
    // The same log without the list of dropped profiles: the profile has no event of its own, so
    // that list was its only explanation.
    const auto profile_unexplained = check_explained_removals(t.edited, t.snapshot, t.events, {});
    ASSERT_FALSE(profile_unexplained.has_value());
    EXPECT_EQ(profile_unexplained.error(), ModelEditError(UnexplainedRemoval{profile}));
}

}  // namespace
}  // namespace vorel::model::edit
