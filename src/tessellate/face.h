#pragma once

#include <cstddef>
#include <expected>

#include "model/views/face.h"
#include "model/views/unwrapped_face_domain.h"
#include "tessellate/face_mesh.h"
#include "tessellate/plane_loop.h"
#include "tessellate/segment_counts.h"
#include "tessellate/tessellate_error.h"

namespace vorel::tessellate {

// The three counts of a tessellation: grid cells along u and v of a face
// domain, and segments per full turn of a curve's tangent.
struct TessellationSettings {
    std::size_t grid_u = 64;
    std::size_t grid_v = 32;
    std::size_t segments_per_turn = 64;
};

// The boundary polygon of one unwrapped loop in the face's chart: per piece
// its connecting points, then its edge's polyline points (all but the last)
// carried onto the pcurve by the nearest surface point, plus the piece's
// chart offset. The pieces' edges are sampled as `counts` says.
[[nodiscard]] PlaneLoop boundary_polygon(const model::views::Face& face,
                                         const model::views::UnwrappedFaceDomainLoop& loop, SegmentCounts& counts);

// The distance (mm) within which `weld_vertices` merges the points of a
// mesh whose largest coordinate is `largest` (mm): 1e-9, or tens of units
// in the last place of `largest` where that is more.
[[nodiscard]] double weld_distance_for(double largest);

// The mesh with vertices closer than `weld_distance_for` its largest
// coordinate merged into the first of them, or closer than a millionth of
// its extent where that is less (a face under a thousandth of a mm, whose
// mesh sets points that close), triangles that lose a corner to the
// merge dropped, and so are pairs of triangles on the same corners wound
// both ways about a vertex where one was lost (a fold at a chart row that
// collapses into a pole); vertices no triangle uses stay.
[[nodiscard]] FaceMesh weld_vertices(const FaceMesh& mesh);

// The triangle mesh of one face of a committed model, meshed in its
// support's parameter plane and welded. Errors: UnreadableBoundary,
// EmptyBoundary, NotSimplePolygon, UnboundedDomain.
[[nodiscard]] std::expected<FaceMesh, TessellateError> tessellate_face(const model::views::Face& face,
                                                                       const TessellationSettings& settings);
// As above, with the edges' segment counts shared with the caller.
[[nodiscard]] std::expected<FaceMesh, TessellateError> tessellate_face(const model::views::Face& face,
                                                                       const TessellationSettings& settings,
                                                                       SegmentCounts& counts);
// As above, over `domain`, the face's loops already laid into its chart
// (what `UnwrappedFaceDomain::of_face` gives for the face as it stands).
[[nodiscard]] std::expected<FaceMesh, TessellateError> tessellate_face(const model::views::Face& face,
                                                                       const model::views::UnwrappedFaceDomain& domain,
                                                                       const TessellationSettings& settings,
                                                                       SegmentCounts& counts);

}  // namespace vorel::tessellate
