#pragma once

#include <expected>
#include <span>

#include "blend/errors.h"
#include "blend/network/network.h"
#include "blend/vertex/blend.h"
#include "blend/vertex/context.h"

// Where the blends of two edges that meet at an angle end: both are cut by
// one mitre curve from the meeting point of their rails on the face they
// share to where both land on the third, unblended edge.
namespace vorel::builders::blend::vertex::mitre {

using errors::BlendError;

// The mitre at a vertex whose ring (three slots) starts with the two
// blended edges: for two chamfers the segment between the two points, for
// two rounds of one radius the section of the first round's cylinder by
// the plane through the meeting point of their axes that bisects the two
// edges. Refusals name the vertex: mixed convexity, missing sides, rails on
// the shared face that are not lines or do not meet, the landing
// refusals, landings apart, and pairs of blends without a mitre.
[[nodiscard]] std::expected<blend::VertexBlend, BlendError> mitre(const blend::VertexContext& context,
                                                                  std::span<const network::RingSlot> ring);

}  // namespace vorel::builders::blend::vertex::mitre
