#pragma once

#include <expected>
#include <vector>

#include "blend/errors.h"
#include "blend/kind.h"
#include "blend/target.h"
#include "topology/cell_key.h"

namespace vorel::model::edit {
class ModelEdit;
}

// One fillet or chamfer inside an open transaction: everything is planned
// against the unedited model into one surgery, which one step applies.
namespace vorel::builders::blend::operations {

// What a blend made and removed.
struct BlendOutcome {
    // The faces created, in creation order.
    std::vector<topology::FaceKey> new_faces;
    // The old solid edges cut away, in the order of the surgery's cuts. An
    // edge at a blended 2D corner keeps its key and is never listed.
    std::vector<topology::EdgeKey> cut_edges;

    friend bool operator==(const BlendOutcome&, const BlendOutcome&) = default;
};

// Blends `target` in the edit's open transaction: kind Round makes fillets
// of radius `amount` (mm), Bevel chamfers of distance `amount`. The amount is
// checked before anything else (InvalidRadius or InvalidDistance unless
// positive and finite, RadiusTooSmall or DistanceTooSmall at or below 1e-9
// mm), then the target is resolved, the 2D corners planned and checked for
// trims that overlap along an edge, the surgery applied and the touched
// faces checked. Solid edges and solid vertices are refused until the solid
// path exists: UnsupportedEdge naming the first edge, or UnsupportedVertex
// naming the first corner-cut vertex. A refusal before the surgery leaves
// the model as it was; a failure after it leaves the rollback to the
// caller. It never commits.
[[nodiscard]] std::expected<BlendOutcome, errors::BlendError> blend_edit(model::edit::ModelEdit& edit,
                                                                         const target::BlendTarget& target,
                                                                         BlendKind kind, double amount);

}  // namespace vorel::builders::blend::operations
