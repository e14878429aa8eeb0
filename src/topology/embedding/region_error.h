#pragma once

#include <cstdint>
#include <string>

#include "topology/dart.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::topology::embedding {

// Why an owner's logical region cannot be recovered from a dart.
struct RegionError {
    enum class Kind : std::uint8_t {
        // The owner does not hold the cell at the start dart.
        NotOwned,
        // The flood reached a dart with both senses.
        NoConsistentSense,
    };

    Kind kind = Kind::NotOwned;
    EntityOwner owner;
    Dart dart;

    // "Face(FaceKey(1v1)) does not own the cell at Dart(12), so no region
    // starts there", or "... reaches Dart(3) both ways round, so it has no
    // consistent sense".
    [[nodiscard]] std::string display() const;
    // "NotOwned { owner: Face(FaceKey(1v1)), dart: Dart(12) }".
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const RegionError&, const RegionError&) = default;
};

}  // namespace vorel::topology::embedding
