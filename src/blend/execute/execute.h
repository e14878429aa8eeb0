#pragma once

#include <expected>
#include <vector>

#include "blend/errors.h"
#include "blend/execute/directions.h"
#include "blend/surgery/surgery.h"
#include "topology/cell_key.h"

namespace vorel::model {
class Model;
}
namespace vorel::model::edit {
class ModelEdit;
}

namespace vorel::builders::blend::execute {

// What applying a surgery made and touched, for the checks that follow.
struct SurgeryOutcome {
    // The faces created, in the plan's order.
    std::vector<topology::FaceKey> new_faces;
    // Ascending: the faces of the cut sides and insertions, and every face
    // whose pcurve was re-trimmed.
    std::vector<topology::FaceKey> faces;
    // Ascending: the solids of the cut sides' and insertions' darts, read
    // before the first edit.
    std::vector<topology::SolidKey> solids;
};

// The oriented dart of every cut side and the flip of every face insertion,
// read from the unedited model. InconsistentSurgery when a cut side or an
// insertion's corner is not on its face's boundary.
[[nodiscard]] std::expected<Directions, errors::BlendError> read_directions(const model::Model& model,
                                                                            const surgery::Surgery& surgery);

// Applies `surgery` inside the edit's open transaction: cuts the blended
// edges away, inserts the joints at corners, builds, sews and orients the
// new faces, registers edges, faces and corner vertices, writes the planned
// pcurves and re-trims those of the surviving edges whose ends moved. It
// never commits; a failure after the first edit (the edge removals) leaves
// the model half edited for the caller's rollback.
[[nodiscard]] std::expected<SurgeryOutcome, errors::BlendError> execute(model::edit::ModelEdit& edit,
                                                                        const surgery::Surgery& surgery);

}  // namespace vorel::builders::blend::execute
