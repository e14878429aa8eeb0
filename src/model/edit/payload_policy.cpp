/*
 * Turns a transaction's event log into policy events, then gives created records their datum and
 * checks the others. The resolving step reads both models and the lineage and keeps the events
 * that still matter; the applying step writes to the edited model and looks up the records of the
 * start in the snapshot. Both expect reconciliation to have run, because liveness in the edited
 * model decides which events are kept. Broken expectations go through VOREL_CHECK, not through the
 * returned expected.
 */
#include "model/edit/payload_policy.h"

#include <string>

#include "support/check.h"

namespace vorel::model::edit {
namespace {

using topology::edit::CreatedEvent;
using topology::edit::FromManyOrigin;
using topology::edit::FromOrigin;
using topology::edit::MergedEvent;
using topology::edit::RemovedEvent;

// The record's datum, or an internal failure when `key` names no record.
const topology::StandardDatum& datum_of(const Model& model, const EditKey& key) {
    const topology::StandardDatum* datum = std::visit(
        [&model](const auto& k) -> const topology::StandardDatum* {
            using Key = std::remove_cvref_t<decltype(k)>;
            // One return remains per key type, so the pointer type is deduced from the matching
            // store. A key kind without a branch would deduce void, which does not compile.
            const auto* record = [&]() {
                if constexpr (std::is_same_v<Key, topology::VertexKey>) return model.vertices().get(k);
                if constexpr (std::is_same_v<Key, topology::EdgeKey>) return model.edges().get(k);
                if constexpr (std::is_same_v<Key, topology::ProfileKey>) return model.profiles().get(k);
                if constexpr (std::is_same_v<Key, topology::FaceKey>) return model.faces().get(k);
                if constexpr (std::is_same_v<Key, topology::SheetKey>) return model.sheets().get(k);
                if constexpr (std::is_same_v<Key, topology::SolidKey>) return model.solids().get(k);
            }();
            return record != nullptr ? &record->data : nullptr;
        },
        key.value);
    // Must precede the dereference, since a null pointer is how an absent record shows up here.
    VOREL_CHECK(datum != nullptr, std::string(key.entity()) + " key should be in map");
    return *datum;
}

// Sets the datum of the record `key` names; no record is an internal failure.
void assign(Model& model, const EditKey& key) {
    // The assignment happens inside the check's argument, so the macro has to evaluate that
    // argument in every build.
    VOREL_CHECK(model.assign_datum(key), std::string(key.entity()) + " key should be in map");
}

// A record of the transaction's start must exist; its datum may be unset
// when the record entered the model without a commit.
void require_start_record(const Model& snapshot, const EditKey& key) { (void)datum_of(snapshot, key); }

// A record of the edited model must exist and carry its datum, unless it is
// a record of the start (see `require_start_record`).
void require_assigned(const Model& edited, const Model& snapshot, const EditKey& key) {
    // An absent record already fails inside `datum_of`; false here means a record that exists with
    // its datum unset.
    const bool assigned = datum_of(edited, key).has_value();
    VOREL_CHECK(assigned || contains_edit_key(snapshot, key),
                std::string(key.entity()) + " attribute data should be assigned by commit before being read");
}

// Rewrites an origin in snapshot keys by following each source up its parents. If the snapshot
// holds A, B was created from A and C from B, then C's origin B becomes A. A source without such
// an ancestor is dropped, and an origin left with no source becomes fresh.
EditOrigin restated(const Model& snapshot, const TransactionLineage& lineage, const EditOrigin& origin) {
    const auto start_of = [&](const EditKey& key) { return transaction_start_origin(snapshot, lineage.parents, key); };
    if (const auto* from = origin.get_if<FromOrigin>()) {
        const auto start = start_of(from->source);
        return start ? EditOrigin::from(*start) : EditOrigin::fresh();
    }
    if (const auto* many = origin.get_if<FromManyOrigin>()) {
        std::vector<EditKey> starts;
        for (const auto& source : many->sources) {
            // List order is kept, and two sources with one common ancestor put that key in the
            // list twice.
            if (const auto start = start_of(source)) starts.push_back(*start);
        }
        return starts.empty() ? EditOrigin::fresh() : EditOrigin::from_many(std::move(starts));
    }
    return EditOrigin::fresh();
}

}  // namespace

std::vector<PolicyEvent> resolve_policy_events(const Model& edited, const Model& snapshot,
                                               std::span<const EditEvent> events, const TransactionLineage& lineage) {
    std::vector<PolicyEvent> resolved;
    for (const auto& event : events) {
        if (const auto* created = event.get_if<CreatedEvent>()) {
            if (!contains_edit_key(edited, created->key)) continue;
            resolved.push_back({{}, PolicyCreated{restated(snapshot, lineage, created->origin), created->key}});
        } else if (const auto* merged = event.get_if<MergedEvent>()) {
            if (!contains_edit_key(snapshot, merged->removed)) continue;
            // The event names the immediate survivor, which may have been merged in turn. With A
            // into B and B into C, the event for A reports C.
            const EditKey last = final_merge_survivor(lineage.merges, merged->survivor);
            if (contains_edit_key(edited, last)) resolved.push_back({{}, PolicyMerged{last, merged->removed}});
        } else if (const auto* removed = event.get_if<RemovedEvent>()) {
            if (contains_edit_key(snapshot, removed->key)) resolved.push_back({{}, PolicyRemoved{removed->key}});
        }
    }
    return resolved;
}

std::expected<void, ModelEditError> apply_policy_events(Model& edited, const Model& snapshot,
                                                        const std::vector<PolicyEvent>& events,
                                                        PreservePayload /*policy*/) {
    // Every created record is assigned before any check, so that a merge
    // into a record created later in the log finds its survivor assigned.
    for (const auto& event : events) {
        // The origin plays no part here: fresh, single-source and many-source records are all
        // assigned alike.
        if (const auto* created = event.get_if<PolicyCreated>()) assign(edited, created->key);
    }
    for (const auto& event : events) {
        if (const auto* created = event.get_if<PolicyCreated>()) {
            const auto* from = created->origin.get_if<FromOrigin>();
            // A source of another kind, such as an edge from which a face was made, is not looked
            // up, nor are the sources of a many-source origin.
            if (from != nullptr && from->source.same_kind(created->key)) require_start_record(snapshot, from->source);
        } else if (const auto* merged = event.get_if<PolicyMerged>()) {
            VOREL_CHECK(merged->survivor.same_kind(merged->removed),
                        "internal error: entered unreachable code: edit lineage always preserves the attribute type");
            require_start_record(snapshot, merged->removed);
            // Relies on the first loop: a survivor created in this transaction has its datum by
            // now, wherever its Created event stands in the log.
            require_assigned(edited, snapshot, merged->survivor);
        } else if (const auto* removed = event.get_if<PolicyRemoved>()) {
            require_start_record(snapshot, removed->key);
        }
    }
    return {};
}

}  // namespace vorel::model::edit
