#pragma once

#include <expected>
#include <span>

#include "blend/errors.h"
#include "blend/vertex/blend.h"

namespace vorel::model {
class Model;
}
namespace vorel::builders::blend::network {
struct BlendNetwork;
}

namespace vorel::builders::blend::solid {

// Refuses two vertex treatments that land on one unblended edge from its
// two ends past each other: EdgeMisfit "the blends at its two ends
// overlap", or UnsupportedEdge "it is closed" for an edge without two
// distinct end vertices. `blends` is indexed like the network's vertices.
// Edges are examined in ascending key order, so the edge reported is always
// the same.
[[nodiscard]] std::expected<void, errors::BlendError> check_landings(
    const model::Model& model, const network::BlendNetwork& network,
    std::span<const vertex::blend::VertexBlend> blends);

}  // namespace vorel::builders::blend::solid
