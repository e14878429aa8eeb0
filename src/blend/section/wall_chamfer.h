#pragma once

#include <expected>

#include "blend/errors.h"
#include "blend/section/edge_section.h"

namespace vorel::model {
class Model;
}
namespace vorel::builders::blend::network {
struct NetworkEdge;
}

// The closed form of a chamfer between a plane and a wall ruled square to
// it along a free-form edge: both rails are translates of the edge, and the
// chamfer is the ruled surface between them.
namespace vorel::builders::blend::section::edge_section {

// The chamfer of `amount` (mm) of `edge`, whose side `wall_side` is the
// wall and whose other side is a plane. UnsupportedEdge "its wall is not a
// ruled surface", "it is not a translate of its wall's base" (the edge
// leaves its height on the wall) or "its wall's rulings are not square to
// it".
[[nodiscard]] std::expected<EdgeSection, BlendError> wall_chamfer(const model::Model& model,
                                                                  const network::NetworkEdge& edge, int wall_side,
                                                                  double amount);

}  // namespace vorel::builders::blend::section::edge_section
