#pragma once

#include <optional>

#include "tessellate/plane_loop.h"
#include "tessellate/polygon_mesh.h"

namespace vorel::tessellate {

// The region of a face that one inner loop bounds where the loop runs from
// pole to pole and back (a ball's half beyond a plane through its poles),
// as an outer loop. Laid into a chart that wraps along u (with `period`),
// such a loop spans less than a period between two stretches along the
// pole rows (noted collapsed in `pinned`), and the face is the rest of the
// period. Its chain of lower u moved a period over closes that rest: the
// stretches then span it, and the loop runs round it as the face's outer
// loop would. Moved points keep their pinned surface points, chords and
// bridges. None where the loop does not meet two pole rows so.
[[nodiscard]] std::optional<PlaneLoop> pole_to_pole_outer(const PlaneLoop& hole, PinnedPoints& pinned, double period);

}  // namespace vorel::tessellate
