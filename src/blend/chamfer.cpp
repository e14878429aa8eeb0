#include "blend/chamfer.h"

#include <utility>

namespace vorel::builders::chamfer::operations {

std::expected<TargetFillet, blend::errors::BlendError> chamfer(model::Model& model, blend::target::BlendTarget target,
                                                               double distance) {
    return fillet::operations::blend_in_transaction(model, std::move(target), blend::BlendKind::Bevel, distance);
}

}  // namespace vorel::builders::chamfer::operations
