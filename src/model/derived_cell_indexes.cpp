#include "model/derived_cell_indexes.h"

#include <algorithm>

#include "model/model.h"
#include "model/profile_iterator.h"
#include "support/check.h"
#include "topology/cell_walker.h"

namespace vorel::model {
namespace {

using topology::Dim;

// Enters `key` at `dart`, or lets the model's tie-break choose between it and
// the key already there.
template <class Key>
void enter(const Model& model, std::unordered_map<Dart, Key>& map, Dart dart, Key key) {
    const auto [entry, inserted] = map.try_emplace(dart, key);
    if (!inserted) entry->second = model.prefer_transaction_key(entry->second, key);
}

}  // namespace

DerivedCellIndexes DerivedCellIndexes::build(const Model& model) {
    // One shared mask for all the walks keeps the build linear in the model.
    topology::CellWalker walker(model.topology());
    DerivedCellIndexes indexes;
    for (const auto& [key, vertex] : model.vertices()) {
        enter(model, indexes.vertices, walker.representative(vertex.dart, Dim::Zero), key);
    }
    for (const auto& [key, edge] : model.edges()) {
        enter(model, indexes.edges, walker.representative(edge.dart, Dim::One), key);
    }
    for (const auto& [key, profile] : model.profiles()) {
        const auto component = ProfileIterator::component(model, profile.dart);
        VOREL_CHECK(!component.empty(), "profile component cannot be empty");
        enter(model, indexes.profiles, *std::ranges::min_element(component), key);
    }
    for (const auto& [key, face] : model.faces()) {
        enter(model, indexes.faces, walker.representative(face.seed(), Dim::Two), key);
    }
    for (const auto& [key, sheet] : model.sheets()) {
        // Of two sheets that share a dart the later in slot order holds it.
        for (Dart dart : model.sheet_component_darts(sheet.root)) indexes.sheets.insert_or_assign(dart, key);
    }
    for (const auto& [key, solid] : model.solids()) {
        enter(model, indexes.solids, walker.representative(solid.outer_shell, Dim::Three), key);
        if (!solid.inner_shells) continue;
        for (Dart inner : *solid.inner_shells) {
            enter(model, indexes.solids, walker.representative(inner, Dim::Three), key);
        }
    }
    return indexes;
}

}  // namespace vorel::model
