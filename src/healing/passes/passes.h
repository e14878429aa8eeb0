#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "healing/errors.h"
#include "healing/options.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::healing::passes {

// The edges one pass visits: every live edge in slot order, the edges of the
// scope's solid (outer shell first, each once), or a copy of the scope's
// list. Error: UnregisteredScopeSolid.
[[nodiscard]] std::expected<std::vector<topology::EdgeKey>, HealingError> scoped_edges(const model::Model& model,
                                                                                       const HealingOptions& options);

// The distinct faces around the edge of `dart`, in the order the edge's
// orbit meets them, each mapped to the face an earlier merge of the open
// edit absorbed it into; 2-cells without a face are passed over.
[[nodiscard]] std::vector<topology::FaceKey> incident_faces(const model::Model& model, topology::Dart dart);

// The first dart of the edge of `dart` (breadth-first) whose 2-cell is
// registered to exactly `face`, or none.
[[nodiscard]] std::optional<topology::Dart> edge_dart_in_face(const model::Model& model, topology::Dart dart,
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
