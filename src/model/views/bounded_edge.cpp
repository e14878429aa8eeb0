/*
 * Reads the two end vertices of an edge in the direction of the view's dart, not that of the edge
 * record.
 */
#include "model/views/bounded_edge.h"

#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::model::views {

std::pair<Vertex, Vertex> BoundedEdge::vertices() const {
    const Model& model = core_.model();
    const topology::Dart start_dart = core_.dart();
    const topology::Dart end_dart = model.topology().alpha(0, start_dart);
    const auto start = vertex_at(model, start_dart);
    const auto end = vertex_at(model, end_dart);
    // `EdgeCore::classify` makes the same test before building this view, so it fails only for one
    // constructed directly or outlived by its model's state.
    VOREL_CHECK(start && end && *start != *end, "a bounded edge has two distinct ends");
    return {Vertex(model, *start, start_dart), Vertex(model, *end, end_dart)};
}

}  // namespace vorel::model::views
