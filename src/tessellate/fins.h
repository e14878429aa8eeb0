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

// Turns a chord between two shared points that two faces each hold inside
// (each as the side of two of its triangles, one each way) into the other
// diagonal of its two triangles on one of the faces, and returns how many
// chords turned. Where two edges of the faces' common boundaries run close
// (two loops of a section a step apart), both faces may bridge the gap
// between them by the same chord, each beside its own surface: the chord
// then has four triangles. A chord turns only where its two triangles make
// a convex quad and the other diagonal is no side yet; where no other face
// can turn it (the tips of two curves that pass each other in hairpin
// turns), one of them splits it at its middle instead, into four triangles
// that tile its two, and the middle is added after the positions (with the
// mean of its ends' normals). Returns how many chords turned or split.
std::size_t flip_shared_chords(Tessellation& record);

// `drop_fins`, then `flip_shared_chords`, over one numbering of the points.
void mend_shared_boundaries(Tessellation& record);

}  // namespace vorel::tessellate
