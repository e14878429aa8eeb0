#pragma once

#include <expected>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "tessellate/detail/point_bits.h"
#include "tessellate/face_mesh.h"
#include "tessellate/plane_loop.h"
#include "tessellate/polygon_mesh.h"
#include "tessellate/tessellate_error.h"

namespace vorel::tessellate::detail {

// A mesh wound counter-clockwise in its parameter plane, with the parameter
// point of each vertex where asked for.
struct PlaneMesh {
    FaceMesh mesh;
    std::vector<geometry::Point2> params;
};

// A support's point and normal at one parameter point, each evaluated on
// first need.
struct Evaluation {
    geometry::Point3 point;
    geometry::Vector3 normal;
    bool has_point = false;
    bool has_normal = false;
};

// The evaluations of one support by the exact bits of their parameter
// points, for the slabs of one polygon: neighbouring slabs share the
// vertices on the lines between them (a grid point is a corner of four),
// and refine the edges along those lines alike. Evaluation is pure, so a
// kept one is the one the next slab would compute.
using Evaluations = FlatPointTable<Evaluation>;

// The least |area| of a face's outer loop in its parameter plane: at or
// below it the face encloses nothing.
inline constexpr double least_face_area = 1e-9;

// `clipped_polygon_mesh` before any turning over, with the vertices'
// parameter points when `with_params` is set; EmptyBoundary for an outer
// loop below 3 points or with |area| at or below `least_area` (a slab of a
// face may be a sliver far thinner than a whole face may be). Points and
// normals are taken from and added to `evaluations` where given.
[[nodiscard]] std::expected<PlaneMesh, TessellateError> clipped_plane_mesh(
    const geometry::dim3::Surface& surface, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
    double tolerance, const std::vector<SlabCut>& cuts, const PinnedPoints* pinned, bool with_params,
    double least_area = least_face_area, Evaluations* evaluations = nullptr);

// Whether the point lies on a line of one of the cuts, exactly.
[[nodiscard]] bool lies_on_cut(geometry::Point2 p, const std::vector<SlabCut>& cuts);

// Whether the segment lies on a line of one of the cuts, exactly.
[[nodiscard]] bool lies_on_cut(geometry::Point2 p, geometry::Point2 q, const std::vector<SlabCut>& cuts);

}  // namespace vorel::tessellate::detail
