#pragma once

// What splitting an edge hands back to Python: the finished model, the
// split's outcome and the face whose boundary edge was split, if any.

#include <optional>
#include <vector>

#include "binding_common/result_handles.h"
#include "builders/edges/edge_split.h"
#include "topology/cell_key.h"

namespace vorel::binding_common {

struct EdgeSplitResult {
    SharedModel model;
    builders::edges::EdgeSplit split;
    std::optional<topology::FaceKey> face;

    // The kept edge, then the new edge when the split separated them; the
    // first key the model does not hold ends the call with its MissingResult.
    [[nodiscard]] WrapResult<std::vector<SharedEdge>> edges() const;
};

}  // namespace vorel::binding_common
