/*
 * Removes records from an edited model in a fixed sequence until its stores agree with the
 * lineage. Small functions turn a record into the list of cell darts it occupies, and a shared
 * template hands those lists, one store at a time, to collision grouping and settlement. Vertices
 * and edges go first, because a profile's survival depends on which edges are still registered.
 * Keys known to have disappeared are collected along the way and exempted from the closing check
 * of merge chains. An error returns at once and leaves the earlier removals in place.
 */
#include "model/edit/reconcile_transaction_attributes.h"

#include <algorithm>
#include <unordered_set>

#include "model/edit/collision_components.h"
#include "support/check.h"

namespace vorel::model::edit {
namespace {

using topology::Dim;
using topology::FaceAttr;
using topology::edit::MergedEvent;

// Using the cell's representative instead of the stored dart lets two records anchored at
// different darts of one cell be recognised as sharing it.
std::vector<Dart> vertex_darts(const Model& model, const topology::VertexAttr& attr) {
    return {model.cell_representative(attr.dart, Dim::Zero)};
}

std::vector<Dart> edge_darts(const Model& model, const topology::EdgeAttr& attr) {
    return {model.cell_representative(attr.dart, Dim::One)};
}

// A profile is identified by its whole wire, so its smallest dart stands for it wherever on the
// wire the seed lies.
std::vector<Dart> profile_darts(const Model& model, const topology::ProfileAttr& attr) {
    return {model.wire_smallest(attr.dart)};
}

// The 2-cell of the first outer loop (of the first loop without one), then
// the 2-cells of the loops that are not outer, in loop order.
std::vector<Dart> face_darts(const Model& model, const FaceAttr& attr) {
    const auto* loops = attr.boundary.loop_list();
    // A face without loops yields no dart and so has none to share with another face.
    if (loops == nullptr || loops->empty()) return {};
    const auto outer = std::ranges::find_if(*loops, [](const auto& loop) { return loop.is_outer(); });
    // With loops a (inner), b (outer), c (outer), d (inner), the head is b and the result is the
    // cells of b, a, d; c is left out.
    const auto head = outer != loops->end() ? outer : loops->begin();
    const auto cell = [&](Dart seed) { return model.cell_representative(seed, Dim::Two); };
    std::vector<Dart> darts{cell(head->seed())};
    for (auto loop = loops->begin(); loop != loops->end(); ++loop) {
        // Without an outer loop the head is the first loop, and the comparison with `head` is what
        // keeps it from being listed twice.
        if (loop == head || loop->is_outer()) continue;
        darts.push_back(cell(loop->seed()));
    }
    return darts;
}

std::vector<Dart> sheet_darts(const Model& model, const topology::SheetAttr& attr) {
    const auto component = model.sheet_component_darts(attr.root);
    // The minimum of an empty range is its end iterator, which must not be dereferenced below.
    VOREL_CHECK(!component.empty(), "a sheet component contains its seed");
    return {*std::ranges::min_element(component)};
}

// Gives one dart for the outer shell and one for each inner shell, so a solid can meet another
// through any of its shells.
std::vector<Dart> solid_darts(const Model& model, const topology::SolidAttr& attr) {
    const auto cell = [&](Dart dart) { return model.cell_representative(dart, Dim::Three); };
    std::vector<Dart> darts{cell(attr.outer_shell)};
    if (attr.inner_shells) {
        for (const Dart inner : *attr.inner_shells) darts.push_back(cell(inner));
    }
    return darts;
}

// Lists the live records of one store with their cell darts and settles
// their collisions. The pass removes records only, so the model's tables of
// cell representatives serve every kind.
template <class Store, class CellDarts>
std::expected<void, ModelEditError> reconcile_kind(Model& edited, const Model& snapshot,
                                                   const TransactionLineage& lineage, const Store& store,
                                                   CellDarts cell_darts) {
    using Key = std::remove_cvref_t<decltype((*store.begin()).first)>;
    // The list is complete before settlement starts removing records, so the store is not changed
    // while it is being iterated.
    std::vector<CollisionItem<Key>> items;
    for (const auto& [key, attr] : store) items.push_back({key, cell_darts(edited, attr)});
    return reconcile_components(edited, snapshot, lineage, collision_components(std::move(items)));
}

// Removes the profiles whose seed lies on no registered edge and returns
// their keys. Every edge record removed so far dropped the edge index, so
// an edge merged away or lost in a collision no longer carries a profile.
std::vector<EditKey> drop_profiles_without_edge(Model& edited) {
    // Keys are gathered first and removed afterwards, because removal would alter the store under
    // the running loop.
    std::vector<EditKey> dropped;
    for (const auto& [key, attr] : edited.profiles()) {
        const Dart edge = edited.cell_representative(attr.dart, Dim::One);
        if (!edited.get_key<Cell1>(edge)) dropped.emplace_back(key);
    }
    for (const auto& key : dropped) remove_edit_key(edited, key);
    return dropped;
}

}  // namespace

std::expected<DroppedProfiles, ModelEditError> reconcile_transaction_attributes(Model& edited, const Model& snapshot,
                                                                                std::span<const EditEvent> events,
                                                                                const TransactionLineage& lineage) {
    // Has to be filled before the next loop removes anything. Otherwise a merge whose survivor is
    // missing but whose removed record is still live would look as if both had vanished.
    std::unordered_set<EditKey> vanished;
    for (const auto& event : events) {
        const auto* merge = event.get_if<MergedEvent>();
        if (merge != nullptr && !contains_edit_key(edited, merge->survivor) &&
            !contains_edit_key(edited, merge->removed)) {
            vanished.insert(merge->survivor);
        }
    }
    for (const auto& event : events) {
        const auto* merge = event.get_if<MergedEvent>();
        // The liveness test is needed because `remove_edit_key` fails on an absent key, as with a
        // merge whose records were both gone beforehand.
        if (merge != nullptr && contains_edit_key(edited, merge->removed)) remove_edit_key(edited, merge->removed);
    }

    const auto settle = [&](const auto& store, auto cell_darts) {
        return reconcile_kind(edited, snapshot, lineage, store, cell_darts);
    };
    if (auto vertices = settle(edited.vertices(), vertex_darts); !vertices) return std::unexpected(vertices.error());
    if (auto edges = settle(edited.edges(), edge_darts); !edges) return std::unexpected(edges.error());

    DroppedProfiles dropped;
    for (const auto& key : drop_profiles_without_edge(edited)) {
        dropped.insert(key);
        // Lets a merge chain that ends at a dropped profile pass the final check.
        vanished.insert(key);
    }

    if (auto profiles = settle(edited.profiles(), profile_darts); !profiles) return std::unexpected(profiles.error());
    if (auto faces = settle(edited.faces(), face_darts); !faces) return std::unexpected(faces.error());
    if (auto sheets = settle(edited.sheets(), sheet_darts); !sheets) return std::unexpected(sheets.error());
    if (auto solids = settle(edited.solids(), solid_darts); !solids) return std::unexpected(solids.error());

    std::unordered_set<EditKey> seen;
    for (const auto& [removed, survivor] : lineage.merges) {
        const EditKey last = final_merge_survivor(lineage.merges, survivor);
        // Several merges can share an end: A into C and B into C both resolve to C, which is
        // tested once.
        if (!seen.insert(last).second) continue;
        // Runs after all settling, so a final survivor that a collision pass removed is reported
        // here as an error.
        if (!vanished.contains(last) && !contains_edit_key(edited, last)) {
            return std::unexpected(InvalidLineageSurvivor{last});
        }
    }
    return dropped;
}

}  // namespace vorel::model::edit
