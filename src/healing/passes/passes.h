#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "healing/errors.h"
#include "healing/options.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::healing::passes {

// The edges and vertices the passes visit.
struct ScopedCells {
    std::vector<topology::EdgeKey> edges;
    std::vector<topology::VertexKey> vertices;
};

// The cells the passes visit: every live cell in slot order, the cells of
// the scope's solid in the order its shells, their faces and the faces'
// loops meet them (outer shell first, each once), or a copy of the scope's
// lists. One walk of the solid gives both kinds. Error:
// UnregisteredScopeSolid.
[[nodiscard]] std::expected<ScopedCells, HealingError> scoped_cells(const model::Model& model,
                                                                    const HealingOptions& options);

// The edges of `scoped_cells`.
[[nodiscard]] std::expected<std::vector<topology::EdgeKey>, HealingError> scoped_edges(const model::Model& model,
                                                                                       const HealingOptions& options);

// One dart of an edge's orbit with the face its 2-cell is registered to.
struct EdgeDartFace {
    topology::Dart dart;
    std::optional<topology::FaceKey> face;
};

// The darts of the edge of `dart` in breadth-first order, each with its
// registered face: one walk that the questions below can share.
[[nodiscard]] std::vector<EdgeDartFace> edge_dart_faces(const model::Model& model, topology::Dart dart);

// The distinct faces around the edge of `dart`, in the order the edge's
// orbit meets them, each mapped to the face an earlier merge of the open
// edit absorbed it into; 2-cells without a face are passed over.
[[nodiscard]] std::vector<topology::FaceKey> incident_faces(const model::Model& model, topology::Dart dart);
[[nodiscard]] std::vector<topology::FaceKey> incident_faces(const model::Model& model,
                                                            std::span<const EdgeDartFace> orbit);

// The first dart of the edge of `dart` (breadth-first) whose 2-cell is
// registered to exactly `face`, or none.
[[nodiscard]] std::optional<topology::Dart> edge_dart_in_face(const model::Model& model, topology::Dart dart,
                                                              topology::FaceKey face);
[[nodiscard]] std::optional<topology::Dart> edge_dart_in_face(std::span<const EdgeDartFace> orbit,
                                                              topology::FaceKey face);

// The edge uses of each loop of `face`, loop by loop from the loops' seeds
// in boundary order: every second dart of the loop's wire walk, one per
// edge, as (dart, edge key). Walking from the seeds reads a face the same
// way while the face an earlier merge absorbed is still registered. Uses on
// no registered edge are listed with no key.
struct EdgeUse {
    topology::Dart dart;
    std::optional<topology::EdgeKey> edge;
};
[[nodiscard]] std::vector<EdgeUse> face_edge_uses(const model::Model& model, topology::FaceKey face);

}  // namespace vorel::healing::passes
