/*
 * Settles which of two keys holds a cell they both name, from two maps filled in one pass over the
 * event log. The constructor notes where each removed key first went and where each key first
 * appeared. `prefers_candidate` then asks the merges, the snapshot and the log positions in turn,
 * stopping at the first that decides.
 */
#include "model/transaction_key_order.h"

#include <algorithm>
#include <vector>

#include "model/model.h"

namespace vorel::model {
namespace {

using topology::edit::EditKey;

bool is_live(const Model& model, const EditKey& key) {
    return std::visit([&model](const auto& k) { return model.contains(k); }, key.value);
}

}  // namespace

TransactionKeyOrder::TransactionKeyOrder(const topology::edit::EventLog& events, const Model& snapshot)
    : snapshot_(&snapshot), event_count_(events.size()) {
    for (std::size_t position = 0; position < events.size(); ++position) {
        const auto& event = events[position];
        if (const auto* merged = event.get_if<topology::edit::MergedEvent>()) {
            // `try_emplace` leaves an earlier entry alone, so a key removed twice keeps following
            // its first merge.
            first_survivor_.try_emplace(merged->removed, merged->survivor);
        } else if (const auto* created = event.get_if<topology::edit::CreatedEvent>()) {
            created_at_.try_emplace(created->key, position);
        } else if (const auto* copied = event.get_if<topology::edit::CopiedEvent>()) {
            created_at_.try_emplace(copied->key, position);
        }
    }
}

EditKey TransactionKeyOrder::merged_into(EditKey key) const {
    std::vector<EditKey> met{key};
    while (true) {
        const auto merge = first_survivor_.find(key);
        if (merge == first_survivor_.end()) return key;
        key = merge->second;
        // Merges may form a ring: with A into B and B into A, a walk from A ends at A instead of
        // looping forever.
        if (std::ranges::find(met, key) != met.end()) return key;
        met.push_back(key);
    }
}

std::size_t TransactionKeyOrder::creation_position(const EditKey& key) const {
    const auto found = created_at_.find(key);
    // In a log of 5 events a key without an entry gets 5, behind the real positions 0 to 4.
    return found == created_at_.end() ? event_count_ : found->second;
}

bool TransactionKeyOrder::prefers_candidate(const EditKey& existing, const EditKey& candidate) const {
    if (merged_into(existing) == candidate) return true;
    if (merged_into(candidate) == existing) return false;
    const bool existing_before = is_live(*snapshot_, existing);
    const bool candidate_before = is_live(*snapshot_, candidate);
    if (existing_before != candidate_before) return candidate_before;
    return creation_position(candidate) < creation_position(existing);
}

}  // namespace vorel::model
