#include "binding_common/face_boolean_result.h"

namespace vorel::binding_common {

WrapResult<std::vector<SharedFace>> FaceBooleanResult::face_handles() const {
    std::vector<SharedFace> handles;
    handles.reserve(faces.size());
    for (const topology::FaceKey key : faces) {
        auto handle = face_handle(model, key);
        if (!handle) return std::unexpected(handle.error());
        handles.push_back(std::move(*handle));
    }
    return handles;
}

}  // namespace vorel::binding_common
