#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "geometry/dim3/surface.h"
#include "tessellate/face_mesh.h"
#include "tessellate/plane_loop.h"
#include "tessellate/polygon_mesh.h"

namespace vorel::tessellate {

// The mesh of a loop that is a thin strip: from one end it runs out along
// one side and back along the other, the two sides close together all the
// way (a crescent between two arcs that cross at a small angle, whose
// polylines' chords may sag across each other). Its triangles lie in a row
// between the two sides' points, each with one side of the loop and one
// diagonal across the strip, the next point taken from the side that has
// come the shorter share of its length; no point is added, so the mesh
// keeps the edges' polylines. `corners` are the positions in `loop` of the
// model's vertices on it: the two farthest apart end the strip. Points
// pinned in `pinned` take their pinned model point; the triangles turn as
// the loop does, about the support's normal where `counter_clockwise` (the
// loop's turn in the chart), about its opposite else. None where the loop
// is no thin strip: it encloses more than a small share of the square on
// its ends' distance, or a diagonal reaches across more than the strip's
// sides beside it and a small share of that distance.
[[nodiscard]] std::optional<FaceMesh> thin_strip_mesh(const geometry::dim3::Surface& surface, const PlaneLoop& loop,
                                                      std::span<const std::size_t> corners, const PinnedPoints& pinned,
                                                      bool counter_clockwise);

// Whether a loop enclosing `area` (signed) in a chart box whose diagonal is
// `extent` long may be a thin strip: false where it encloses too much for
// any two of its points to end one.
[[nodiscard]] bool may_be_thin_strip(double area, double extent);

}  // namespace vorel::tessellate
