/*
 * Reaches the `EdgeCore` inside an edge view of whichever kind; the reference returned lives only
 * as long as that view.
 */
#include "model/views/edge.h"

namespace vorel::model::views {

const EdgeCore& Edge::core() const {
    return std::visit(
        [](const auto& kind) -> const EdgeCore& {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(kind)>, BoundedEdge>) {
                return kind.core();
            } else {
                return kind.core;
            }
        },
        value);
}

}  // namespace vorel::model::views
