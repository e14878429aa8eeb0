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
// outer loop along the axis the outer loop does not wrap, and a hole of a
// band (a cylinder's wall between its rims, whose rims may start apart, or
// a loop once round a ball's pole) a period beyond the bridges along the
// axis the band wraps: it lies outside the outer loop, and the face would
// take the hole's region twice, or be cut into periods that move the
// hole's points off those of its edges. Each hole that reaches outside the
// outer loop's span along `axis` is moved by the whole periods that bring
// it inside that span, when some do and, where the outer loop spans a
// period or more (a band, whose bridges may slant), inside the loop itself:
// a hole that reaches into the loop where it was laid stays across the
// band's bridge, while one laid wholly outside the loop moves even where
// its image crosses a bridge, so that the band's seam is recut round it.
// A hole within such a span that lies wholly beyond a slanting bridge moves
// a period to the image inside the loop, where that image lies wholly
// inside. Moved points keep their pinned surface points, chords and
// bridges.
// True when a hole moved.
bool move_holes_beside_outer(const PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned,
                             std::size_t axis, double period);

}  // namespace vorel::tessellate
