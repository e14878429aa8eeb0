#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <unordered_set>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "tessellate/face_mesh.h"
#include "tessellate/grid.h"
#include "tessellate/plane_loop.h"
#include "tessellate/tessellate_error.h"

namespace vorel::tessellate {

// One family of cut lines already applied to a polygon: coordinate `axis`
// (0 for u, 1 for v) equal to origin + k width.
struct SlabCut {
    std::size_t axis = 0;
    double origin = 0.0;
    double width = 1.0;
};

// Which directions a polygon has already been sliced along.
struct Sliced {
    bool u = false;
    bool v = false;
};

// A triangle of the parameter plane, counter-clockwise.
using PlaneTriangle = std::array<geometry::Point2, 3>;

// An undirected edge keyed by the exact bits of its end points, the end
// with the smaller bit pattern (u, then v) first.
struct PlaneEdgeKey {
    std::array<std::uint64_t, 4> bits;

    friend bool operator==(const PlaneEdgeKey&, const PlaneEdgeKey&) = default;
};

struct PlaneEdgeKeyHash {
    [[nodiscard]] std::size_t operator()(const PlaneEdgeKey& key) const;
};

using PlaneEdgeSet = std::unordered_set<PlaneEdgeKey, PlaneEdgeKeyHash>;

[[nodiscard]] PlaneEdgeKey edge_key(geometry::Point2 a, geometry::Point2 b);

// The triangles split at edge midpoints until no edge outside `boundary`
// spans more than a support step or strays from the surface by more than
// `tolerance` (mm) at its middle, in at most 22 passes. A shared edge is
// split for both of its triangles at the same midpoint, so no crack opens.
[[nodiscard]] std::vector<PlaneTriangle> refine_to_surface(std::vector<PlaneTriangle> triangles,
                                                           const PlaneEdgeSet& boundary,
                                                           const geometry::dim3::Surface& surface, double tolerance);

// The polygon with holes triangulated by ear clipping, refined against the
// surface (its own boundary edges never split) and lifted onto it with
// normals; turned over unless `keep_orientation`. `cuts` are the cut lines
// already applied, whose edges may be split. Errors: EmptyBoundary for an
// outer loop below 3 points or with |area| <= 1e-9, NotSimplePolygon when
// the loops do not merge or clip.
[[nodiscard]] std::expected<FaceMesh, TessellateError> clipped_polygon_mesh(const geometry::dim3::Surface& surface,
                                                                            const PlaneLoop& outer,
                                                                            const std::vector<PlaneLoop>& holes,
                                                                            double tolerance, bool keep_orientation,
                                                                            const std::vector<SlabCut>& cuts);

// As `clipped_polygon_mesh`, after cutting a polygon wider than one grid
// step into slabs one step wide, at most once along u and once along v (the
// direction of more steps first, v on a tie); the slabs' meshes are
// appended in order. A failed slab cut is NotSimplePolygon.
[[nodiscard]] std::expected<FaceMesh, TessellateError> slabbed_polygon_mesh(
    const geometry::dim3::Surface& surface, const PlaneLoop& outer, const std::vector<PlaneLoop>& holes,
    double tolerance, bool keep_orientation, GridCounts counts, Sliced sliced, const std::vector<SlabCut>& cuts);

}  // namespace vorel::tessellate
