#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "model/edit/model_edit_error.h"
#include "model/model.h"
#include "topology/edit/edit_event.h"
#include "topology/edit/edit_key.h"

namespace vorel::model::edit {

using topology::edit::EditEvent;

// A key's recorded parent: its one source, or none.
using CreationOrigin = std::optional<EditKey>;

// The profile keys that reconciliation removed because no edge stands at
// their seed any more.
using DroppedProfiles = std::unordered_set<EditKey>;

// Whether `key` names a live record of `model`. A key beyond its store is
// not live.
[[nodiscard]] bool contains_edit_key(const Model& model, const EditKey& key);
// The keys of every live record: vertices, edges, profiles, faces, sheets,
// solids, each kind in ascending slot index.
[[nodiscard]] std::vector<EditKey> current_edit_keys(const Model& model);
// Removes the record that `key` names and drops it; the map and the
// embedding stay as they are, the derived data is dropped (later lookups see
// the stores as they now stand). A key that is not live is an internal
// failure "reconciled <kind> key must have an attribute".
void remove_edit_key(Model& model, const EditKey& key);

// The checks of a transaction's event log against the edited model and the
// snapshot, in log order, then merge cycles: every source of a Created
// event is known (live in either model or created in the log); every merge
// that still involves a live key names two live, distinct keys and removes
// its key once; those merges form no cycle. Errors: MissingLineageAttribute,
// InvalidMerge, RepeatedMerge, MergeCycle.
[[nodiscard]] std::expected<void, ModelEditError> check_event_lineage(const Model& edited, const Model& snapshot,
                                                                      std::span<const EditEvent> events);

// The commit-local lineage of one transaction. The maps are ordered so that
// every walk over them is the same from run to run.
struct TransactionLineage {
    // Each created, copied or unannounced new key to its last single source
    // (none when created fresh, from several sources, copied or unannounced).
    std::map<EditKey, CreationOrigin> parents;
    // Each such key to its creation rank: the position of its first Created
    // or Copied event, or for a new key without one a number after every
    // position. Ranks are distinct; smaller means created earlier.
    std::map<EditKey, std::size_t> ranks;
    // The removed key of every Merged event to its survivor (the last one
    // logged for that key).
    std::map<EditKey, EditKey> merges;

    // Builds the lineage from the log; new live keys without an event are
    // ranked after every event in `current_edit_keys` order. Never fails.
    [[nodiscard]] static TransactionLineage from_events(const Model& edited, const Model& snapshot,
                                                        std::span<const EditEvent> events);
};

// The key at the end of the chain of `merges` from `key`: while the key is a
// removed key, its survivor. Merges whose keys were all gone at the commit
// are never checked for cycles, so the walk stops before a key it has
// passed and ends on the key it stands on.
[[nodiscard]] EditKey final_merge_survivor(const std::map<EditKey, EditKey>& merges, EditKey key);

// The first key along `key`'s chain of recorded single sources that existed
// before the transaction: the key itself when it did; none when the chain
// ends, has no parent or loops first.
[[nodiscard]] std::optional<EditKey> transaction_start_origin(const Model& snapshot,
                                                              const std::map<EditKey, CreationOrigin>& parents,
                                                              const EditKey& key);

// Every key of the snapshot that is no longer live in the edited model must
// be the removed key of a Merged event, the key of a Removed event, or one of
// the profiles that reconciliation dropped; the first that is none of these
// (in `current_edit_keys` order of the snapshot) fails with
// UnexplainedRemoval.
[[nodiscard]] std::expected<void, ModelEditError> check_explained_removals(const Model& edited, const Model& snapshot,
                                                                           std::span<const EditEvent> events,
                                                                           const DroppedProfiles& dropped_profiles);

}  // namespace vorel::model::edit
