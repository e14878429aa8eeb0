/*
 * Builds the maps that trace records back to the start of a transaction and forward through its
 * merges, and checks the event log against the edited model and the snapshot. The two checks
 * report a log that does not add up as an error value, while building the lineage performs no
 * validation. The functions that walk merge and parent chains remember the keys they passed, so
 * they end even on a cyclic map. Helpers over the key variant dispatch to the typed store of each
 * kind.
 */
#include "model/edit/transaction_lineage.h"

#include <string>

#include "support/check.h"

namespace vorel::model::edit {
namespace {

using topology::edit::CopiedEvent;
using topology::edit::CreatedEvent;
using topology::edit::FromManyOrigin;
using topology::edit::FromOrigin;
using topology::edit::MergedEvent;
using topology::edit::RemovedEvent;

// The last branch treats any remaining key type as a solid, so a new kind needs its own branch
// before it.
template <class Key>
void remove_from(Model& model, Key key) {
    bool removed = false;
    if constexpr (std::is_same_v<Key, topology::VertexKey>) {
        removed = model.edit_vertices().remove(key).has_value();
    } else if constexpr (std::is_same_v<Key, topology::EdgeKey>) {
        removed = model.edit_edges().remove(key).has_value();
    } else if constexpr (std::is_same_v<Key, topology::ProfileKey>) {
        removed = model.edit_profiles().remove(key).has_value();
    } else if constexpr (std::is_same_v<Key, topology::FaceKey>) {
        removed = model.edit_faces().remove(key).has_value();
    } else if constexpr (std::is_same_v<Key, topology::SheetKey>) {
        removed = model.edit_sheets().remove(key).has_value();
    } else {
        removed = model.edit_solids().remove(key).has_value();
    }
    // Callers must pass a live key: removing one that the store lacks fails here instead of being
    // ignored.
    VOREL_CHECK(removed, "reconciled " + std::string(EditKey(key).entity()) + " key must have an attribute");
}

template <class Store>
void append_keys(const Store& store, std::vector<EditKey>& keys) {
    for (const auto& entry : store) keys.emplace_back(entry.first);
}

// The sources that a Created event names, in list order.
std::span<const EditKey> sources_of(const topology::edit::EditOrigin& origin) {
    // Views the single source in place as a span of length one, so the result is valid only as
    // long as `origin` is.
    if (const auto* from = origin.get_if<FromOrigin>()) return {&from->source, 1};
    if (const auto* many = origin.get_if<FromManyOrigin>()) return many->sources;
    return {};
}

}  // namespace

bool contains_edit_key(const Model& model, const EditKey& key) {
    return std::visit([&model](const auto& k) { return model.contains(k); }, key.value);
}

// Keys come grouped by kind in this fixed order, then in store order. The ranks of records without
// an event, and which unexplained removal is reported first, follow from it.
std::vector<EditKey> current_edit_keys(const Model& model) {
    std::vector<EditKey> keys;
    append_keys(model.vertices(), keys);
    append_keys(model.edges(), keys);
    append_keys(model.profiles(), keys);
    append_keys(model.faces(), keys);
    append_keys(model.sheets(), keys);
    append_keys(model.solids(), keys);
    return keys;
}

void remove_edit_key(Model& model, const EditKey& key) {
    std::visit([&model](const auto& k) { remove_from(model, k); }, key.value);
}

// Must see the edited model before reconciliation removes merged-away records: a merge with a live
// survivor and an absent removed record is an error here.
std::expected<void, ModelEditError> check_event_lineage(const Model& edited, const Model& snapshot,
                                                        std::span<const EditEvent> events) {
    // Collected over the whole log beforehand, so a source counts as known even if its Created
    // event comes later or its record is already gone.
    std::unordered_set<EditKey> created;
    for (const auto& event : events) {
        if (const auto* c = event.get_if<CreatedEvent>()) created.insert(c->key);
    }
    const auto is_live = [&edited](const EditKey& key) { return contains_edit_key(edited, key); };

    std::map<EditKey, EditKey> merges;
    for (const auto& event : events) {
        if (const auto* c = event.get_if<CreatedEvent>()) {
            for (const auto& source : sources_of(c->origin)) {
                if (is_live(source) || contains_edit_key(snapshot, source) || created.contains(source)) continue;
                return std::unexpected(MissingLineageAttribute{source});
            }
        } else if (const auto* m = event.get_if<MergedEvent>()) {
            const bool survivor_live = is_live(m->survivor);
            const bool removed_live = is_live(m->removed);
            // Both records gone: the builder removed them after the merge,
            // and the removal accounting explains them.
            if (!survivor_live && !removed_live) continue;
            if (!survivor_live) return std::unexpected(MissingLineageAttribute{m->survivor});
            if (!removed_live) return std::unexpected(MissingLineageAttribute{m->removed});
            if (m->survivor == m->removed) return std::unexpected(InvalidMerge{m->survivor, m->removed});
            // `emplace` refuses a key already present, so a second merge of one record is an error
            // even when it names the same survivor.
            if (!merges.emplace(m->removed, m->survivor).second) return std::unexpected(RepeatedMerge{m->removed});
        }
    }

    // Follows the chain from every merged key; meeting a key twice proves a cycle. With A into B
    // and B into A, the walk from A passes B, returns to A and reports A.
    for (const auto& pair : merges) {
        std::unordered_set<EditKey> visited;
        EditKey current = pair.first;
        for (auto next = merges.find(current); next != merges.end(); next = merges.find(current)) {
            if (!visited.insert(current).second) return std::unexpected(MergeCycle{current});
            current = next->second;
        }
    }
    return {};
}

TransactionLineage TransactionLineage::from_events(const Model& edited, const Model& snapshot,
                                                   std::span<const EditEvent> events) {
    TransactionLineage lineage;
    for (std::size_t position = 0; position < events.size(); ++position) {
        const EditEvent& event = events[position];
        if (const auto* m = event.get_if<MergedEvent>()) {
            // A later merge of the same key replaces the earlier one. Merges whose records are
            // both gone are recorded too, although the check above skips them.
            lineage.merges.insert_or_assign(m->removed, m->survivor);
        } else if (const auto* c = event.get_if<CreatedEvent>()) {
            if (const auto* from = c->origin.get_if<FromOrigin>()) {
                lineage.parents.insert_or_assign(c->key, CreationOrigin{from->source});
            } else {
                // A fresh or many-source origin has no single parent, so the entry is empty and an
                // ancestor walk stops there. `try_emplace` leaves a parent recorded earlier
                // untouched.
                lineage.parents.try_emplace(c->key, std::nullopt);
            }
            // The rank is the position of the key's first Created or Copied event, since later
            // ones do not overwrite it.
            lineage.ranks.try_emplace(c->key, position);
        } else if (const auto* copied = event.get_if<CopiedEvent>()) {
            lineage.parents.try_emplace(copied->key, std::nullopt);
            lineage.ranks.try_emplace(copied->key, position);
        }
    }
    // Live records that are neither in the snapshot nor ranked by an event are numbered after the
    // log: with five events, positions 0 to 4 are taken and these get 5, 6 and so on.
    std::size_t next_rank = events.size();
    for (const auto& key : current_edit_keys(edited)) {
        if (contains_edit_key(snapshot, key) || lineage.ranks.contains(key)) continue;
        lineage.parents.try_emplace(key, std::nullopt);
        lineage.ranks.emplace(key, next_rank++);
    }
    return lineage;
}

// A key that was never merged is returned unchanged. With A into B and B into C, A gives C. In a
// cycle the walk stops before repeating a key, so A into B and B into A gives B for A.
EditKey final_merge_survivor(const std::map<EditKey, EditKey>& merges, EditKey key) {
    std::unordered_set<EditKey> passed{key};
    for (auto next = merges.find(key); next != merges.end(); next = merges.find(key)) {
        if (!passed.insert(next->second).second) break;
        key = next->second;
    }
    return key;
}

std::optional<EditKey> transaction_start_origin(const Model& snapshot, const std::map<EditKey, CreationOrigin>& parents,
                                                const EditKey& key) {
    std::unordered_set<EditKey> visited;
    EditKey current = key;
    while (true) {
        // Tested before the parents, so a key of the snapshot is its own origin even if a Created
        // event names it.
        if (contains_edit_key(snapshot, current)) return current;
        if (!visited.insert(current).second) return std::nullopt;
        const auto parent = parents.find(current);
        // Both an unknown key and a known one with an empty parent end the walk without an origin.
        if (parent == parents.end() || !parent->second) return std::nullopt;
        current = *parent->second;
    }
}

// Needs the dropped profiles that reconciliation returns, so it belongs after that step. Walking
// the snapshot's keys alone means that records created and lost within the transaction need no
// explanation.
std::expected<void, ModelEditError> check_explained_removals(const Model& edited, const Model& snapshot,
                                                             std::span<const EditEvent> events,
                                                             const DroppedProfiles& dropped_profiles) {
    std::unordered_set<EditKey> explained;
    for (const auto& event : events) {
        if (const auto* m = event.get_if<MergedEvent>()) explained.insert(m->removed);
        if (const auto* r = event.get_if<RemovedEvent>()) explained.insert(r->key);
    }
    for (const auto& key : current_edit_keys(snapshot)) {
        if (contains_edit_key(edited, key) || explained.contains(key) || dropped_profiles.contains(key)) continue;
        return std::unexpected(UnexplainedRemoval{key});
    }
    return {};
}

}  // namespace vorel::model::edit
