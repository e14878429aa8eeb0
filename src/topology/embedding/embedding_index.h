#pragma once

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <unordered_map>

#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/embedding/embedding.h"
#include "topology/embedding/embedding_error.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::topology {
class GMap;
}

namespace vorel::topology::embedding {

// Derived from a map, its embedding and the anchors of its entities: per
// dimension, the owner of every dart of every anchored or owned cell, so that
// walks learn in constant time which entity holds the cell through a dart.
class EmbeddingIndex {
public:
    // Lays down the anchors (one per registered vertex, edge, face and solid,
    // at the owner's own dimension) in order, then the embedding's records
    // in record order, walking each one's whole cell. Anchors never fail on
    // each other: where two share a cell, the first keeps it. A record must
    // lie below its owner and may claim only darts that nobody else holds.
    // Errors: DanglingRecord for a dart outside the map, OwnerNotAboveCell,
    // ConflictingOwnership; the first one ends the build.
    [[nodiscard]] static std::expected<EmbeddingIndex, EmbeddingError> build_with_anchors(
        const GMap& map, const Embedding& embedding, std::span<const EmbeddedCell> anchors);

    // The owner of the dim-cell through `dart`, or none.
    [[nodiscard]] std::optional<EntityOwner> owner(Dim dim, Dart dart) const;
    // The dart-to-owner map of one dimension (no defined order).
    [[nodiscard]] const std::unordered_map<Dart, EntityOwner>& owners(Dim dim) const { return owners_[index_of(dim)]; }
    [[nodiscard]] bool empty() const;

private:
    std::array<std::unordered_map<Dart, EntityOwner>, 4> owners_;
};

}  // namespace vorel::topology::embedding
