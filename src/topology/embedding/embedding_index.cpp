#include "topology/embedding/embedding_index.h"

#include "topology/gmap.h"

namespace vorel::topology::embedding {

std::expected<EmbeddingIndex, EmbeddingError> EmbeddingIndex::build_with_anchors(
    const GMap& map, const Embedding& embedding, std::span<const EmbeddedCell> anchors) {
    EmbeddingIndex index;
    // Anchors alone cover nearly every dart in each dimension, so the tables
    // are sized once instead of growing by rehashing.
    for (auto& owners : index.owners_) owners.reserve(map.dart_count());
    // One mask for all the walks, so each costs its cell's size only.
    OrbitMarks marks;
    const auto lay_down = [&](const EmbeddedCell& item, bool is_anchor) -> std::expected<void, EmbeddingError> {
        if (item.dart.value >= map.dart_count()) {
            return std::unexpected(EmbeddingError::dangling(item.dimension, item.dart));
        }
        const auto owner_dim = index_of(item.owner.dimension());
        const auto cell_dim = index_of(item.dimension);
        const bool placed = is_anchor ? owner_dim == cell_dim : owner_dim > cell_dim;
        if (!placed) return std::unexpected(EmbeddingError::not_above(item.dimension, item.dart, item.owner));
        auto& owners = index.owners_[cell_dim];
        for (Dart dart : map.cell(item.dart, item.dimension, marks)) {
            const auto [held, inserted] = owners.try_emplace(dart, item.owner);
            if (inserted || held->second == item.owner) continue;
            // Where two registered entities share a cell the first anchor
            // keeps it; the commit's reconciliation settles such sharing.
            if (is_anchor) continue;
            return std::unexpected(EmbeddingError::conflict(item.dimension, dart, held->second, item.owner));
        }
        return {};
    };
    for (const auto& anchor : anchors) {
        if (auto laid = lay_down(anchor, true); !laid) return std::unexpected(laid.error());
    }
    for (const auto& record : embedding.records()) {
        if (auto laid = lay_down(record, false); !laid) return std::unexpected(laid.error());
    }
    return index;
}

std::optional<EntityOwner> EmbeddingIndex::owner(Dim dim, Dart dart) const {
    const auto& owners = owners_[index_of(dim)];
    const auto found = owners.find(dart);
    if (found == owners.end()) return std::nullopt;
    return found->second;
}

bool EmbeddingIndex::empty() const {
    for (const auto& owners : owners_) {
        if (!owners.empty()) return false;
    }
    return true;
}

}  // namespace vorel::topology::embedding
