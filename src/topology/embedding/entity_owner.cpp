/*
 * Builds an owner's debug text from the variant alternative its key holds.
 */
#include "topology/embedding/entity_owner.h"

#include <array>
#include <string_view>

namespace vorel::topology::embedding {

std::string EntityOwner::debug() const {
    // Read by the variant's index, so the order must match EntityOwner::Variant.
    constexpr std::array<std::string_view, 4> kinds{"Vertex", "Edge", "Face", "Solid"};
    const std::string inner = std::visit([](const auto& k) { return k.debug(); }, key);
    return std::string(kinds[key.index()]) + "(" + inner + ")";
}

}  // namespace vorel::topology::embedding
