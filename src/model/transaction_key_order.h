#pragma once

#include <cstddef>
#include <unordered_map>

#include "topology/edit/edit_event.h"
#include "topology/edit/edit_key.h"

namespace vorel::model {

class Model;

// The tie-break between two keys of one kind that name one cell inside a
// transaction (see `Model::prefer_transaction_key`), over a summary of the
// event log made once: callers that settle many ties against one state pay
// for the log once instead of once per tie. Borrows the snapshot; meaningful
// while the transaction's log stays unchanged.
class TransactionKeyOrder {
public:
    // The order of `events` with `snapshot` as the state before them.
    TransactionKeyOrder(const topology::edit::EventLog& events, const Model& snapshot);

    // Whether the candidate holds the cell rather than the existing key: the
    // key the other was merged into so far, else the one that existed before
    // the transaction when only one did, else the one created first (a key
    // without a Created or Copied event counts as created last); the
    // existing key on a tie.
    [[nodiscard]] bool prefers_candidate(const topology::edit::EditKey& existing,
                                         const topology::edit::EditKey& candidate) const;

    // The key that `key` has been merged into so far: the survivor of the
    // first Merged event that removes it, followed until none applies or a
    // key comes back.
    [[nodiscard]] topology::edit::EditKey merged_into(topology::edit::EditKey key) const;

private:
    // The position of the first Created or Copied event naming `key`, or
    // the length of the log.
    [[nodiscard]] std::size_t creation_position(const topology::edit::EditKey& key) const;

    const Model* snapshot_;
    std::size_t event_count_;
    std::unordered_map<topology::edit::EditKey, topology::edit::EditKey> first_survivor_;
    std::unordered_map<topology::edit::EditKey, std::size_t> created_at_;
};

}  // namespace vorel::model
