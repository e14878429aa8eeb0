/*
 * Checks how keys that name common darts are grouped into components, and how each component is
 * settled down to one surviving key. The grouping tests pass literal key and dart lists and
 * compare the components that come back. The settling tests start from a Transaction, change its
 * edited model and event log, and then let reconcile_vertices derive the lineage and apply the
 * components to the edited model. Between them they fix the order of preference: a key already in
 * the snapshot wins, then the new key created earliest in the log, and two snapshot keys on one
 * cell are an error that leaves both in place.
 */
#include "model/edit/collision_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/edit/edit_fixtures.h"

namespace vorel::model::edit {
namespace {

using fixtures::Transaction;
using fixtures::vertex_on;
using topology::VertexKey;

using Item = CollisionItem<VertexKey>;

std::vector<Dart> darts(std::initializer_list<std::size_t> numbers) {
    std::vector<Dart> out;
    for (const auto n : numbers) out.push_back(Dart{n});
    return out;
}

// Takes the keys by value so the component under test is left as it was. Comparing sorted copies
// keeps the tests independent of the order of keys within a component.
std::vector<VertexKey> sorted(std::vector<VertexKey> keys) {
    std::ranges::sort(keys);
    return keys;
}

const VertexKey a{1, 1};
const VertexKey b{2, 1};
const VertexKey c{3, 1};
const VertexKey d{4, 1};

TEST(CollisionComponents, GroupsKeysSharingDartsDirectlyOrThroughOthers) {
    // Keys a and b meet on dart 1, and b and c on dart 5, so a and c are joined through b though
    // they share no dart. Dart 7 is named by d alone, so d forms no component. The representative
    // is 1, the smaller of the shared darts 1 and 5.
    const auto components = collision_components<VertexKey>(
        {{a, darts({1})}, {b, darts({1, 5})}, {c, darts({5})}, {d, darts({7})}});
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].representative, Dart{1});
    EXPECT_EQ(sorted(components[0].keys), (std::vector<VertexKey>{a, b, c}));
}

TEST(CollisionComponents, KeysWithoutSharedDartsTakeNoPart) {
    EXPECT_TRUE(collision_components<VertexKey>({{a, {}}, {b, {}}, {c, darts({3})}}).empty());
    // A key that names a dart twice shares nothing with a key on another dart.
    EXPECT_TRUE(collision_components<VertexKey>({{a, darts({4, 4})}, {b, darts({9})}}).empty());
}

TEST(CollisionComponents, DartNamedTwiceByOneKeyCountsAsShared) {
    // Dart 9 joins a and b. Dart 4 is named by a alone, but twice, which is enough for it to count
    // as shared, so the representative is 4 and not 9.
    const auto components = collision_components<VertexKey>({{a, darts({4, 4, 9})}, {b, darts({9})}});
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].representative, Dart{4});
}

TEST(CollisionComponents, OrdersComponentsByRepresentative) {
    const VertexKey e{5, 1};
    const VertexKey f{6, 1};
    // The input meets the shared darts in the order 9, 2, 4, and the result must come back as 2,
    // 4, 9. Dart 11 is named once, by f, and has no effect on the component of dart 4.
    const auto components = collision_components<VertexKey>(
        {{a, darts({9})}, {b, darts({9})}, {c, darts({2})}, {d, darts({2})}, {e, darts({4})}, {f, darts({4, 11})}});
    ASSERT_EQ(components.size(), 3u);
    EXPECT_EQ(components[0].representative, Dart{2});
    EXPECT_EQ(components[1].representative, Dart{4});
    EXPECT_EQ(components[2].representative, Dart{9});
    EXPECT_EQ(sorted(components[1].keys), (std::vector<VertexKey>{e, f}));
}

