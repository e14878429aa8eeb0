#pragma once

#include <expected>

#include "blend/errors.h"
#include "blend/fillet.h"
#include "blend/target.h"

namespace vorel::model {
class Model;
}

// The chamfer entry operation, beside the fillet's.
namespace vorel::builders::chamfer::operations {

using fillet::operations::TargetFillet;

// Bevels `target` with flat cuts at `distance` (mm) along its edges, in one
// transaction of its own exactly as `fillet` rounds it.
[[nodiscard]] std::expected<TargetFillet, blend::errors::BlendError> chamfer(model::Model& model,
                                                                             const blend::target::BlendTarget& target,
                                                                             double distance);

}  // namespace vorel::builders::chamfer::operations
