/*
 * Finds an error's number by visiting whichever alternative it holds.
 */
#include "builders/faces/face_edge_split_error.h"

namespace vorel::builders::faces {

std::uint8_t FaceEdgeSplitError::code() const {
    return std::visit(
        [](const auto& alternative) -> std::uint8_t {
            using Alternative = std::remove_cvref_t<decltype(alternative)>;
            // This alternative has no static code to read, so its number comes from the error it
            // wraps.
            if constexpr (std::is_same_v<Alternative, BoundaryEdgeSplitFailed>) {
                return alternative.error.code();
            } else {
                return Alternative::code;
            }
        },
        value);
}

}  // namespace vorel::builders::faces
