#pragma once

#include <expected>
#include <span>
#include <variant>
#include <vector>

#include "model/edit/model_edit_error.h"
#include "model/edit/transaction_lineage.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/edit/edit_event.h"

namespace vorel::model::edit {

using topology::edit::EditOrigin;

// A record created in the transaction and live after reconciliation, its
// origin restated in keys that existed when the transaction began.
struct PolicyCreated {
    EditOrigin origin;
    EditKey key;
    friend bool operator==(const PolicyCreated&, const PolicyCreated&) = default;
};
// A record of the transaction's start merged into `survivor`, a live record
// of the same kind.
struct PolicyMerged {
    EditKey survivor;
    EditKey removed;
    friend bool operator==(const PolicyMerged&, const PolicyMerged&) = default;
};
// A record of the transaction's start that the transaction removed.
struct PolicyRemoved {
    EditKey key;
    friend bool operator==(const PolicyRemoved&, const PolicyRemoved&) = default;
};

// One event for the payload policy: the event log restated in terms of the
// records that existed when the transaction began.
struct PolicyEvent : support::VariantAccess<PolicyEvent> {
    using Variant = std::variant<PolicyCreated, PolicyMerged, PolicyRemoved>;
    Variant value;

    friend bool operator==(const PolicyEvent&, const PolicyEvent&) = default;
};

// The payload policy of every commit: records created and kept by a
// transaction get their datum; records of the start that it removed, merged
// away or derived a record of their kind from must carry one.
struct PreservePayload {};

// The policy events of a transaction, in log order, from the edited model
// after reconciliation. Created records that are gone, merges and removals
// of records the transaction itself created, and copies give none. Never
// fails and changes nothing.
[[nodiscard]] std::vector<PolicyEvent> resolve_policy_events(const Model& edited, const Model& snapshot,
                                                             std::span<const EditEvent> events,
                                                             const TransactionLineage& lineage);

// Applies `PreservePayload`: sets the datum of every created record, then
// checks the sources, merged-away, surviving and removed records. Records of
// the start without a datum are accepted (a model read from its JSON form
// carries none, and the standard datum has no content); a record created in
// the transaction without a Created event and without a datum is not. A
// missing or unassigned record where one is required is an internal
// failure; this policy returns no error value.
[[nodiscard]] std::expected<void, ModelEditError> apply_policy_events(Model& edited, const Model& snapshot,
                                                                      const std::vector<PolicyEvent>& events,
                                                                      PreservePayload policy);

}  // namespace vorel::model::edit
