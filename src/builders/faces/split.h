#pragma once

#include <expected>

#include "builders/edges/edge_split.h"
#include "builders/faces/face_edge_split_error.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

namespace vorel::builders::faces {

// Cuts the boundary edge `edge` of `face` at `fraction` of its parameter
// range, inside the caller's transaction, keeping every face on the edge
// consistent: each face's pcurve of the edge is cut at the image of the
// split point and stored on the two new edge uses, or, for an edge without a
// vertex, restarted there with its span kept. Every check comes before the
// first change. Errors: MissingFace (the face, or an incident face),
// BoundaryEdgeSplitFailed holding MissingEdge or the edge split's refusal
// (TooCloseToBoundary, 25, at an end), EdgeNotOnFace, MissingPcurve,
// PointOffPcurve (a pcurve more than 1e-9 off the split point, beyond the
// rounding of the point's parameters: a few units in their last place, and
// its foot of them farther than `off_pcurve` (mm) from the point: the
// tolerance to which the pcurves of the edge were fitted).
[[nodiscard]] std::expected<edges::EdgeSplit, FaceEdgeSplitError> split_face_edge_edit(model::edit::ModelEdit& edit,
                                                                                       topology::FaceKey face,
                                                                                       topology::EdgeKey edge,
                                                                                       double fraction,
                                                                                       double off_pcurve = 0.0);

}  // namespace vorel::builders::faces
