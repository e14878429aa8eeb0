#pragma once

#include "geometry/dim3/intersections/surface_surface_intersections.h"
#include "model/model.h"
#include "topology/cell_key.h"

// Marched sections of two faces that retrace a boundary edge of one of
// them lying on the other's surface.
namespace vorel::builders::boolean {

// `answer` of the faces `first` and `second` without the branches that run
// along a boundary edge of either face lying on the other face's surface
// over the stretch they run along, where the two surfaces cross there.
// Such an edge is the exact section along it, and the edge-face contacts
// record it on the other face; the marched branch only follows it to the
// fitting's error, which can leave pieces of it a few hundredths of a
// micrometre inside the face (a wall lofted through discs ending on a
// block's face through its end circle). An edge that only touches the
// other surface, bending off it, lies on it within the tolerance over a
// short stretch, which the march follows in pieces a tenth of a
// micrometre long (the end circle of a cone lofted through discs, touched
// by the plane of a block's side at one point). Distances in mm: an edge
// lies on a surface within `linear_tolerance`.
[[nodiscard]] geometry::dim3::intersections::SurfaceSurfaceIntersections without_edge_branches(
    geometry::dim3::intersections::SurfaceSurfaceIntersections answer, const model::Model& model,
    topology::FaceKey first, topology::FaceKey second, double linear_tolerance);

}  // namespace vorel::builders::boolean
