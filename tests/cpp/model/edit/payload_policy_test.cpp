/*
 * Tests how the event log of a transaction is reduced to policy events, and how applying those
 * events settles the data of the records. The resolve helper checks the log, derives the lineage,
 * reconciles the attributes and resolves the events; most tests then pass the result to
 * apply_policy_events with PreservePayload. Records both made and removed within the transaction
 * drop out on the way. The last two tests write their event lists by hand to exercise the applying
 * step alone.
 */
#include "model/edit/payload_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/edit/edit_fixtures.h"
#include "model/edit/reconcile_transaction_attributes.h"
#include "model/edit/transaction_fixtures.h"
#include "support/check.h"

namespace vorel::model::edit {
namespace {

using fixtures::edge_on;
using model::fixtures::failure_text;
using fixtures::Transaction;
using topology::EdgeKey;

PolicyEvent created(EditOrigin origin, EditKey key) { return {{}, PolicyCreated{std::move(origin), key}}; }
// The survivor comes first, as in t.merge(a, b), which keeps a. Both parameters have the same
// type, so swapped arguments would still compile.
PolicyEvent merged(EditKey survivor, EditKey removed) { return {{}, PolicyMerged{survivor, removed}}; }
PolicyEvent removed(EditKey key) { return {{}, PolicyRemoved{key}}; }

// Reconciles as the commit does, then resolves the log.
std::vector<PolicyEvent> resolve(Transaction& t) {
    // EXPECT is used because ASSERT cannot appear in a function that returns a value. The lineage
    // is taken from the log once, before reconciling, and both later steps share it.
    EXPECT_TRUE(check_event_lineage(t.edited, t.snapshot, t.events).has_value());
    const auto lineage = TransactionLineage::from_events(t.edited, t.snapshot, t.events);
    EXPECT_TRUE(reconcile_transaction_attributes(t.edited, t.snapshot, t.events, lineage).has_value());
    return resolve_policy_events(t.edited, t.snapshot, t.events, lineage);
}

TEST(PayloadPolicy, AssignsEveryCreatedRecordThatIsStillLive) {
    Transaction t;
    const EditKey a = t.create_edge(0);
    const EditKey v = t.create_vertex(0);
    const EditKey gone = t.create_edge(2);
    t.remove(gone);
    auto events = resolve(t);
    // The edge that was created and then removed leaves no event at all, neither for its creation
    // nor for its removal.
    EXPECT_EQ(events, (std::vector<PolicyEvent>{created(EditOrigin::fresh(), a), created(EditOrigin::fresh(), v)}));
    ASSERT_TRUE(apply_policy_events(t.edited, t.snapshot, events, PreservePayload{}).has_value());
    for (const auto& [key, edge] : t.edited.edges()) EXPECT_TRUE(edge.data.has_value());
    for (const auto& [key, vertex] : t.edited.vertices()) EXPECT_TRUE(vertex.data.has_value());
}

TEST(PayloadPolicy, RestatesOriginsInKeysOfTheStart) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey old_edge = start.edit_edges().insert(edge_on(0));
    const EditKey old_vertex = start.edit_vertices().insert(fixtures::vertex_on(0));
    Transaction t(std::move(start));
    // Origins are followed back to keys of the start: c comes from b and b from old_edge, so c is
    // restated as coming from old_edge, while of_fresh leads to no start key and becomes fresh. In
    // a list, such entries are dropped and the rest keep their order: {fresh, old_vertex, b}
    // becomes {old_vertex, old_edge}. An emptied list becomes fresh, but a single remaining entry
    // stays a list.
    const EditKey b = t.create_edge(2, EditOrigin::from(old_edge));
    const EditKey c = t.create_edge(4, EditOrigin::from(b));
    const EditKey fresh = t.create_edge(8);
    const EditKey of_fresh = t.create_edge(10, EditOrigin::from(fresh));
    const EditKey many = t.create_vertex(1, EditOrigin::from_many({fresh, old_vertex, b}));
    const EditKey none = t.create_vertex(3, EditOrigin::from_many({fresh}));
    const EditKey second_only = t.create_vertex(9, EditOrigin::from_many({fresh, old_vertex, of_fresh}));
    const auto events = resolve(t);
    EXPECT_EQ(events, (std::vector<PolicyEvent>{
                          created(EditOrigin::from(old_edge), b),
                          created(EditOrigin::from(old_edge), c),
                          created(EditOrigin::fresh(), fresh),
                          created(EditOrigin::fresh(), of_fresh),
                          created(EditOrigin::from_many({old_vertex, old_edge}), many),
                          created(EditOrigin::fresh(), none),
                          created(EditOrigin::from_many({old_vertex}), second_only),
                      }));
}

TEST(PayloadPolicy, MergesOfStartRecordsNameTheFinalSurvivor) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey b = start.edit_edges().insert(edge_on(0));
    const EditKey a = start.edit_edges().insert(edge_on(2));
    const EditKey doomed = start.edit_edges().insert(edge_on(4));
    Transaction t(std::move(start));
    const EditKey c = t.create_edge(8);
    const EditKey temporary = t.create_edge(10);
    // b goes into a and a into c, so b is reported as merged into c, not into a, which is gone by
    // then. The merge of temporary is not reported, because that record was not in the start;
    // doomed was, so its removal stays.
    t.merge(a, b);
    t.merge(c, a);
    t.merge(c, temporary);
    t.remove(doomed);
    const EditKey short_lived = t.create_edge(3);
    t.remove(short_lived);
    auto events = resolve(t);
    EXPECT_EQ(events,
              (std::vector<PolicyEvent>{created(EditOrigin::fresh(), c), merged(c, b), merged(c, a), removed(doomed)}));
    EXPECT_TRUE(apply_policy_events(t.edited, t.snapshot, events, PreservePayload{}).has_value());
}

