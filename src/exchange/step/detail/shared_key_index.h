#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/step/part21/entity_id.h"

namespace vorel::exchange::step::detail {

// The names of the shared records by their dedup keys: an open-addressing
// table over one buffer holding every key, so that a lookup allocates
// nothing and an insertion only grows the two arrays.
class SharedKeyIndex {
public:
    // The name stored for `key`, if any.
    [[nodiscard]] std::optional<part21::EntityId> find(std::string_view key) const;
    // Stores `key` (not yet present) with `id`.
    void insert(std::string_view key, part21::EntityId id);

    void clear();

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        // Name plus one; 0 marks an empty slot.
        std::uint64_t id_plus_one = 0;
    };

    std::string keys_;
    std::vector<Slot> slots_;
    std::size_t size_ = 0;

    [[nodiscard]] std::size_t slot_of(std::uint64_t hash, std::string_view key) const;
    void grow();
};

}  // namespace vorel::exchange::step::detail
