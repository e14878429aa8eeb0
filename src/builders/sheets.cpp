#include "builders/sheets.h"

#include <array>
#include <optional>

#include "model/views/edge.h"
#include "model/views/edge_core.h"

namespace vorel::builders::sheets {
namespace {

using topology::Dart;
using topology::Dim;

// The key of the registered edge on the 1-cell of `dart`, read through a
// classified view from it.
std::optional<topology::EdgeKey> edge_at(const model::Model& model, Dart dart) {
    const auto key = model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
    if (!key || !model.contains(*key)) return std::nullopt;
    return model::views::EdgeCore(model, *key, dart).classify().core().key();
}

}  // namespace

std::expected<void, ExtrudeError> sew_adjacent_sweep_edges(model::edit::ModelEdit& edit, Dart a, Dart b) {
    const auto& model = edit.model();
    const auto& map = model.topology();
    const auto ea = edge_at(model, a);
    if (!ea) return std::unexpected(ExtrudeError::MissingEdgeCurve{a});
    const auto eb = edge_at(model, b);
    if (!eb) return std::unexpected(ExtrudeError::MissingEdgeCurve{b});
    const std::array ends{a, b, map.alpha(Dim::Zero, a), map.alpha(Dim::Zero, b)};
    std::array<topology::VertexKey, 4> vertices{};
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const auto vertex = model.get_key<model::Cell0>(map.cell_representative(ends[k], Dim::Zero));
        if (!vertex) return std::unexpected(ExtrudeError::MissingVertexPoint{ends[k]});
        vertices[k] = *vertex;
    }
    if (auto sewn = sew(edit, Dim::Two, a, b); !sewn) return std::unexpected(sewn.error());
    if (*ea != *eb) edit.merge_edges_into(*ea, *eb);
    if (vertices[0] != vertices[1]) edit.merge_vertices_into(vertices[0], vertices[1]);
    if (vertices[2] != vertices[3]) edit.merge_vertices_into(vertices[2], vertices[3]);
    return {};
}

}  // namespace vorel::builders::sheets
