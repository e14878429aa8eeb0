#pragma once

#include <expected>

#include "blend/errors.h"
#include "blend/vertex/blend.h"

namespace vorel::builders::blend::vertex::blend {
struct VertexContext;
}

// Cutting off a corner of a solid where three planar faces meet on three
// straight edges: the plane through the three points at the chamfer
// distance along the edges replaces the corner by a triangle.
namespace vorel::builders::blend::vertex::corner_cut {

using errors::BlendError;

// The corner cut of the context's vertex (a ring of three slots) at
// `distance` (mm) along each edge: the three points in ring order, one
// joint across each face from its edge's point to the next edge's point
// (oriented by the face's loop), a triangular plane patch through them, and
// a landing on each edge. Refuses, naming the vertex: UnsupportedVertex "a
// face around it is not planar" and "an edge around it is not straight",
// VertexMisfit "a rail runs off the edge beside it" when a point falls
// within sqrt(1e-9) mm of either end of its edge or beyond, and the
// InconsistentSurgery refusals of the joints and the patch.
[[nodiscard]] std::expected<blend::VertexBlend, BlendError> cut_corner(const blend::VertexContext& context,
                                                                       double distance);

}  // namespace vorel::builders::blend::vertex::corner_cut
