/*
 * Glues two neighbouring side faces along one edge and folds their two sets of edge and vertex
 * records into one. The keys of both sides are read first, then the darts are sewn, then the
 * records are merged. Once sewn, both darts lie on the same cells, so a later look-up could not
 * tell the two sides' keys apart.
 */
#include "builders/sheets.h"

#include <array>
#include <optional>

#include "model/views/edge.h"
#include "model/views/edge_core.h"

namespace vorel::builders::sheets {

using topology::Dart;
using topology::Dim;

std::optional<topology::EdgeKey> edge_at(const model::Model& model, Dart dart) {
    const auto key = model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
    if (!key || !model.contains(*key)) return std::nullopt;
    return model::views::EdgeCore(model, *key, dart).classify().core().key();
}

std::optional<topology::VertexKey> vertex_at(const model::Model& model, Dart dart) {
    return model.get_key<model::Cell0>(model.topology().cell_representative(dart, Dim::Zero));
}

void merge_side_records(model::edit::ModelEdit& edit, const SideRecords& survivor, const SideRecords& removed) {
    if (survivor.edge != removed.edge) edit.merge_edges_into(survivor.edge, removed.edge);
    // Remembers whether the start really merged, not just that the removed side is closed: with
    // survivor (v1, v3) and removed (v1, v1) the starts are equal, so v1 must still merge into v3
    // at the end.
    const bool start_merged = survivor.start != removed.start;
    if (start_merged) edit.merge_vertices_into(survivor.start, removed.start);
    // A side closed at one vertex has it at both ends: merged once.
    if (survivor.end != removed.end && !(start_merged && removed.end == removed.start)) {
        edit.merge_vertices_into(survivor.end, removed.end);
    }
}

std::expected<void, ExtrudeError> sew_adjacent_sweep_edges(model::edit::ModelEdit& edit, Dart a, Dart b) {
    const auto& model = edit.model();
    const auto& map = model.topology();
    const auto ea = edge_at(model, a);
    if (!ea) return std::unexpected(ExtrudeError::MissingEdgeCurve{a});
    const auto eb = edge_at(model, b);
    if (!eb) return std::unexpected(ExtrudeError::MissingEdgeCurve{b});
    // Even slots belong to a's side and odd slots to b's, which is why the merge below picks 0 and
    // 2, then 1 and 3.
    const std::array ends{a, b, map.alpha(Dim::Zero, a), map.alpha(Dim::Zero, b)};
    std::array<topology::VertexKey, 4> vertices{};
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const auto vertex = vertex_at(model, ends[k]);
        if (!vertex) return std::unexpected(ExtrudeError::MissingVertexPoint{ends[k]});
        vertices[k] = *vertex;
    }
    if (auto sewn = sew(edit, Dim::Two, a, b); !sewn) return std::unexpected(sewn.error());
    merge_side_records(edit, {*ea, vertices[0], vertices[2]}, {*eb, vertices[1], vertices[3]});
    return {};
}

}  // namespace vorel::builders::sheets
