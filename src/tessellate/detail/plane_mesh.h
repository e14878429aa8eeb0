#pragma once

#include <expected>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "tessellate/face_mesh.h"
#include "tessellate/plane_loop.h"
#include "tessellate/polygon_mesh.h"
#include "tessellate/tessellate_error.h"

namespace vorel::tessellate::detail {

// A mesh wound counter-clockwise in its parameter plane, with the parameter
// point of each vertex in place of its normal where asked for (a caller
// that joins meshes lifts the normals of the vertices it keeps).
struct PlaneMesh {
    FaceMesh mesh;
    std::vector<geometry::Point2> params;
};

// The least |area| of a face's outer loop in its parameter plane, and the
// least as a share of the square of the loop's extent (the diagonal of its
// box): at or below both the face encloses nothing. A small face is no
// empty one: a cap that a tool's wall cuts off a disc 1e-7 below its rim
// is 5e-4 long and holds 3e-11 mm^2.
inline constexpr double least_face_area = 1e-9;
inline constexpr double least_face_area_share = 1e-9;

// Whether `loop` has at least three points and encloses more than
// `least_face_area` or more than `least_face_area_share` of the square of
// its extent.
[[nodiscard]] bool encloses_area(const PlaneLoop& loop);

// `clipped_polygon_mesh` before any turning over, with the vertices'
// parameter points and without normals when `with_params` is set;
// EmptyBoundary for an outer loop below 3 points or, when `whole_face`,
// one that does not enclose an area (a slab of a face may be a sliver far
// thinner than a whole face may be; it only needs some area).
[[nodiscard]] std::expected<PlaneMesh, TessellateError> clipped_plane_mesh(
    const geometry::dim3::Surface& surface, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
    double tolerance, const std::vector<SlabCut>& cuts, const PinnedPoints* pinned, bool with_params,
    bool whole_face = true);

// Hands the buffers of a mesh that its caller is done with to the thread's
// next `clipped_plane_mesh`, which fills them in place of new ones (a face
// cut into slabs meshes many small polygons one after another).
void give_back(PlaneMesh&& used);

// Whether the point lies on a line of one of the cuts, exactly.
[[nodiscard]] bool lies_on_cut(geometry::Point2 p, const std::vector<SlabCut>& cuts);

// Whether the segment lies on a line of one of the cuts, exactly.
[[nodiscard]] bool lies_on_cut(geometry::Point2 p, geometry::Point2 q, const std::vector<SlabCut>& cuts);

}  // namespace vorel::tessellate::detail
