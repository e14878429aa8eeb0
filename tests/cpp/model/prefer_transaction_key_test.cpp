/*
 * Checks how a model chooses between two keys that claim the same cell during a transaction. The
 * choice rests on the logged events and on the state at the start: a merge decides first, then
 * presence in the snapshot, then the order of creation events. Most pairs are asked in both
 * argument orders, to show that the answer does not depend on which key comes first.
 */
#include <gtest/gtest.h>

#include "model/model.h"
#include "model/model_fixtures.h"
#include "support/check.h"

namespace vorel::model {
namespace {

using topology::VertexAttr;
using topology::VertexKey;
using topology::edit::EditEvent;
using topology::edit::EditOrigin;

// Two triangles sewn along one edge: darts 0, 5, 6 and 11 form one 0-cell.
Model sewn_triangles() { return fixtures::model_of(topology::fixtures::two_sewn_triangles()); }

VertexAttr vertex_at(std::size_t dart) { return VertexAttr{Dart{dart}, {}, {}}; }

TEST(PreferTransactionKey, MergedKeyGivesWayToItsSurvivorWhateverTheSlots) {
    Model model = sewn_triangles();
    model.start_transaction();
    const VertexKey removed = model.edit_vertices().insert(vertex_at(0));
    const VertexKey survivor = model.edit_vertices().insert(vertex_at(5));
    model.log_event(EditEvent::created(EditOrigin::fresh(), removed));
    model.log_event(EditEvent::created(EditOrigin::fresh(), survivor));
    // Nothing has merged the two yet, so the key logged first as created holds the 0-cell shared
    // by darts 0 and 5. The merge below reverses that, although the creation order stays the same.
    EXPECT_EQ(model.get_key<Cell0>(Dart{0}), removed);
    model.log_event(EditEvent::merged(survivor, removed));
    EXPECT_EQ(model.get_key<Cell0>(Dart{0}), survivor);
    EXPECT_EQ(model.prefer_transaction_key(removed, survivor), survivor);
    EXPECT_EQ(model.prefer_transaction_key(survivor, removed), survivor);
}

TEST(PreferTransactionKey, KeyOfTheSnapshotThenTheFirstCreatedWins) {
    Model model = sewn_triangles();
    // Inserted before the transaction starts, so this key belongs to the snapshot and needs no
    // creation event to win over new_key.
    const VertexKey old_key = model.edit_vertices().insert(vertex_at(6));
    model.start_transaction();
    const VertexKey new_key = model.edit_vertices().insert(vertex_at(0));
    model.log_event(EditEvent::created(EditOrigin::fresh(), new_key));
    EXPECT_EQ(model.prefer_transaction_key(new_key, old_key), old_key);
    EXPECT_EQ(model.prefer_transaction_key(old_key, new_key), old_key);

    const VertexKey later = model.edit_vertices().insert(vertex_at(5));
    const VertexKey earlier = model.edit_vertices().insert(vertex_at(11));
    // The events run against the insertion order: earlier is inserted second but logged first. A
    // copied event counts as a creation here, so the log position decides, not the slot.
    model.log_event(EditEvent::copied(earlier));
    model.log_event(EditEvent::created(EditOrigin::fresh(), later));
    EXPECT_EQ(model.prefer_transaction_key(later, earlier), earlier);
    EXPECT_EQ(model.prefer_transaction_key(earlier, later), earlier);
    // A key without an event counts as created after every logged one.
    const VertexKey quiet = model.edit_vertices().insert(vertex_at(0));
    EXPECT_EQ(model.prefer_transaction_key(quiet, later), later);
}

TEST(PreferTransactionKey, MergeCycleStopsAtTheRepeatedKey) {
    Model model = sewn_triangles();
    model.start_transaction();
    const VertexKey a = model.edit_vertices().insert(vertex_at(0));
    const VertexKey b = model.edit_vertices().insert(vertex_at(5));
    model.log_event(EditEvent::merged(b, a));
    model.log_event(EditEvent::merged(a, b));
    // Each key's walk comes back to itself, so the merges decide nothing;
    // neither was logged as created, so the existing key stays.
    EXPECT_EQ(model.prefer_transaction_key(a, b), a);
    // Swapping the arguments swaps the answer, since here the first argument is the existing key.
    EXPECT_EQ(model.prefer_transaction_key(b, a), b);
}

TEST(PreferTransactionKey, LoggingNeedsAnActiveTransaction) {
    Model model;
    EXPECT_THROW(model.log_event(EditEvent::removed(VertexKey{1, 1})), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::model
