#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "tessellate/face_mesh.h"

namespace vorel::tessellate {

// The surface points where a row of the support's chart collapses: the
// poles of a sphere, the apex of a cone, the points of a surface of
// revolution on its axis. Empty for the other kinds.
[[nodiscard]] std::vector<geometry::Point3> pole_points(const geometry::dim3::Surface& surface);

// Takes out the closed pockets that a face's welded mesh folds into at a
// pole, and returns how many triangles went. Where the face's boundary
// passes close to a pole, the chart's triangles between a boundary point
// and the pole row (whose points weld into the pole) close up into a
// pocket that hangs off the edge from that point to the pole, which the
// pocket and the face each use once each way. A pocket meets the rest of
// the mesh only along edges used more than once each way and encloses
// nothing of the face, so without it every edge keeps the balance of its
// uses. Only pockets at a vertex within the weld distance of one of
// `poles` are looked for; a mesh that is one closed surface stays.
std::size_t drop_pole_pockets(FaceMesh& mesh, std::span<const geometry::Point3> poles);

}  // namespace vorel::tessellate
