#pragma once

#include <cstddef>

#include "tessellate/keyed.h"

namespace vorel::tessellate {

// Takes out every pair of triangles of two different faces with the same
// three corners (points with the same bits) wound opposite ways, and
// returns how many triangles went. Where an edge's polyline bends so
// little at one of its points that both faces beside it cut the ear of
// their boundary there, each face holds the flat triangle over the chord
// that skips the point, the one wound against the other: a fin that
// encloses nothing and uses that chord twice each way. Without the pair
// every edge keeps the balance of its uses; the face ranges shrink to
// match and positions stay.
std::size_t drop_fins(Tessellation& record);

}  // namespace vorel::tessellate
