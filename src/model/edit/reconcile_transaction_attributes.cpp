#include "model/edit/reconcile_transaction_attributes.h"

#include <algorithm>
#include <unordered_set>

#include "model/edit/collision_components.h"
#include "model/profile_iterator.h"
#include "support/check.h"

namespace vorel::model::edit {
namespace {

using topology::OrbitMarks;
using topology::Dim;
using topology::FaceAttr;
using topology::edit::MergedEvent;

std::vector<Dart> vertex_darts(const Model& model, OrbitMarks& marks, const topology::VertexAttr& attr) {
    return {model.topology().cell_representative(attr.dart, Dim::Zero, marks)};
}

std::vector<Dart> edge_darts(const Model& model, OrbitMarks& marks, const topology::EdgeAttr& attr) {
    return {model.topology().cell_representative(attr.dart, Dim::One, marks)};
}

std::vector<Dart> profile_darts(const Model& model, OrbitMarks& /*marks*/, const topology::ProfileAttr& attr) {
    const auto component = ProfileIterator::component(model, attr.dart);
    VOREL_CHECK(!component.empty(), "profile component cannot be empty");
    return {*std::ranges::min_element(component)};
}

// The 2-cell of the first outer loop (of the first loop without one), then
// the 2-cells of the loops that are not outer, in loop order.
std::vector<Dart> face_darts(const Model& model, OrbitMarks& marks, const FaceAttr& attr) {
    const auto* loops = attr.boundary.loop_list();
    if (loops == nullptr || loops->empty()) return {};
    const auto outer = std::ranges::find_if(*loops, [](const auto& loop) { return loop.is_outer(); });
    const auto head = outer != loops->end() ? outer : loops->begin();
    const auto cell = [&](Dart seed) { return model.topology().cell_representative(seed, Dim::Two, marks); };
    std::vector<Dart> darts{cell(head->seed())};
    for (auto loop = loops->begin(); loop != loops->end(); ++loop) {
        if (loop == head || loop->is_outer()) continue;
        darts.push_back(cell(loop->seed()));
    }
    return darts;
}

std::vector<Dart> sheet_darts(const Model& model, OrbitMarks& /*marks*/, const topology::SheetAttr& attr) {
    const auto component = model.sheet_component_darts(attr.root);
    VOREL_CHECK(!component.empty(), "a sheet component contains its seed");
    return {*std::ranges::min_element(component)};
}

std::vector<Dart> solid_darts(const Model& model, OrbitMarks& marks, const topology::SolidAttr& attr) {
    const auto cell = [&](Dart dart) { return model.topology().cell_representative(dart, Dim::Three, marks); };
    std::vector<Dart> darts{cell(attr.outer_shell)};
    if (attr.inner_shells) {
        for (const Dart inner : *attr.inner_shells) darts.push_back(cell(inner));
    }
    return darts;
}

// Lists the live records of one store with their cell darts and settles
// their collisions. The pass removes records only, so one set of marks
// over the map serves every kind.
template <class Store, class CellDarts>
std::expected<void, ModelEditError> reconcile_kind(Model& edited, const Model& snapshot,
                                                   const TransactionLineage& lineage, OrbitMarks& marks,
                                                   const Store& store, CellDarts cell_darts) {
    using Key = std::remove_cvref_t<decltype((*store.begin()).first)>;
    std::vector<CollisionItem<Key>> items;
    for (const auto& [key, attr] : store) items.push_back({key, cell_darts(edited, marks, attr)});
    return reconcile_components(edited, snapshot, lineage, collision_components(std::move(items)));
}

// Removes the profiles whose seed lies on no registered edge and returns
// their keys. The edge index is rebuilt from the records as they stand, so
// an edge merged away or lost in a collision no longer carries a profile,
// whatever was built before the pass.
std::vector<EditKey> drop_profiles_without_edge(Model& edited, OrbitMarks& marks) {
    edited.invalidate_derived_indexes();
    std::vector<EditKey> dropped;
    for (const auto& [key, attr] : edited.profiles()) {
        const Dart edge = edited.topology().cell_representative(attr.dart, Dim::One, marks);
        if (!edited.get_key<Cell1>(edge)) dropped.emplace_back(key);
    }
    for (const auto& key : dropped) remove_edit_key(edited, key);
    return dropped;
}

}  // namespace

std::expected<DroppedProfiles, ModelEditError> reconcile_transaction_attributes(Model& edited, const Model& snapshot,
                                                                                std::span<const EditEvent> events,
                                                                                const TransactionLineage& lineage) {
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
        if (merge != nullptr && contains_edit_key(edited, merge->removed)) remove_edit_key(edited, merge->removed);
    }

    OrbitMarks marks;
    const auto settle = [&](const auto& store, auto cell_darts) {
        return reconcile_kind(edited, snapshot, lineage, marks, store, cell_darts);
    };
    if (auto vertices = settle(edited.vertices(), vertex_darts); !vertices) return std::unexpected(vertices.error());
    if (auto edges = settle(edited.edges(), edge_darts); !edges) return std::unexpected(edges.error());

    DroppedProfiles dropped;
    for (const auto& key : drop_profiles_without_edge(edited, marks)) {
        dropped.insert(key);
        vanished.insert(key);
    }

    if (auto profiles = settle(edited.profiles(), profile_darts); !profiles) return std::unexpected(profiles.error());
    if (auto faces = settle(edited.faces(), face_darts); !faces) return std::unexpected(faces.error());
    if (auto sheets = settle(edited.sheets(), sheet_darts); !sheets) return std::unexpected(sheets.error());
    if (auto solids = settle(edited.solids(), solid_darts); !solids) return std::unexpected(solids.error());

    std::unordered_set<EditKey> seen;
    for (const auto& [removed, survivor] : lineage.merges) {
        const EditKey last = final_merge_survivor(lineage.merges, survivor);
        if (!seen.insert(last).second) continue;
        if (!vanished.contains(last) && !contains_edit_key(edited, last)) {
            return std::unexpected(InvalidLineageSurvivor{last});
        }
    }
    return dropped;
}

}  // namespace vorel::model::edit
