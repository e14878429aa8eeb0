#pragma once

#include <expected>

#include "blend/errors.h"
#include "blend/kind.h"
#include "blend/section/edge_section.h"

namespace vorel::model {
class Model;
}
namespace vorel::builders::blend::network {
struct NetworkEdge;
}

// The closed forms of a blend between two planes along a straight edge: a
// plane for a chamfer, a cylinder for a round.
namespace vorel::builders::blend::section::edge_section {

// The section of `edge`, whose faces are both planes and whose curve is
// straight. FlatEdge where the planes continue each other; UnsupportedEdge
// "its faces fold back onto each other" for a round of planes whose
// normals are opposite and for a chamfer too thin to place.
[[nodiscard]] std::expected<EdgeSection, BlendError> planar_section(const model::Model& model,
                                                                    const network::NetworkEdge& edge, BlendKind kind,
                                                                    double amount);

}  // namespace vorel::builders::blend::section::edge_section
