#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/dim3/surface.h"
#include "tessellate/grid.h"
#include "tessellate/plane_loop.h"
#include "tessellate/polygon_mesh.h"

namespace vorel::tessellate {

// Every hole moved by whole periods along `axis` to lie inside `outer`;
// none when one cannot be, or when `outer` and the moved holes meet.
[[nodiscard]] std::optional<std::vector<PlaneLoop>> holes_inside(const PlaneLoop& outer,
                                                                 const std::vector<PlaneLoop>& holes,
                                                                 PinnedPoints& pinned, std::size_t axis, double period);

// Moves the seam of a loop that caps a pole to where nothing crosses it. A
// loop around a pole of a chart that wraps along `axis` (with `period`) is
// laid out from one of its points A to its copy a period over, and closed by
// a bridge up the seam from that copy to the pole row, along the row by a
// period and down to A. Where the loop swings back across that seam, or a
// hole lies across it, the polygon crosses itself. The bridge is then
// started at another loop point whose way to the pole row crosses nothing:
// the points from A to it move a period over to follow the copy, and holes
// move by whole periods to lie inside the new loop. Every moved point keeps
// its pinned surface point and its chords. True when the loops changed;
// loops that would still cross are left as they were.
bool recut_capping_seam(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                        double period);

// Joins to a loop that caps a pole (laid out as `recut_capping_seam` says)
// a hole that passes through that pole, so that the face's region beside
// the pole is one loop: the hole's stretch along the pole row is spliced
// into the capping bridge's row, which then runs from the bridge to the
// hole, round the hole and on along the row, those stretches collapsing
// into the pole. The bridge moves, as there, to a chain point whose way to
// the pole row crosses nothing and leaves the hole's stretch between its
// ends. Other holes move by whole periods to lie inside. True when the
// loops changed; loops that would cross are left as they were.
bool join_pole_hole(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                    double period);

// Moves the bridge of a band to where nothing crosses it. A face between two
// rims that wrap the chart along `axis` is laid out as one loop: the first
// rim over a period, a bridge to the second, that rim back over a period
// and a bridge down; rims that also wind round the other way on a chart
// that wraps both ways end a period across as well, and their points move
// by that whole shift. Where a rim's loop swings across a bridge, or a hole
// lies across one (or an image of a hole whole periods away does, the hole
// too wide to have been moved within the band's span), the polygon crosses
// itself or takes the hole's region outside the band. The bridges are then
// drawn from another point of the first rim to the nearest image of a second
// rim point, where neither bridge meets a side: the rims start at those points,
// their moved points keeping their pinned surface points and chords, and
// holes move by whole periods to lie inside. True when the loops changed;
// loops that would still cross are left as they were.
bool recut_band_seam(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                     double period);

// Moves the bridges of a band whose chart overlaps its own image a period
// over (bridges slanted far along the axis, the rims running past their
// images) to the least slanted seam where nothing crosses them and the
// chart no longer overlaps its image, as `recut_band_seam` draws them. The
// chart then meshes whole, every boundary point kept, rather than cut into
// periods along lines that would add points to the rims. True when the
// loops changed; loops that no such seam clears are left as they were.
bool unwrap_band_seam(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                      double period);

// Lays the bridges of a band as images of each other a period apart. The
// rims' ends at the bridges are their first and last edges' pcurve ends,
// which meet at one vertex only to within their fits (2e-10 apart in the
// chart where a section's piece meets an older edge), so a rim need not
// close over exactly a period; the slab lines, laid a period apart, then cut
// the two bridges at points that lie apart on the surface by that gap times
// the bridges' slant (1.5e-9 mm on a bridge slanted 30 to 1 along a pipe's
// bore), farther than the weld joins, and the mesh opens along the seam.
// The first rim's last point and the second rim's first move onto the
// images of the first rim's first point and the second rim's last, each
// pinned to the surface point it had. Bridges straight across the axis,
// which only the lines along it cut, stay. True when a point moved.
bool align_band_bridges(PlaneLoop& outer, PinnedPoints& pinned, std::size_t axis, double period);

// Lays the two sides of a capping bridge (as `find_capping` reads it) a
// whole period apart. The chain's ends A and E are its first and last
// edges' pcurve ends, which meet at one vertex only to within their fits
// (2.4e-10 apart in the chart where a drilled hole's pcurves close on a
// ball), so E need not lie a period from A; the slab lines then cut the
// bridge's two sides, laid up from A and from E, at points that lie apart
// on the surface by that gap times the radius (1.6e-9 mm on a ball of
// radius 7), farther than the weld joins, and the mesh opens along the
// seam. E and the bridge's end above it move onto the images of A and of
// the end above A, E pinned to the surface point it had. A bridge whose
// row end is a point of a curve (a hole through the pole) stays. True
// when a point moved.
bool align_capping_bridge(PlaneLoop& outer, PinnedPoints& pinned, std::size_t axis, double period);

// Where a loop around a pole closes through it: the chain's last point E
// (a copy of its first a period over along `axis`), the two ends of the
// pole row's bridge, and the chain's first point A, one after the other.
struct Capping {
    std::size_t last = 0;  // index of E; A is three on
    double shift = 0.0;    // E minus A along the axis, +-period
    double pole = 0.0;     // the pole row's coordinate across the axis
};

// The loop's capping bridge, as the layout of a loop around a pole draws
// it; none where the loop has none.
[[nodiscard]] std::optional<Capping> find_capping(const PlaneLoop& loop, const PinnedPoints& pinned, std::size_t axis,
                                                  double period);

// Where the chart of a loop around a pole stops short of the pole: its
// pole row moved to `row`, between the pole (at v = `pole`) and the loop.
struct PoleSide {
    double row = 0.0;
    double pole = 0.0;
};

// Moves the pole row of a loop that caps a pole of a chart wrapping along
// u (with `period`) off the pole: a row step towards the loop (a grid
// row, or the finer step of the loop's own reach from the pole, which its
// mesh keeps to), or halfway to the loop's nearest approach (holes
// included) where that is nearer.
// Along the row every point maps to the pole, so the slab join's fans
// there would weld into triangles laid twice or meeting the pole more than
// once around; on the moved row its points are the surface's own, pinned
// as a curved edge's polyline one step apart, and a fan onto the pole
// (`fan_onto_pole`) closes the gap. None, the loop unchanged, where the
// loop caps no pole or passes through it.
std::optional<PoleSide> lift_pole_row(const geometry::dim3::Surface& surface, PlaneLoop& outer,
                                      const std::vector<PlaneLoop>& holes, PinnedPoints& pinned, double period,
                                      GridCounts counts);

}  // namespace vorel::tessellate
