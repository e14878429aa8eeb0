#pragma once

#include <expected>
#include <optional>
#include <span>

#include "blend/errors.h"
#include "blend/vertex/blend.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::builders::blend::vertex::blend {
struct VertexContext;
}

// The small solvers of corner treatments where three faces meet.
namespace vorel::builders::blend::vertex::trihedral {

// The point X with normals[k] . X = offsets[k] for k = 0, 1, 2, by the
// inverse of the matrix of the three normals (rows) through its cofactors;
// none only when that matrix's determinant is exactly 0. Fewer than three
// entries in either list is an internal failure.
[[nodiscard]] std::optional<geometry::Point3> solve_planes(std::span<const geometry::Vector3> normals,
                                                           std::span<const double> offsets);

// A unit vector square to `v` (not zero): the x axis, or the y axis when
// `v` lies within about 25 degrees of x, with its part along `v` removed.
[[nodiscard]] geometry::Vector3 any_perpendicular(const geometry::Vector3& v);

// The corner where the three blended edges of the context's vertex (a ring
// of three marked slots, in its own order) meet. Point k is C_k, where the
// rails of the edges of slots k and k + 1 meet on the face of slot k. Three
// bevels are extended to the apex where their planes meet (point 3), each
// edge's end closed by the two segments C_(k-1) X C_k. Three rounds of one
// radius end on the ball that touches the three faces: each closed by the
// arc of its great circle from C_(k-1) to C_k, the three arcs bounding one
// sphere patch. Refuses, naming the vertex: UnsupportedVertex "convex and
// concave blends meet here" before anything is computed, then "only
// straight rails meet at a corner", "two rails on one face do not meet",
// "these three blends have no common corner"; for rounds "rounds of
// different radius meet here", "a face around it is not planar", "its three
// faces do not meet at one point", "its rounds do not meet on one ball", "a
// round does not end on the ball"; for bevels "its three bevels do not meet
// at one point" and VertexMisfit "its bevels meet at a face corner"; and
// the InconsistentSurgery refusals of the sides, ends and patch.
[[nodiscard]] std::expected<blend::VertexBlend, errors::BlendError> close_trihedral(
    const blend::VertexContext& context);

}  // namespace vorel::builders::blend::vertex::trihedral