// A into B and B into A, both removed: no survivor is left to check, and
// the walk along the merges must not go round the cycle for ever.
TEST(PayloadPolicy, CycleOfMergesWhoseKeysAreGoneGivesOnlyTheRemovals) {
    fixtures::GoneMergeCycle cycle;
    auto events = resolve(cycle.t);
    EXPECT_EQ(events, (std::vector<PolicyEvent>{removed(cycle.a), removed(cycle.b)}));
    EXPECT_TRUE(apply_policy_events(cycle.t.edited, cycle.t.snapshot, events, PreservePayload{}).has_value());
}

TEST(PayloadPolicy, CopiedRecordsKeepTheirDatum) {
    Transaction t;
    const EditKey copy = t.edited.edit_edges().insert(edge_on(0));
    // A copied event yields no policy event, so applying leaves the datum unset, where a created
    // event would have had it assigned.
    t.events.push_back(topology::edit::EditEvent::copied(copy));
    auto events = resolve(t);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(apply_policy_events(t.edited, t.snapshot, events, PreservePayload{}).has_value());
    EXPECT_FALSE(t.edited.edges().get(*copy.get_if<EdgeKey>())->data.has_value());
}

TEST(PayloadPolicy, SurvivorCreatedLaterInTheLogIsAssignedBeforeTheCheck) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey old_edge = start.edit_edges().insert(edge_on(0));
    Transaction t(std::move(start));
    // The key is written out before its record exists. The insert below must return exactly this
    // index and version, or the events would name another record, hence the ASSERT.
    const EditKey survivor = EdgeKey{2, 1};
    std::vector<PolicyEvent> events{merged(survivor, old_edge), created(EditOrigin::fresh(), survivor)};
    ASSERT_EQ(t.edited.edit_edges().insert(edge_on(2)), *survivor.get_if<EdgeKey>());
    EXPECT_TRUE(apply_policy_events(t.edited, t.snapshot, events, PreservePayload{}).has_value());
}

TEST(PayloadPolicy, BrokenEventsAreInternalFailures) {
    Model start = model::fixtures::model_of(topology::fixtures::two_sewn_triangles());
    const EditKey old_edge = start.edit_edges().insert(edge_on(0));
    Transaction t(std::move(start));
    // Inserted without a created event, so nothing assigns its data and the check of the merge
    // survivor fails. The list in the test above includes that event and passes.
    const EditKey unannounced = t.edited.edit_edges().insert(edge_on(2));
    EXPECT_EQ(failure_text([&] {
                  (void)apply_policy_events(t.edited, t.snapshot, {merged(unannounced, old_edge)}, PreservePayload{});
              }),
              "edge attribute data should be assigned by commit before being read");
    EXPECT_EQ(failure_text([&] {
                  (void)apply_policy_events(t.edited, t.snapshot, {removed(topology::FaceKey{4, 1})},
                                            PreservePayload{});
              }),
              "face key should be in map");
    // Survivor and removed key must be of the same kind; here a vertex is named as the survivor of
    // an edge.
    EXPECT_EQ(failure_text([&] {
                  (void)apply_policy_events(t.edited, t.snapshot, {merged(topology::VertexKey{1, 1}, old_edge)},
                                            PreservePayload{});
              }),
              "internal error: entered unreachable code: edit lineage always preserves the attribute type");
}

}  // namespace
}  // namespace vorel::model::edit
