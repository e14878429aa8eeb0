/*
 * Cuts chamfers by running the fillet's transaction routine with the bevel kind, so both
 * operations share one path, result type and error type.
 */
#include "blend/chamfer.h"

namespace vorel::builders::chamfer::operations {

std::expected<TargetFillet, blend::errors::BlendError> chamfer(model::Model& model,
                                                               const blend::target::BlendTarget& target,
                                                               double distance) {
    return fillet::operations::blend_in_transaction(model, target, blend::BlendKind::Bevel, distance);
}

}  // namespace vorel::builders::chamfer::operations
