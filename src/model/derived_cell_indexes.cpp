#include "model/derived_cell_indexes.h"

#include <algorithm>
#include <optional>

#include "model/model.h"
#include "model/profile_iterator.h"
#include "model/transaction_key_order.h"
#include "support/check.h"

namespace vorel::model {
namespace {

using topology::Dim;

// Enters `key` at `dart`, or lets the transaction's tie-break choose between
// it and the key already there; outside a transaction the existing key stays.
template <class Key>
void enter(const std::optional<TransactionKeyOrder>& order, std::unordered_map<Dart, Key>& map, Dart dart, Key key) {
    const auto [entry, inserted] = map.try_emplace(dart, key);
    if (!inserted && order && order->prefers_candidate(entry->second, key)) entry->second = key;
}

}  // namespace

DerivedCellIndexes DerivedCellIndexes::build(const Model& model) {
    const auto& map = model.topology();
    DerivedCellIndexes indexes;
    // The event log is summarised once, so that each tie costs a lookup.
    std::optional<TransactionKeyOrder> order;
    if (const auto* transaction = model.active_transaction()) order.emplace(transaction->events, transaction->snapshot);
    // One mask for every representative, so each costs its cell's size only.
    topology::OrbitMarks marks;
    for (const auto& [key, vertex] : model.vertices()) {
        enter(order, indexes.vertices, map.cell_representative(vertex.dart, Dim::Zero, marks), key);
    }
    for (const auto& [key, edge] : model.edges()) {
        enter(order, indexes.edges, map.cell_representative(edge.dart, Dim::One, marks), key);
    }
    for (const auto& [key, profile] : model.profiles()) {
        const auto component = ProfileIterator::component(model, profile.dart);
        VOREL_CHECK(!component.empty(), "profile component cannot be empty");
        enter(order, indexes.profiles, *std::ranges::min_element(component), key);
    }
    for (const auto& [key, face] : model.faces()) {
        enter(order, indexes.faces, map.cell_representative(face.seed(), Dim::Two, marks), key);
    }
    for (const auto& [key, sheet] : model.sheets()) {
        // Of two sheets that share a dart the later in slot order holds it.
        for (Dart dart : model.sheet_component_darts(sheet.root)) indexes.sheets.insert_or_assign(dart, key);
    }
    for (const auto& [key, solid] : model.solids()) {
        enter(order, indexes.solids, map.cell_representative(solid.outer_shell, Dim::Three, marks), key);
        if (!solid.inner_shells) continue;
        for (Dart inner : *solid.inner_shells) {
            enter(order, indexes.solids, map.cell_representative(inner, Dim::Three, marks), key);
        }
    }
    return indexes;
}

}  // namespace vorel::model
