/*
 * Maps each alternative of a topology loop definition to the matching loop kind, keeping the axis
 * and side where there are any and dropping the rest.
 */
#include "model/views/loop_kind.h"

namespace vorel::model::views {

LoopKind LoopKind::of(const topology::LoopDefinition& definition) {
    return std::visit(
        [](const auto& loop) -> LoopKind {
            using Definition = std::remove_cvref_t<decltype(loop)>;
            if constexpr (std::is_same_v<Definition, topology::OuterLoop>) {
                return {{}, Outer{}};
            } else if constexpr (std::is_same_v<Definition, topology::InnerLoop>) {
                return {{}, Inner{}};
            } else if constexpr (std::is_same_v<Definition, topology::WrappingLoop>) {
                return {{}, Wrapping{loop.axis}};
            } else {
                // Takes whatever alternative is left, so one added to the definition compiles here
                // only if it has a fitting axis and side.
                return {{}, Capping{loop.axis, loop.side}};
            }
        },
        definition.value);
}

}  // namespace vorel::model::views
