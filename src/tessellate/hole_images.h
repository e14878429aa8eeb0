#pragma once

#include <cstddef>
#include <vector>

#include "tessellate/plane_loop.h"
#include "tessellate/polygon_mesh.h"

namespace vorel::tessellate {

// The hole moved by `by` along `axis`, its pinned points, chords and
// bridges copied to the moved points.
[[nodiscard]] PlaneLoop moved_hole(const PlaneLoop& hole, PinnedPoints& pinned, std::size_t axis, double by);

// Moves holes by whole periods along `axis` to lie beside the outer loop.
// The loops of a face are laid into the chart apart, so on a support that
// wraps both ways (a torus) a hole may come out a period away from its
// outer loop along the axis the outer loop does not wrap, where it lies
// outside it and the face would take the hole's region twice; so may a
// hole of a band or a loop round a pole, which spans a period along the
// axis it wraps (or more, up to two, where its rims start apart). Where the
// outer loop spans less than two periods along `axis`, each hole that
// reaches outside that span is moved by the whole periods that bring it
// inside (and, in a span wider than a period, inside the loop), when some
// do; its moved points keep their pinned surface points, chords and
// bridges. True when a hole moved.
bool move_holes_beside_outer(const PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned,
                             std::size_t axis, double period);

}  // namespace vorel::tessellate
