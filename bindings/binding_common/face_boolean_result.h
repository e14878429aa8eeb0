#pragma once

// What a face Boolean hands back to Python: the result faces' keys on the
// one shared model that holds them.

#include <vector>

#include "binding_common/result_handles.h"
#include "topology/cell_key.h"

namespace vorel::binding_common {

struct FaceBooleanResult {
    // In the driver's order.
    std::vector<topology::FaceKey> faces;
    SharedModel model;

    // One handle per key, in order, each on the result's shared model; the
    // first key the model does not hold ends the call with its MissingResult.
    [[nodiscard]] WrapResult<std::vector<SharedFace>> face_handles() const;
};

}  // namespace vorel::binding_common
