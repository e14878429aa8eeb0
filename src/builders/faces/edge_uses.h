#pragma once

#include <expected>
#include <vector>

#include "builders/edges/edge_split.h"
#include "builders/faces/support.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "topology/cell_key.h"

namespace vorel::builders::faces {

// The point (mm) of the edge's curve at `fraction` of the parameter range
// read from the edge record's dart. Error: MissingEdge for a key that is not
// live.
[[nodiscard]] std::expected<geometry::Point3, edges::EdgeSplitError> edge_point_at(const model::Model& model,
                                                                                   topology::EdgeKey edge,
                                                                                   double fraction);

// The fraction of the edge's parameter range, from its record's dart, at
// which `point` (mm, on the edge's curve) lies; a conic's angle is first
// moved by whole turns into the range.
[[nodiscard]] double edge_fraction_of(const model::Model& model, topology::EdgeKey edge, const geometry::Point3& point);

// Every use of the edge by a face: (face, the face's dart on the edge) for
// each edge use of each incident face, in ascending (face, dart) order, each
// once; a seam appears twice for its face. Error: MissingEdge for a key that
// is not live. An incident face that is not live is an internal failure.
[[nodiscard]] std::expected<std::vector<FaceOccurrence>, edges::EdgeSplitError> edge_face_occurrences(
    const model::Model& model, topology::EdgeKey edge);

}  // namespace vorel::builders::faces
