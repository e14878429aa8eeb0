#pragma once

#include <cstddef>

#include "tessellate/face_mesh.h"

namespace vorel::tessellate {

// Takes out every pair of triangles with the same three corners wound
// opposite ways, and returns how many triangles went. Near a pole the
// chart's pole row is one surface point: two triangles on either side of a
// chart segment that points at the row, each with a corner on the row,
// weld into one triangle laid twice, once each way. Such a pair encloses
// nothing and uses each of its edges once each way, so without it every
// edge keeps the balance of its uses. Triangles repeated the same way stay.
std::size_t drop_folded_pairs(FaceMesh& mesh);

}  // namespace vorel::tessellate
