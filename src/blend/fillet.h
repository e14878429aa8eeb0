#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "blend/errors.h"
#include "blend/kind.h"
#include "blend/target.h"
#include "topology/cell_key.h"

namespace vorel::model {
class Model;
}

// The fillet entry operation. It lives with the blend layer, which the
// builders below it cannot reach, under the builders' naming of operations.
namespace vorel::builders::fillet::operations {

// What a committed fillet or chamfer made.
struct TargetFillet {
    // The model's revision after the commit.
    std::uint64_t revision = 0;
    // The faces the blend created, in creation order.
    std::vector<topology::FaceKey> new_faces;
    // The solid edges the blend cut away.
    std::vector<topology::EdgeKey> cut_edges;

    friend bool operator==(const TargetFillet&, const TargetFillet&) = default;
};

// Rounds `target` with circular arcs of `radius` (mm) in one transaction of
// its own, which replaces any active one (without restoring it): on success
// it commits (the revision rises by one), on any refusal the model is left
// exactly as it was when the call began. Errors: those of the blend, and
// ModelEditFailed for a refused commit.
[[nodiscard]] std::expected<TargetFillet, blend::errors::BlendError> fillet(model::Model& model,
                                                                            const blend::target::BlendTarget& target,
                                                                            double radius);

// The body shared by fillet and chamfer: one blend of `kind` in a
// transaction of its own, committed or rolled back.
[[nodiscard]] std::expected<TargetFillet, blend::errors::BlendError> blend_in_transaction(
    model::Model& model, const blend::target::BlendTarget& target, blend::BlendKind kind, double amount);

}  // namespace vorel::builders::fillet::operations
