#pragma once

#include <algorithm>
#include <cstddef>
#include <expected>
#include <span>
#include <unordered_map>
#include <vector>

#include "boolean/arrangement.h"
#include "boolean/context.h"
#include "boolean/domain.h"
#include "boolean/errors.h"
#include "boolean/result.h"
#include "boolean/select.h"
#include "measure/shell_orientation.h"
#include "model/edit/model_edit.h"
#include "model/solid_validation.h"
#include "topology/cell_key.h"

// The assembly of a solid Boolean: the kept fragments sewn along their
// sections into the one result solid, registered, validated and healed, and
// the lineage of every input cell brought up to date.
namespace vorel::builders::boolean::assemble {

// Removed key to the key that absorbed it; a survivor may itself have been
// absorbed later, so keys are resolved chain by chain.
template <class Key>
using MergeMap = std::unordered_map<Key, Key>;

// The end of the merge chain of `key`. The walk stops after as many steps
// as the map has entries, so a map that loops cannot hold it.
template <class Key>
[[nodiscard]] Key resolve(Key key, const MergeMap<Key>& merges) {
    for (std::size_t step = 0; step < merges.size(); ++step) {
        const auto found = merges.find(key);
        if (found == merges.end()) break;
        key = found->second;
    }
    return key;
}

// Every key of `keys` replaced by its survivor; a list of two or more keys
// is then sorted by key order without repetitions.
template <class Key>
void remap_keys(std::vector<Key>& keys, const MergeMap<Key>& merges) {
    for (Key& key : keys) key = resolve(key, merges);
    if (keys.size() < 2) return;
    std::ranges::sort(keys);
    const auto repeated = std::ranges::unique(keys);
    keys.erase(repeated.begin(), repeated.end());
}

// Drops the keys that `model` no longer holds, keeping the order of the rest.
template <class Key>
void keep_registered(std::vector<Key>& keys, const model::Model& model) {
    std::erase_if(keys, [&](Key key) { return !model.contains(key); });
}

// Heals the result solid `solid` inside the open transaction with the
// given tolerances (mm, rad), then carries the merges and removals of
// healing into the per-operand lineages and the sections of `arrangement`
// and validates the solid again; healing that changes nothing returns at
// once. Errors: HealingFailed, ValidationFailed.
[[nodiscard]] std::expected<void, BooleanError> heal_result(model::edit::ModelEdit& edit, topology::SolidKey solid,
                                                            Arrangement& arrangement, double linear_tolerance,
                                                            double angular_tolerance);

// Validates the map, then the solid as closed, manifold and consistently
// oriented, each shell held by a dart that reads its faces in their stored
// sense; a shell whose faces `measured` holds as they are is not measured
// again. Errors: ValidationFailed with the first failure.
[[nodiscard]] std::expected<void, BooleanError> validate_result(const model::Model& model, topology::SolidKey solid,
                                                                std::span<const measure::MeasuredShell> measured = {});

// `model::validate_solid_manifold` of `solid` over a map that has just
// passed its structural check, which is not run again: UnregisteredSolid,
// else the first shell's failure, the outer shell first.
[[nodiscard]] std::expected<void, model::SolidValidationError> validate_manifold(const model::Model& model,
                                                                                 topology::SolidKey solid);

// `remap_keys`, then only the keys that `model` still holds.
template <class Key>
void remap_live_keys(std::vector<Key>& keys, const MergeMap<Key>& merges, const model::Model& model) {
    remap_keys(keys, merges);
    keep_registered(keys, model);
}

// Sews the kept fragments of `plan` into the one result solid: pairs the
// section edges, reverses, unregisters the operand solids and their shells,
// removes the dropped faces, sews the pairs, registers the shells and the
// solid with its voids, validates it, updates the lineage and heals the
// result when the context's options ask for it. Errors: EmptyResult (no
// kept face, or no shell of positive volume); the pairing's
// UnbalancedSpanEdges; the sewing's SewingMismatch, EdgeSplitFailed and
// TransactionFailed; TransactionFailed when removing the dropped faces or
// joining the shells fails; OpenResultShell; ZeroVolumeShell;
// DisconnectedResult; ValidationFailed, also for a shell whose volume cannot
// be measured; and the errors of healing.
[[nodiscard]] std::expected<SolidBoolean, BooleanError> run(model::edit::ModelEdit& edit, const BooleanContext& context,
                                                            std::span<const BoundaryFragment> fragments,
                                                            Arrangement arrangement, SelectionPlan plan);

}  // namespace vorel::builders::boolean::assemble
