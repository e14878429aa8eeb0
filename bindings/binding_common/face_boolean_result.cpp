/*
 * Makes handles from the result's face keys by passing `face_handle` to handles_on.
 */
#include "binding_common/face_boolean_result.h"

namespace vorel::binding_common {

WrapResult<std::vector<SharedFace>> FaceBooleanResult::face_handles() const {
    return handles_on(model, std::span<const topology::FaceKey>(faces), &face_handle);
}

}  // namespace vorel::binding_common
