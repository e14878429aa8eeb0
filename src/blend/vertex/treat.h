#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "blend/errors.h"
#include "blend/kind.h"
#include "blend/section/edge_section.h"
#include "blend/vertex/blend.h"

namespace vorel::model {
class Model;
}
namespace vorel::builders::blend::network {
struct BlendNetwork;
}

// The choice of what closes the blends at one vertex of a solid blend.
namespace vorel::builders::blend::vertex::treat {

using errors::BlendError;

// The treatment of vertex `vertex_index` of `network` (an index outside it
// is an internal failure), whose edges' sections are `sections` (indexed
// like the network's edges). A corner-cut vertex is cut at `amount` (mm)
// under a chamfer; a fillet there is SolidVertexFillet. Any other vertex is
// closed by the blends of the edges marked around it: one runs out onto
// the third face, two that continue each other end in one section, two at
// an angle meet in a mitre, three meet at one corner. Only vertices where
// three faces meet are treated. Every refusal names the vertex; the model,
// the network and the sections are only read.
[[nodiscard]] std::expected<blend::VertexBlend, BlendError> treat_vertex(
    const model::Model& model, const network::BlendNetwork& network, std::size_t vertex_index,
    std::span<const section::edge_section::EdgeSection> sections, double amount, BlendKind kind);

}  // namespace vorel::builders::blend::vertex::treat
