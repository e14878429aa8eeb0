#pragma once

#include <expected>
#include <span>

#include "model/edit/model_edit_error.h"
#include "model/edit/transaction_lineage.h"
#include "model/model.h"

namespace vorel::model::edit {

// The commit step after which no two live records of one kind share a cell
// dart. In order: drops the records that Merged events took away; settles
// the collisions of vertices and edges; drops the profiles whose seed no
// longer lies on a registered edge; settles the collisions of profiles,
// faces, sheets and solids; checks that every chain of merges ends at a key
// that is live or vanished with its records. Changes the model only by
// removing records. Returns the dropped profiles, or
// UnresolvedPreExistingCollision or InvalidLineageSurvivor.
[[nodiscard]] std::expected<DroppedProfiles, ModelEditError> reconcile_transaction_attributes(
    Model& edited, const Model& snapshot, std::span<const EditEvent> events, const TransactionLineage& lineage);

}  // namespace vorel::model::edit
