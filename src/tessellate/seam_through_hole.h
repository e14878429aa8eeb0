#pragma once

#include <optional>
#include <vector>

#include "tessellate/grid.h"
#include "tessellate/plane_loop.h"
#include "tessellate/polygon_mesh.h"

namespace vorel::tessellate {

// One period of a chart that wraps both ways, drawn as a polygon with
// holes, for a face that only holes bound.
struct SeamThroughHole {
    PlaneLoop outer;
    std::vector<PlaneLoop> holes;
};

// One period of the chart (periods `period_u`, `period_v`) for a face
// bounded only by `holes`, where the holes leave no gap along u or v (every
// seam straight across meets one). The period's corner X is a chart point
// outside the holes; its side up from X to X + (0, period_v) runs straight
// to the lowest point of a hole H, along H's right chain to its highest
// point and straight on, and the side's copy a period over along H's left
// chain instead, so H's region lies outside and every point of H is kept;
// likewise its bottom from X to X + (period_u, 0) through another hole
// along that hole's upper chain, and the top along its lower chain. Along a
// direction where the holes leave a gap, the side runs straight. The other
// holes move by whole periods to lie inside. The straight pieces lie inside
// the surface: they are noted as bridges, cut into pieces no longer than a
// step, each copy alike. Copies of pinned points keep their pins, chords
// and bridges. Counter-clockwise, or clockwise when not
// `counter_clockwise`; none when no corner and holes give a simple polygon
// of the period's area that holds the other holes.
[[nodiscard]] std::optional<SeamThroughHole> seam_through_hole(const std::vector<PlaneLoop>& holes,
                                                               PinnedPoints& pinned, double period_u, double period_v,
                                                               UvSteps steps, bool counter_clockwise);

// The same on a chart that wraps along u alone, between the rows v =
// `v_low` and v = `v_high` (a grid step short of a ball's poles), for
// holes that leave no gap along u: the sides up from X = (x, v_low) run
// through a hole as above (one less than two periods wide), the bottom and
// top straight along the rows.
[[nodiscard]] std::optional<SeamThroughHole> seam_through_hole_between_rows(const std::vector<PlaneLoop>& holes,
                                                                            PinnedPoints& pinned, double period_u,
                                                                            double v_low, double v_high, UvSteps steps,
                                                                            bool counter_clockwise);

}  // namespace vorel::tessellate
