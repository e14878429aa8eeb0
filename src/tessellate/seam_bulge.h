#pragma once

#include <cstddef>

#include "tessellate/plane_loop.h"
#include "tessellate/polygon_mesh.h"

namespace vorel::tessellate {

// Folds back the bulges of a loop over the chart's seam. A loop laid into a
// chart that wraps along `axis` (with `period`) reaches its seam through a
// bridge, one copy on each side of the chart; where the edge that ends at
// the bridge first swings past the seam, the loop crosses its own bridge.
// The part past the seam is moved by a period to the other copy of the
// bridge, and both copies of the bridge start from the last point before
// the swing instead: the loop becomes simple and keeps every point (and its
// pinned surface point, chords and bridges) it had. True when the loop
// changed; a loop that would still cross itself is left as it was.
bool fold_seam_bulges(PlaneLoop& loop, PinnedPoints& pinned, std::size_t axis, double period);

}  // namespace vorel::tessellate
