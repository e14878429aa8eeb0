/*
 * Maps key texts to entity names by hashing into a probed table whose slots point into one shared
 * key buffer. Both find and insert locate their slot through slot_of, which needs a non-empty
 * table with a free slot; find's size test and insert's early grow see to that.
 */
#include "exchange/step/detail/shared_key_index.h"

#include <functional>

#include "support/check.h"

namespace vorel::exchange::step::detail {

namespace {

std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

std::size_t SharedKeyIndex::slot_of(std::uint64_t hash, std::string_view key) const {
    // Linear probing over a power-of-two table kept at most half full.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.id_plus_one == 0) return i;
        // The hash comparison spares most text comparisons, but the text decides, as different
        // keys can share a hash.
        if (slot.hash == hash && std::string_view(keys_).substr(slot.offset, slot.length) == key) return i;
    }
}

std::optional<part21::EntityId> SharedKeyIndex::find(std::string_view key) const {
    if (size_ == 0) return std::nullopt;
    const Slot& slot = slots_[slot_of(hash_of(key), key)];
    if (slot.id_plus_one == 0) return std::nullopt;
    return part21::EntityId{slot.id_plus_one - 1};
}

void SharedKeyIndex::insert(std::string_view key, part21::EntityId id) {
    // The 33rd key doubles a table of 64, since 2 * 33 > 64.
    if (2 * (size_ + 1) > slots_.size()) grow();
    const std::uint64_t hash = hash_of(key);
    Slot& slot = slots_[slot_of(hash, key)];
    VOREL_CHECK(slot.id_plus_one == 0, "a shared key is stored once");
    // The offset is taken before the append, so it marks where this key will start.
    slot = Slot{hash, keys_.size(), key.size(), id.value + 1};
    keys_.append(key);
    ++size_;
}

void SharedKeyIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
    const std::size_t mask = slots_.size() - 1;
    // Stored keys are distinct, so their saved hashes suffice to place them again.
    for (const Slot& slot : old) {
        if (slot.id_plus_one == 0) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].id_plus_one != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void SharedKeyIndex::clear() {
    keys_.clear();
    slots_.clear();
    size_ = 0;
}

}  // namespace vorel::exchange::step::detail
