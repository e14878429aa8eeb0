#pragma once

#include <cstdint>
#include <string>

#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::topology::embedding {

// Why anchors and records do not describe a map, the first problem met.
struct EmbeddingError {
    enum class Kind : std::uint8_t {
        // An anchor or record names a dart that is not in the map.
        DanglingRecord,
        // A record's owner is not above the cell (an anchor's is not at it).
        OwnerNotAboveCell,
        // A record claims a dart of a cell that another owner holds.
        ConflictingOwnership,
    };

    Kind kind = Kind::DanglingRecord;
    Dim dimension = Dim::Zero;
    // The recorded dart, or for ConflictingOwnership the dart in dispute.
    Dart dart;
    // OwnerNotAboveCell: the owner; ConflictingOwnership: the claimant.
    EntityOwner owner;
    // ConflictingOwnership: the owner that holds the dart.
    EntityOwner held;

    [[nodiscard]] static EmbeddingError dangling(Dim dimension, Dart representative) {
        return {Kind::DanglingRecord, dimension, representative, {}, {}};
    }
    [[nodiscard]] static EmbeddingError not_above(Dim dimension, Dart representative, EntityOwner owner) {
        return {Kind::OwnerNotAboveCell, dimension, representative, owner, {}};
    }
    [[nodiscard]] static EmbeddingError conflict(Dim dimension, Dart dart, EntityOwner held, EntityOwner claimed) {
        return {Kind::ConflictingOwnership, dimension, dart, claimed, held};
    }

    // One sentence without a closing full stop naming the dart and owners.
    [[nodiscard]] std::string display() const;
    // Debug form with the variant's fields in order, e.g.
    // "ConflictingOwnership { dimension: One, dart: Dart(3), held: Edge(EdgeKey(2v1)), claimed: Face(FaceKey(1v1)) }".
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const EmbeddingError&, const EmbeddingError&) = default;
};

}  // namespace vorel::topology::embedding
