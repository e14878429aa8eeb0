#pragma once

#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "builders/builder_errors.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/gmap.h"

// Free edges inside an open transaction. Neither builder checks that the
// points lie on the curve: the vertices bound the edge and its parameter
// range is found from them. Every check comes before the first dart.
namespace vorel::builders::edges {

// The free edge on `curve` from `start` to `end`: darts d0 (at start) and
// d1 linked along alpha_0, a fresh vertex at each, the fresh edge at d0.
// Errors: CoincidentPoints when the points lie within squared distance
// 1e-18, with nothing made; ModelEditFailed for a refused link.
[[nodiscard]] std::expected<topology::EdgeKey, EdgeCreationError> add_edge_edit(model::edit::ModelEdit& edit,
                                                                                const geometry::Point3& start,
                                                                                const geometry::Point3& end,
                                                                                geometry::dim3::Curve curve);

// The full circle of `radius` (mm) about the frame's origin in its x-y
// plane, turning from x towards y, as an edge without vertex: darts d0 and
// d1 linked along alpha_0 and alpha_1, the fresh edge at d0, which owns the
// one 0-cell. Errors: InvalidRadius unless the radius is positive and
// finite, with nothing made; ModelEditFailed for a refused link.
[[nodiscard]] std::expected<topology::EdgeKey, EdgeCreationError> add_circle_edit(model::edit::ModelEdit& edit,
                                                                                  const geometry::dim3::Frame& frame,
                                                                                  double radius);

// The pairs of `darts` that alpha_dim links, each once, smaller dart first,
// in the input order of their smaller dart; free darts never pair. A dart
// outside the map is an internal failure.
[[nodiscard]] std::vector<std::pair<topology::Dart, topology::Dart>> alpha_pairs(const topology::GMap& map,
                                                                                 std::span<const topology::Dart> darts,
                                                                                 std::size_t dim);

}  // namespace vorel::builders::edges