TEST(CollisionComponents, KeyGivenTwiceKeepsItsLastDarts) {
    // The second entry for a replaces darts {1} with {2}, which is what brings it together with b.
    // The component then holds two keys, because a is listed once despite its two entries.
    const auto components = collision_components<VertexKey>({{a, darts({1})}, {b, darts({2})}, {a, darts({2})}});
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].representative, Dart{2});
    EXPECT_EQ(components[0].keys.size(), 2u);
}

// Vertices of the edited model on one 0-cell, settled as one component.
std::expected<void, ModelEditError> reconcile_vertices(Transaction& t) {
    std::vector<Item> items;
    // Giving each item Dart{0} puts the vertices in one component whatever dart their own record
    // names, so the tests can insert them at different darts.
    for (const auto& [key, attr] : t.edited.vertices()) items.push_back({key, {Dart{0}}});
    // The lineage is built before reconcile_components runs, because that call changes t.edited,
    // which the lineage is read from.
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    return reconcile_components(t.edited, t.snapshot, lineage, collision_components(std::move(items)));
}

TEST(ReconcileComponents, PreExistingKeySurvivesWhateverTheRanks) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    (void)start.edit_vertices().insert(vertex_on(0));
    const VertexKey old_key = start.edit_vertices().insert(vertex_on(6));
    (void)start.edit_vertices().remove(VertexKey{1, 1});
    // The snapshot is cloned here, so old_key counts as pre-existing. The vertex created next is
    // in the edited model alone and has a creation event in the log.
    Transaction t(std::move(start));
    const EditKey new_key = t.create_vertex(5);
    ASSERT_TRUE(reconcile_vertices(t).has_value());
    EXPECT_TRUE(t.edited.contains(old_key));
    EXPECT_FALSE(contains_edit_key(t.edited, new_key));
    EXPECT_EQ(t.edited.vertices().size(), 1u);
}

TEST(ReconcileComponents, NewKeyOfSmallestRankSurvives) {
    Transaction t;
    // Slots 1, 2, 3 created at positions 7, 3 and 5 of the log.
    const VertexKey first = t.edited.edit_vertices().insert(vertex_on(0));
    const VertexKey second = t.edited.edit_vertices().insert(vertex_on(5));
    const VertexKey third = t.edited.edit_vertices().insert(vertex_on(6));
    // Fills the log with unrelated removals so that the three creations can be put at chosen
    // positions. The position is the rank: second at 3 beats third at 5 and first at 7, although
    // first was inserted before both.
    t.events.assign(8, topology::edit::EditEvent::removed(topology::FaceKey{9, 1}));
    t.events[7] = topology::edit::EditEvent::created(topology::edit::EditOrigin::fresh(), first);
    t.events[3] = topology::edit::EditEvent::created(topology::edit::EditOrigin::fresh(), second);
    t.events[5] = topology::edit::EditEvent::created(topology::edit::EditOrigin::fresh(), third);
    ASSERT_TRUE(reconcile_vertices(t).has_value());
    EXPECT_TRUE(t.edited.contains(second));
    EXPECT_FALSE(t.edited.contains(first));
    EXPECT_FALSE(t.edited.contains(third));
}

TEST(ReconcileComponents, TwoPreExistingKeysOnOneCellFail) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const VertexKey one = start.edit_vertices().insert(vertex_on(0));
    const VertexKey two = start.edit_vertices().insert(vertex_on(6));
    // Both vertices are inserted before this point and are therefore in the snapshot, so neither
    // may be dropped in favour of the other.
    Transaction t(std::move(start));
    const auto settled = reconcile_vertices(t);
    ASSERT_FALSE(settled.has_value());
    const auto* collision = settled.error().get_if<UnresolvedPreExistingCollision>();
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(collision->entity, "vertex");
    EXPECT_EQ(collision->representative, Dart{0});
    EXPECT_EQ(collision->candidates, (std::vector<EditKey>{one, two}));
    EXPECT_TRUE(t.edited.contains(one));
    EXPECT_TRUE(t.edited.contains(two));
}

}  // namespace
}  // namespace vorel::model::edit
