#pragma once

#include <cstddef>
#include <span>

#include "model/views/face.h"

// Faces of one result shell that touch each other from either side along a
// line inside both, where no edge runs: a plane tangent to a cylinder's wall
// along a ruling, both kept, the material on the far side of each. Sewing
// sees no edge there, so the shell reads as one closed surface although the
// material it bounds may fall apart along the line.
namespace vorel::builders::boolean::assemble {

// The number of parts that the closed shell of `faces` (each as the shell
// reads it, its normal outwards) bounds once it is
// opened along every straight line where two of its faces, each bounded by
// one loop that passes both ends of the line at vertices and not along it,
// lie on each other's surface within `tolerance` (mm) with opposite normals:
// each such face falls into the two sides of the line, which meet the rest
// of the shell across their own edges only. 1 for a shell without such a
// line.
[[nodiscard]] std::size_t parts_across_touching_lines(std::span<const model::views::Face> faces, double tolerance);

}  // namespace vorel::builders::boolean::assemble
