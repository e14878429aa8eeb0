#pragma once

#include <optional>

#include "boolean/lineage.h"
#include "boolean/operand.h"
#include "model/model.h"

// Operands that are one solid within the linear tolerance: a tool built as
// a copy of the target, or turned or moved by less than the tolerance.
namespace vorel::builders::boolean {

// The lineage that takes each cell of `copy` to the cell of `original` it
// lies on, when the two operands are one solid within `tolerance` (mm):
// equal counts of vertices, edges and faces; each vertex of the copy within
// `tolerance` of its own vertex of the original; each edge with matched
// ends (either way round) and its middle within `tolerance` of the matched
// edge's middle; each face bounded by the matched edges of one face of the
// original whose support it follows within `tolerance` over the face's
// edges, and on a sphere or a torus holding the copy's interior probe (the
// rest of the surface has the same edges). Supports compared: planes (with
// the same facing), cylinders, spheres and tori; any other kind, or any
// cell left unmatched, gives none.
[[nodiscard]] std::optional<BooleanLineage> copy_lineage(const model::Model& model, const OperandCells& original,
                                                         const OperandCells& copy, double tolerance);

}  // namespace vorel::builders::boolean
