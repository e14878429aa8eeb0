#include "binding_common/edge_split_result.h"

namespace vorel::binding_common {

WrapResult<std::vector<SharedEdge>> EdgeSplitResult::edges() const {
    std::vector<topology::EdgeKey> keys{split.edge()};
    if (const auto* separated = split.get_if<builders::edges::EdgeSplit::Separated>()) {
        keys.push_back(separated->new_edge);
    }
    std::vector<SharedEdge> handles;
    for (const topology::EdgeKey key : keys) {
        auto handle = edge_handle(model, key);
        if (!handle) return std::unexpected(handle.error());
        handles.push_back(std::move(*handle));
    }
    return handles;
}

}  // namespace vorel::binding_common
