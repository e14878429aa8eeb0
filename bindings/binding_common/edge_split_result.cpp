/*
 * Gathers one key or two before making handles, so the order of the result is fixed here and
 * failure is left to handles_on.
 */
#include "binding_common/edge_split_result.h"

namespace vorel::binding_common {

WrapResult<std::vector<SharedEdge>> EdgeSplitResult::edges() const {
    std::vector<topology::EdgeKey> keys{split.edge()};
    if (const auto* separated = split.get_if<builders::edges::EdgeSplit::Separated>()) {
        keys.push_back(separated->new_edge);
    }
    return handles_on(model, std::span<const topology::EdgeKey>(keys), &edge_handle);
}

}  // namespace vorel::binding_common
