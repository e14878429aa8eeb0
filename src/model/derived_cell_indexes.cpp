#include "model/derived_cell_indexes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/profile_iterator.h"
#include "support/check.h"
#include "topology/dart_set.h"
#include "topology/orbit_iterator.h"

namespace vorel::model {
namespace {

using topology::Dim;

// Enters `key` at `dart`, or lets the transaction's tie-break choose between
// it and the key already there; outside a transaction the existing key stays.
// The log is summarised only when a tie comes up: most tables have none.
template <class Key>
void enter(const DerivedCellIndexes& indexes, const Model& model, std::unordered_map<Dart, Key>& map, Dart dart,
           Key key) {
    const auto [entry, inserted] = map.try_emplace(dart, key);
    if (inserted) return;
    const auto& order = indexes.order(model);
    if (order && order->prefers_candidate(entry->second, key)) entry->second = key;
}

// `Model::turn_where` from `dart` over the table of cut edges `cuts`: along
// alpha_1, crossing cut edges along alpha_2, none where the turn finds no
// dart or comes back to one it crossed to.
std::optional<Dart> turn_over_cut_table(const Model& model, const std::vector<bool>& cuts, Dart dart) {
    const auto& map = model.topology();
    topology::DartSet visited;
    Dart current = dart;
    while (true) {
        const Dart reached = map.alpha(1, current);
        if (reached == current) return std::nullopt;
        // Past the table the model's own turn answers, as it always did.
        if (reached.value >= cuts.size()) return model.turn_where(dart);
        if (!cuts[reached.value]) return reached;
        const Dart across = map.alpha(2, reached);
        if (across == reached) return std::nullopt;
        if (visited.empty()) visited.insert(dart);
        if (!visited.insert(across)) return std::nullopt;
        current = across;
    }
}

// The smallest dart that the walk of `ProfileIterator` from `start` yields:
// the start, then alternately the other end of the last edge and the turn at
// the last vertex, up to the first dart already yielded or none.
Dart smallest_ahead(const Model& model, const std::vector<bool>& cuts, Dart start, topology::OrbitMarks& marks) {
    const auto& map = model.topology();
    marks.begin_walk(map.dart_count());
    static_cast<void>(marks.mark(start));
    Dart smallest = start;
    Dart last = start;
    bool along_edge = true;
    while (true) {
        std::optional<Dart> step;
        if (along_edge) {
            const Dart other = map.alpha(0, last);
            if (other != last) step = other;
        } else {
            step = turn_over_cut_table(model, cuts, last);
        }
        along_edge = !along_edge;
        if (!step || !marks.mark(*step)) return smallest;
        smallest = std::min(smallest, *step);
        last = *step;
    }
}

// The smallest dart of `ProfileIterator::component(model, dart)`: that of the
// walk from the dart and of the walk from its alpha_0 image. Without a table
// of cut edges the component is listed and searched.
Dart smallest_of_wire(const Model& model, const std::optional<std::vector<bool>>& cuts, Dart dart) {
    const auto& map = model.topology();
    if (!cuts || dart.value >= map.dart_count()) {
        const auto component = ProfileIterator::component(model, dart);
        VOREL_CHECK(!component.empty(), "profile component cannot be empty");
        return *std::ranges::min_element(component);
    }
    thread_local topology::OrbitMarks marks;
    const Dart ahead = smallest_ahead(model, *cuts, dart, marks);
    const Dart behind = smallest_ahead(model, *cuts, map.alpha(0, dart), marks);
    return std::min(ahead, behind);
}

}  // namespace

const std::optional<topology::CellRepresentatives>& DerivedCellIndexes::representatives(const Model& model,
                                                                                        Dim dim) const {
    return representatives_[topology::index_of(dim)].get_or_init([&] { return model.lay_cell_representatives(dim); });
}

std::optional<topology::CellRepresentatives> DerivedCellIndexes::take_representatives(Dim dim) {
    auto& cell = representatives_[topology::index_of(dim)];
    if (!cell.is_built()) return std::nullopt;
    auto taken = cell.take();
    return taken ? std::move(*taken) : std::nullopt;
}

const std::optional<std::vector<bool>>& DerivedCellIndexes::cut_edges(const Model& model) const {
    return cut_edges_.get_or_init([&]() -> std::optional<std::vector<bool>> {
        const auto& table = representatives(model, Dim::One);
        if (!table) return std::nullopt;
        // The representatives of the cut edges first, then every dart by its
        // representative.
        std::vector<bool> cut_representatives(table->size(), false);
        bool any = false;
        for (const auto& [dart, owner] : model.embedding().cells[1]) {
            const Dim owner_dim = owner.dimension();
            // A record outside the map is met by no walk; the check walks
            // cells only from darts of the map.
            if (dart.value >= table->size()) continue;
            if (owner_dim == Dim::Two || owner_dim == Dim::Three) {
                cut_representatives[table->of(dart).value] = true;
                any = true;
            }
        }
        std::vector<bool> cuts(table->size(), false);
        if (!any) return cuts;
        for (std::size_t dart = 0; dart < cuts.size(); ++dart) {
            cuts[dart] = cut_representatives[table->of(Dart{dart}).value];
        }
        return cuts;
    });
}

void DerivedCellIndexes::count_build(const Model& model) const {
    static_cast<void>(counted_.get_or_init([&model] {
        model.count_derived_build();
        return true;
    }));
}

const std::optional<TransactionKeyOrder>& DerivedCellIndexes::order(const Model& model) const {
    return order_.get_or_init([&model]() -> std::optional<TransactionKeyOrder> {
        // The event log is summarised once, so that each tie costs a lookup.
        const auto* transaction = model.active_transaction();
        if (transaction == nullptr) return std::nullopt;
        return TransactionKeyOrder(transaction->events, transaction->snapshot);
    });
}

const DerivedCellIndexes::VertexIndex& DerivedCellIndexes::vertices(const Model& model) const {
    count_build(model);
    return vertices_.get_or_init([&] {
        VertexIndex index;
        index.reserve(model.vertices().size());
        for (const auto& [key, vertex] : model.vertices()) {
            enter(*this, model, index, model.cell_representative(vertex.dart, Dim::Zero), key);
        }
        return index;
    });
}

const DerivedCellIndexes::EdgeIndex& DerivedCellIndexes::edges(const Model& model) const {
    count_build(model);
    return edges_.get_or_init([&] {
        EdgeIndex index;
        index.reserve(model.edges().size());
        for (const auto& [key, edge] : model.edges()) {
            enter(*this, model, index, model.cell_representative(edge.dart, Dim::One), key);
        }
        return index;
    });
}

const DerivedCellIndexes::WireIndex& DerivedCellIndexes::wires(const Model& model) const {
    return wires_.get_or_init([&] {
        WireIndex index;
        index.reserve(model.profiles().size());
        const auto& cuts = cut_edges(model);
        for (const auto& [key, profile] : model.profiles()) {
            if (index.contains(profile.dart)) continue;
            index.emplace(profile.dart, smallest_of_wire(model, cuts, profile.dart));
        }
        return index;
    });
}

Dart DerivedCellIndexes::wire_smallest(const Model& model, Dart dart) const {
    const auto& known = wires(model);
    if (const auto found = known.find(dart); found != known.end()) return found->second;
    return smallest_of_wire(model, cut_edges(model), dart);
}

const DerivedCellIndexes::ProfileIndex& DerivedCellIndexes::profiles(const Model& model) const {
    count_build(model);
    return profiles_.get_or_init([&] {
        ProfileIndex index;
        index.reserve(model.profiles().size());
        for (const auto& [key, profile] : model.profiles()) {
            enter(*this, model, index, wire_smallest(model, profile.dart), key);
        }
        return index;
    });
}

const DerivedCellIndexes::FaceIndex& DerivedCellIndexes::faces(const Model& model) const {
    count_build(model);
    return faces_.get_or_init([&] {
        FaceIndex index;
        index.reserve(model.faces().size());
        for (const auto& [key, face] : model.faces()) {
            enter(*this, model, index, model.cell_representative(face.seed(), Dim::Two), key);
        }
        return index;
    });
}

const DerivedCellIndexes::SheetIndex& DerivedCellIndexes::sheets(const Model& model) const {
    count_build(model);
    return sheets_.get_or_init([&] {
        SheetIndex index(model.topology().dart_count());
        // Of two sheets that share a dart the later in slot order holds it.
        for (const auto& [key, sheet] : model.sheets()) {
            for (Dart dart : model.sheet_component_darts(sheet.root)) index[dart.value] = key;
        }
        return index;
    });
}

const DerivedCellIndexes::SolidIndex& DerivedCellIndexes::solids(const Model& model) const {
    count_build(model);
    return solids_.get_or_init([&] {
        SolidIndex index;
        for (const auto& [key, solid] : model.solids()) {
            enter(*this, model, index, model.cell_representative(solid.outer_shell, Dim::Three), key);
            if (!solid.inner_shells) continue;
            for (Dart inner : *solid.inner_shells) {
                enter(*this, model, index, model.cell_representative(inner, Dim::Three), key);
            }
        }
        return index;
    });
}

void DerivedCellIndexes::drop(ModelParts changed) {
    using Part = ModelParts::Part;
    // A cell never built holds nothing to drop (a build that threw left it
    // empty and ready for the next one).
    const auto drop_if = [changed](auto& cell, ModelParts inputs) {
        if (cell.is_built() && changed.meets(inputs)) cell.reset();
    };
    // The tie-breaks read the log; every keyed table but the sheets' uses
    // them. A profile's wire turns across the cut edges the embedding names;
    // a sheet's shell is traced through the owners of faces and volumes.
    drop_if(counted_, Part::Log);
    drop_if(order_, Part::Log);
    drop_if(vertices_, ModelParts(Part::Vertices) | Part::Map | Part::Log);
    drop_if(edges_, ModelParts(Part::Edges) | Part::Map | Part::Log);
    drop_if(profiles_, ModelParts(Part::Profiles) | Part::Map | Part::Embedding | Part::Log);
    drop_if(wires_, ModelParts(Part::Map) | Part::Embedding);
    drop_if(faces_, ModelParts(Part::Faces) | Part::Map | Part::Log);
    drop_if(sheets_, ModelParts::shell_components() | Part::Sheets);
    drop_if(solids_, ModelParts(Part::Solids) | Part::Map | Part::Log);
    for (auto& table : representatives_) drop_if(table, Part::Map);
    drop_if(cut_edges_, ModelParts(Part::Map) | Part::Embedding);
}

void DerivedCellIndexes::build_all(const Model& model) const {
    static_cast<void>(vertices(model));
    static_cast<void>(edges(model));
    static_cast<void>(profiles(model));
    static_cast<void>(faces(model));
    static_cast<void>(sheets(model));
    static_cast<void>(solids(model));
}

bool DerivedCellIndexes::is_started() const {
    const bool any_representatives = std::ranges::any_of(representatives_,
                                                         [](const auto& table) { return table.is_built(); });
    return vertices_.is_built() || edges_.is_built() || profiles_.is_built() || wires_.is_built() ||
           faces_.is_built() || sheets_.is_built() || solids_.is_built() || any_representatives ||
           cut_edges_.is_built();
}

bool DerivedCellIndexes::is_built() const {
    return vertices_.is_built() && edges_.is_built() && profiles_.is_built() && faces_.is_built() &&
           sheets_.is_built() && solids_.is_built();
}

}  // namespace vorel::model
