#pragma once

#include <expected>
#include <span>

#include "blend/errors.h"
#include "blend/network/network.h"
#include "blend/vertex/blend.h"
#include "blend/vertex/context.h"

// Where the blend of one edge ends at a corner of three faces whose other
// two edges are not blended: the blend runs out onto the third face, its
// rails land on the two other edges, and the curve in which it cuts the
// third face closes it.
namespace vorel::builders::blend::vertex::run_out {

using errors::BlendError;

// The run-out at a vertex whose ring (three slots) starts with the one
// blended edge. Points [A, B] where the rails on the faces of slots 0 and 2
// land on the edges of slots 1 and 2; one joint across the face of slot 1
// (a segment for a chamfer, a conic arc of a round's cylinder); the edge's
// end; landings on both edges. Refusals name the vertex: a missing side,
// a run-out face that is one of the edge's own or not planar, the landing
// refusals, a round that does not cut the face, and a blend without a
// closed-form run-out (Ring, Swept).
[[nodiscard]] std::expected<blend::VertexBlend, BlendError> run_out(const blend::VertexContext& context,
                                                                    std::span<const network::RingSlot> ring);

}  // namespace vorel::builders::blend::vertex::run_out
