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
[[nodiscard]] std::optional<PlaneLoop> pole_to_pole_outer(const PlaneLoop& given, PinnedPoints& pinned, double period);

// The region of a face that one inner loop bounds where the loop passes
// through one pole (a ball less the corner of a block centred on the ball),
// as an outer loop that caps the other pole, at v = `other_pole`. Laid into
// a chart that wraps along u (with `period`), such a loop meets the pole's
// row in one stretch (noted collapsed in `pinned`) and the face holds the
// rest of the row. The loop is opened at its point S nearest the other pole,
// whose way straight down to it crosses no side: from S it runs to the
// stretch, along the rest of the row to the stretch's far end a period
// over, on to S a period over, down to the other pole's row, back along it
// by a period and up to S, the layout of a loop that caps a pole
// (`lift_pole_row`). Moved points keep their pinned surface points, chords
// and bridges. None where the loop does not meet a pole row so. In both,
// stretches in a row along one pole row (a run of points passing the pole
// laid along it) are one stretch.
[[nodiscard]] std::optional<PlaneLoop> one_pole_outer(const PlaneLoop& given, PinnedPoints& pinned, double period,
                                                      double other_pole);

}  // namespace vorel::tessellate
