/*
 * Joins two edge uses in dimension Two and then brings the edges and vertices on them into line.
 * `sew_edges` reads the keys at both ends, sews, and merges the second dart's entities into the
 * first's, so the first's keys survive. An end held by an edge instead of a vertex goes through
 * `reown_closure`. A missing edge is reported before the edit is changed.
 */
#include "builders/loft/sew_edges.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "topology/embedding/entity_owner.h"

namespace vorel::builders::loft {
namespace {

using model::Model;
using topology::Dart;
using topology::Dim;
using topology::VertexKey;

std::optional<topology::EdgeKey> edge_key_at(const Model& model, Dart dart) {
    // The range test comes first, so a dart beyond the map gives no key instead of reaching the
    // cell lookup.
    if (dart.value >= model.topology().dart_count()) return std::nullopt;
    return model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
}

std::optional<VertexKey> vertex_key_at(const Model& model, Dart dart) {
    return model.get_key<model::Cell0>(model.topology().cell_representative(dart, Dim::Zero));
}

// The 0-cell of `dart` has no vertex and one of its darts carries a record
// owned by an edge: the end of an edge without vertices.
bool is_edge_owned_end(const Model& model, Dart dart) {
    if (vertex_key_at(model, dart)) return false;
    // The record may sit on any dart of the 0-cell, so the whole cell is searched, not just
    // `dart`.
    const auto& records = model.embedding().cells[0];
    for (const Dart d : model.topology().cell(dart, Dim::Zero)) {
        const auto found = records.find(d);
        if (found != records.end() && std::holds_alternative<topology::EdgeKey>(found->second.key)) return true;
    }
    return false;
}

}  // namespace

std::expected<void, LoftError> sew_edges(model::edit::ModelEdit& edit, Dart first, Dart second) {
    const Model& model = edit.model();
    const auto first_edge = edge_key_at(model, first);
    if (!first_edge) return std::unexpected(LoftError::DartWithoutEdge{first});
    const auto second_edge = edge_key_at(model, second);
    if (!second_edge) return std::unexpected(LoftError::DartWithoutEdge{second});

    // The pairs must be read before the sew: afterwards both darts of a pair lie in one 0-cell,
    // and a lookup from either would give the same answer.
    std::vector<std::pair<VertexKey, VertexKey>> vertex_pairs;
    const auto take_pair = [&](Dart a, Dart b) {
        const auto va = vertex_key_at(model, a);
        const auto vb = vertex_key_at(model, b);
        // An end where either side lacks a vertex adds no pair, as there is nothing to merge
        // there.
        if (va && vb) vertex_pairs.emplace_back(*va, *vb);
    };
    const auto& map = model.topology();
    take_pair(first, second);
    take_pair(map.alpha(Dim::Zero, first), map.alpha(Dim::Zero, second));
    // Also read before the sew, while the two ends are still separate cells with their own
    // records.
    const bool closure = is_edge_owned_end(model, first) || is_edge_owned_end(model, second);

    if (auto sewn = edit.sew(Dim::Two, first, second); !sewn) {
        return std::unexpected(LoftError::SewFailed{first, second, Dim::Two});
    }
    // Two uses of one edge already share its key, so there is nothing to merge or to own anew.
    if (*first_edge != *second_edge) {
        edit.merge_edges_into(*first_edge, *second_edge);
        if (closure) reown_closure(edit, first, *first_edge);
    }
    // One vertex can stand at both ends of an edge, giving the pair (A, B) twice. The first merge
    // removes B, so the second pair is skipped instead of merging a vertex that is gone.
    std::set<VertexKey> removed;
    for (const auto& [kept, gone] : vertex_pairs) {
        if (kept == gone || !removed.insert(gone).second) continue;
        edit.merge_vertices_into(kept, gone);
    }
    return {};
}

void reown_closure(model::edit::ModelEdit& edit, Dart dart, topology::EdgeKey edge) {
    // Drops the derived data with the records.
    edit.model().disown_cell(dart);
    edit.model().invalidate_derived_indexes();
    // The representative is looked up on the map as it is now, after any sew, so the new record
    // belongs to the joined cell.
    edit.own_cell(Dim::Zero, edit.model().topology().cell_representative(dart, Dim::Zero),
                  topology::embedding::EntityOwner::edge(edge));
}

}  // namespace vorel::builders::loft
