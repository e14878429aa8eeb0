#pragma once

#include <optional>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"
#include "model/views/unwrapped_face_domain.h"
#include "tessellate/face_mesh.h"
#include "tessellate/grid.h"
#include "tessellate/plane_loop.h"

namespace vorel::tessellate {

// One period of a surface's chart (the domain's extent along a direction
// that does not wrap), placed so that every inner loop of a face lies
// strictly inside it once moved by its shift (whole periods).
struct HoleWindow {
    geometry::Point2 min;
    geometry::Point2 max;
    // Per loop of the domain, in its order.
    std::vector<geometry::Vector2> shifts;
    // The v of the row that collapses to a point (a pole) beyond the
    // window's lower and upper side, where the window stops a grid step
    // short of it and a fan closes the gap.
    std::optional<double> pole_below;
    std::optional<double> pole_above;
};

// The window around the inner loops of a face that no loop encloses: along
// a direction that wraps, its seam halfway across the widest gap between
// the loops' extents. None when the domain is unbounded, when the loops
// leave no gap along a direction that wraps, or when one reaches a bound of
// a direction that does not (a patch's border, or within a grid row of a
// pole).
[[nodiscard]] std::optional<HoleWindow> window_around_holes(const geometry::dim3::Surface& surface,
                                                            const model::views::UnwrappedFaceDomain& domain,
                                                            UvSteps steps, GridCounts counts);

// The window between the pole rows of a chart that wraps along u alone
// (a ball's), fitted along v as `window_around_holes` fits it, its u the
// support's domain: for the loops that leave no gap along u. None on other
// charts or where a loop reaches a bound.
[[nodiscard]] std::optional<HoleWindow> window_between_poles(const geometry::dim3::Surface& surface,
                                                             const model::views::UnwrappedFaceDomain& domain,
                                                             UvSteps steps, GridCounts counts);

// The window's boundary, counter-clockwise or (not `counter_clockwise`)
// clockwise, each side cut evenly into pieces no longer than the step along
// it: the two copies of a seam get the same points.
[[nodiscard]] PlaneLoop window_polygon(const HoleWindow& window, UvSteps steps, bool counter_clockwise);

// The window's sides that run along a row of the chart inside the surface
// (a seam), which may be split like inner edges: not those beside a pole.
[[nodiscard]] bool is_seam_side(const HoleWindow& window, geometry::Point2 a, geometry::Point2 b);

// Closes the open side of `mesh` (a face's mesh up to row `row`, a constant
// v short of the row v = `pole.y` that the surface collapses into a point)
// onto that point: a triangle from each open edge whose ends lie as far
// from the pole as the row's points do to the pole, wound against the
// edge. Every point the mesh holds on the row is taken, a slab line's
// crossing left there too.
void close_onto_pole(FaceMesh& mesh, const geometry::dim3::Surface& surface, double row, geometry::Point2 pole);

// `close_onto_pole` for each side of the window beside a pole.
void close_onto_poles(FaceMesh& mesh, const geometry::dim3::Surface& surface, const HoleWindow& window);

// Moves a side beside a pole that a loop (as meshed) reaches past to
// halfway between the loop and the pole: the loops' extents that placed
// the window are read from a coarser sampling.
void fit_pole_sides(HoleWindow& window, const std::vector<PlaneLoop>& loops);

// Whether every point of the loops lies inside the window, clear of its
// sides by a billionth of its size.
[[nodiscard]] bool lies_inside(const HoleWindow& window, const std::vector<PlaneLoop>& loops);

}  // namespace vorel::tessellate
