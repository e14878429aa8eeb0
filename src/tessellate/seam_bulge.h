#pragma once

#include <cstddef>
#include <vector>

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

// Whether the polygon (its outer loop and holes) overlaps its own image a
// `period` over along `axis`: a side of one crosses a side of the other,
// or a point of the image lies inside the polygon. A chart wider than a
// period that does not is meshed as it is, keeping every boundary point;
// one that does is cut into periods.
[[nodiscard]] bool overlaps_own_image(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, std::size_t axis,
                                      double period);

}  // namespace vorel::tessellate
