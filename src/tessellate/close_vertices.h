#pragma once

#include <cstddef>
#include <span>

#include "geometry/point3.h"
#include "tessellate/keyed.h"

namespace vorel::tessellate {

// Gives every position of the record that is the point of a vertex lying
// within the weld distance of an earlier one in `vertices` (two vertices a
// rounding apart, as where a section touches a closed edge beside that
// edge's own vertex) the earliest such vertex's point, and returns how many
// positions moved. A face's weld makes the two one point, whichever it met
// first, while a face beside only one of them keeps that one: without the
// move the faces meet a rounding apart and the mesh is open there. Every
// position that is one of `samples` (points of edges' polylines) within the
// weld distance of a vertex takes that vertex's point too.
std::size_t join_close_vertices(Tessellation& record, std::span<const geometry::Point3> vertices,
                                std::span<const geometry::Point3> samples = {});

}  // namespace vorel::tessellate
