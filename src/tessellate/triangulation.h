#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "tessellate/plane_loop.h"

namespace vorel::tessellate {

// Three positions of a loop, counter-clockwise.
using TriangleIndices = std::array<std::size_t, 3>;

class PinnedPoints;

// The loop without repeated points and without points that add nothing:
// a point goes when it continues straight on between its neighbours in the
// plane and its surface point lies on the 3D chord between theirs (within
// 1e-9), repeated until nothing more goes. A point in the middle of a
// straight (u, v) segment that bulges off the chord stays, and so does a
// point found in `pinned`: a vertex of the edges' polylines, which the face on
// the other side of its edge meshes (where two straight edges meet in line,
// the neighbour's mesh has their common vertex, and the face must too).
[[nodiscard]] PlaneLoop clean_loop(const geometry::dim3::Surface& surface, const PlaneLoop& loop,
                                   const PinnedPoints* pinned = nullptr);

// Whether the segments touch or cross anywhere but at a shared end point:
// true for a T-junction and for collinear overlap (tolerance 1e-9).
[[nodiscard]] bool segments_intersect_strict(geometry::Point2 p1, geometry::Point2 q1, geometry::Point2 p2,
                                             geometry::Point2 q2);
// `segments_intersect_strict` with the tolerance a length of 1e-9 off a
// segment shorter than a unit: sides a tenth long that pass 1e-8 apart (the
// sides of a band's neck a few tolerances wide) lie apart.
[[nodiscard]] bool segments_intersect_within_length(geometry::Point2 p1, geometry::Point2 q1, geometry::Point2 p2,
                                                    geometry::Point2 q2);

// The hole joined into `merged` by a bridge from the hole's rightmost point
// to the nearest point of `merged` that it reaches without crossing any
// loop, the bridge run once each way; none when no point qualifies.
[[nodiscard]] std::optional<PlaneLoop> bridge_hole(const PlaneLoop& merged, const PlaneLoop& hole,
                                                   const std::vector<PlaneLoop>& remaining);

// The outer loop and the holes cleaned (keeping the points found in
// `pinned`) and joined by bridges into one counter-clockwise simple loop, the
// holes rightmost first; none when the outer loop cleans below 3 points or
// a hole cannot be bridged.
[[nodiscard]] std::optional<PlaneLoop> build_simple_polygon(const geometry::dim3::Surface& surface,
                                                            const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
                                                            const PinnedPoints* pinned = nullptr);

// The n - 2 triangles of a counter-clockwise loop of n >= 3 points by ear
// clipping, each ear the first in loop order, a needle (a tip within 1e-6
// of its neighbours' distance off their chord) only when no other ear is
// left; when no ear is left, a corner within 1e-9 of the line through its
// neighbours is cut, else one whose triangle with them is below 1e-9 in
// twice its area. A point blocks an ear within 1e-9 of an area off its
// sides; a loop that no ear clips so, or that clips only by cutting a
// corner on its neighbours' line, is clipped again with the points taken
// within 1e-9 of a length off sides shorter than a unit (a neck a few 1e-9
// wide between chords a tenth long), which is kept where it needs no such
// cut. A loop that passes one point twice and falls there into two
// counter-clockwise loops (it touches itself from outside) is clipped as
// those two. None when neither is found.
[[nodiscard]] std::optional<std::vector<TriangleIndices>> ear_clip(const PlaneLoop& loop);
// `ear_clip` into `triangles` (cleared first, empty on failure), reusing
// their memory; false when it fails.
[[nodiscard]] bool ear_clip_into(const PlaneLoop& loop, std::vector<TriangleIndices>& triangles);

}  // namespace vorel::tessellate
