#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "geometry/point2.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Where an imprint ends on the boundary of the face it is imprinted on: at a
// corner, which has its vertex, or inside a boundary edge, which is split
// there so that a chord can start at the new vertex.
namespace vorel::builders::faces {

// The boundary vertex at the parameter-plane point `uv` of `face`: the
// vertex of the corner within 1e-9 of it (up to whole periods; a corner of
// an edge without vertex has none, and that edge is split instead), else the
// vertex made by splitting the first boundary edge whose pcurve holds it
// within 1e-9, an edge with two vertices only where `uv` lies more than 1e-9
// (in normalised pcurve parameter) from both its ends. When the split finds
// the point within 1e-9 of an edge end (edge split refusal 25), the corner
// then within 1e-9 (of the bounding loops, else of the holes), if any,
// gives the vertex. None when `uv` lies on no corner and no edge. Errors:
// those of `face_boundary_edges`, MissingFace, MissingPcurve (face, dart of
// an edge use without pcurve), UnkeyedBoundaryEdge, EdgeSplitFailed (any
// other refusal).
[[nodiscard]] std::expected<std::optional<topology::VertexKey>, FaceImprintSplitError> imprint_end_vertex(
    model::edit::ModelEdit& edit, topology::FaceKey face, geometry::Point2 uv);
// The same, with `corners` holding what `face_boundary_edges` reads of the
// face as the model stands, or nothing: read into it where it holds nothing,
// and emptied when the call splits an edge. The ends of several imprints
// then read the face's boundary once while none of them splits an edge.
[[nodiscard]] std::expected<std::optional<topology::VertexKey>, FaceImprintSplitError> imprint_end_vertex(
    model::edit::ModelEdit& edit, topology::FaceKey face, geometry::Point2 uv,
    std::optional<std::vector<BoundaryCorner>>& corners);

}  // namespace vorel::builders::faces
