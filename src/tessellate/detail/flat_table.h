#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vorel::tessellate::detail {

// A hash table of keys with values in one flat array, open addressing with
// linear probing: the meshing loops look up and add millions of small keys
// and never remove one, so nodes allocated per entry cost more than the
// search. Membership and values behave exactly as in the node-based maps;
// only iteration, which it does not offer, would differ.
template <class Key, class Value, class Hash, class Equal = std::equal_to<Key>>
class FlatTable {
public:
    FlatTable() = default;
    explicit FlatTable(std::size_t expected) { reserve(expected); }

    // Room for `expected` entries without growing.
    void reserve(std::size_t expected) {
        const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(2 * expected, minimum_slots));
        if (wanted > slots_.size()) rehash(wanted);
    }

    // The value of `key`, added as `value` when absent; true when added.
    std::pair<Value*, bool> try_emplace(const Key& key, Value value) {
        if (2 * (size_ + 1) > slots_.size()) rehash(std::max(minimum_slots, 2 * slots_.size()));
        std::size_t at = home(key);
        while (slots_[at].used) {
            if (Equal{}(slots_[at].key, key)) return {&slots_[at].value, false};
            at = (at + 1) & mask_;
        }
        slots_[at] = Slot{key, std::move(value), true};
        ++size_;
        return {&slots_[at].value, true};
    }

    // True when `key` was absent and is now present.
    bool insert(const Key& key) { return try_emplace(key, Value{}).second; }

    [[nodiscard]] const Value* find(const Key& key) const {
        if (size_ == 0) return nullptr;
        for (std::size_t at = home(key); slots_[at].used; at = (at + 1) & mask_) {
            if (Equal{}(slots_[at].key, key)) return &slots_[at].value;
        }
        return nullptr;
    }

    [[nodiscard]] bool contains(const Key& key) const { return find(key) != nullptr; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t size() const { return size_; }

    // Forgets every entry, keeping the slots.
    void clear() {
        if (size_ == 0) return;
        for (Slot& slot : slots_) slot.used = false;
        size_ = 0;
    }

    // Forgets every entry and makes room for `expected` entries, reusing
    // the memory the table already holds (and dropping it when it has
    // grown past `kept_slots`, so one large use does not pin it).
    void reset(std::size_t expected, std::size_t kept_slots) {
        if (slots_.capacity() > kept_slots) {
            slots_ = std::vector<Slot>();
            spare_ = std::vector<Slot>();
        }
        const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(2 * expected, minimum_slots));
        slots_.assign(wanted, Slot{});
        mask_ = wanted - 1;
        size_ = 0;
    }

private:
    static constexpr std::size_t minimum_slots = 16;

    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };

    // The caller's hash spread over every bit (the 64-bit finaliser of
    // splitmix), since the slot is taken from the low bits alone.
    [[nodiscard]] std::size_t home(const Key& key) const {
        std::uint64_t h = static_cast<std::uint64_t>(Hash{}(key));
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
        h ^= h >> 31;
        return static_cast<std::size_t>(h) & mask_;
    }

    // Moves every entry into `slots` fresh slots. The keys are distinct, so
    // each goes to the first free slot from its home without a comparison;
    // the old slots are kept as the spare memory of the next growth.
    void rehash(std::size_t slots) {
        spare_.swap(slots_);
        slots_.assign(slots, Slot{});
        mask_ = slots - 1;
        for (Slot& slot : spare_) {
            if (!slot.used) continue;
            std::size_t at = home(slot.key);
            while (slots_[at].used) at = (at + 1) & mask_;
            slots_[at] = std::move(slot);
        }
        spare_.clear();
    }

    std::vector<Slot> slots_;
    std::vector<Slot> spare_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

// The value-less table.
struct NoValue {};

template <class Key, class Hash, class Equal = std::equal_to<Key>>
using FlatSet = FlatTable<Key, NoValue, Hash, Equal>;

}  // namespace vorel::tessellate::detail
