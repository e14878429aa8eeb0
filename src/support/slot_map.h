#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/check.h"

namespace vorel::support {

// Why a list of slots read from outside cannot become a `SlotMap`.
struct SlotListError {
    enum class Kind : std::uint8_t {
        // A slot holds a value with an even version, or none with an odd one.
        InconsistentOccupation,
        // The list would need the reserved null index.
        TooManySlots,
        // The list is empty or its first slot is occupied.
        FirstSlotNotEmpty,
    };

    Kind kind = Kind::InconsistentOccupation;

    // The fixed sentence: "inconsistent occupation in Slot", "too many
    // slots" or "first slot not empty".
    [[nodiscard]] std::string display() const;
    // Debug form: the variant name.
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const SlotListError&, const SlotListError&) = default;
};

// One slot of a `SlotMap`: a value exactly when the version is odd.
template <class Value>
struct Slot {
    std::optional<Value> value;
    std::uint32_t version = 0;

    friend bool operator==(const Slot&, const Slot&) = default;
};

// A store of values under generational keys {index, version} (32 bits each).
// Slot 0 is reserved and never holds a value, so indices start at 1; index
// 0xFFFFFFFF is the null key's and is never handed out. Removing a value
// makes its slot's version even; reusing the slot makes it odd again, so a
// key of a removed value never names a later one. Inserts reuse the slot
// vacated last. `Key` is an aggregate {index, version} of two uint32_t.
template <class Key, class Value>
class SlotMap {
public:
    static constexpr std::uint32_t null_index = 0xFFFFFFFFu;

    SlotMap() : slots_(1) {}

    // A store over slots read from outside, validated: every slot's value
    // agrees with its version's parity, the list is shorter than the null
    // index, and its first slot is vacant (its version becomes 0). Later
    // inserts reuse the vacant slots from the highest index down, except a
    // retired slot (vacant at `retired_version`), which is never reused.
    [[nodiscard]] static std::expected<SlotMap, SlotListError> from_slots(std::vector<Slot<Value>> slots) {
        for (const auto& slot : slots) {
            if (slot.value.has_value() != is_occupied_version(slot.version)) {
                return std::unexpected(SlotListError{SlotListError::Kind::InconsistentOccupation});
            }
        }
        if (slots.size() >= null_index) return std::unexpected(SlotListError{SlotListError::Kind::TooManySlots});
        if (slots.empty() || slots.front().value.has_value()) {
            return std::unexpected(SlotListError{SlotListError::Kind::FirstSlotNotEmpty});
        }
        SlotMap map;
        map.slots_ = std::move(slots);
        map.slots_.front().version = 0;
        for (std::size_t i = 1; i < map.slots_.size(); ++i) {
            if (map.slots_[i].value.has_value()) {
                ++map.count_;
            } else if (map.slots_[i].version != retired_version) {
                map.vacant_.push_back(static_cast<std::uint32_t>(i));
            }
        }
        return map;
    }

    friend bool operator==(const SlotMap&, const SlotMap&) = default;

    // Stores `value` in the slot vacated last, or in a new slot at the end,
    // and returns its key. Needing the null index is an internal failure.
    Key insert(Value value) {
        ++count_;
        if (!vacant_.empty()) {
            const std::uint32_t index = vacant_.back();
            vacant_.pop_back();
            Slot<Value>& slot = slots_[index];
            slot.version |= 1u;
            slot.value = std::move(value);
            return Key{index, slot.version};
        }
        if (slots_.size() >= null_index) {
            --count_;
            fail("slot map is full: no slot below the null index is left");
        }
        slots_.push_back(Slot<Value>{std::move(value), 1});
        return Key{static_cast<std::uint32_t>(slots_.size() - 1), 1};
    }

    // Removes and returns the value of a live key; a stale key changes nothing.
    // A slot whose version cannot grow past a reuse is retired instead of
    // being queued: it stays vacant at `retired_version`, because counting on
    // would wrap to 0 and make the keys of its first records live again.
    std::optional<Value> remove(Key key) {
        if (!contains(key)) return std::nullopt;
        Slot<Value>& slot = slots_[key.index];
        std::optional<Value> removed = std::move(slot.value);
        slot.value.reset();
        slot.version = slot.version == last_version ? retired_version : slot.version + 1;
        if (slot.version != retired_version) vacant_.push_back(key.index);
        --count_;
        return removed;
    }

    // Whether `key` names a value of this store.
    [[nodiscard]] bool contains(Key key) const {
        return key.index < slots_.size() && slots_[key.index].version == key.version &&
               slots_[key.index].value.has_value();
    }
    // The value of a live key, else null.
    [[nodiscard]] const Value* get(Key key) const { return contains(key) ? &*slots_[key.index].value : nullptr; }
    [[nodiscard]] Value* get(Key key) { return contains(key) ? &*slots_[key.index].value : nullptr; }

    // The number of live values.
    [[nodiscard]] std::size_t size() const { return count_; }
    [[nodiscard]] bool empty() const { return count_ == 0; }
    // Every slot, vacant ones and slot 0 included, in index order.
    [[nodiscard]] const std::vector<Slot<Value>>& slots() const { return slots_; }

    // The live entries as (key, value) in ascending slot index.
    template <class MapRef, class ValueRef>
    class EntryIterator {
    public:
        using value_type = std::pair<Key, ValueRef>;
        using difference_type = std::ptrdiff_t;

        EntryIterator() = default;
        EntryIterator(MapRef* map, std::size_t index) : map_(map), index_(index) { skip_vacant(); }
        [[nodiscard]] value_type operator*() const {
            auto& slot = map_->slots_[index_];
            return {Key{static_cast<std::uint32_t>(index_), slot.version}, *slot.value};
        }
        EntryIterator& operator++() {
            ++index_;
            skip_vacant();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const EntryIterator& a, const EntryIterator& b) { return a.index_ == b.index_; }

    private:
        void skip_vacant() {
            while (index_ < map_->slots_.size() && !map_->slots_[index_].value.has_value()) ++index_;
        }
        MapRef* map_ = nullptr;
        std::size_t index_ = 0;
    };
    using const_iterator = EntryIterator<const SlotMap, const Value&>;
    using iterator = EntryIterator<SlotMap, Value&>;

    [[nodiscard]] const_iterator begin() const { return const_iterator(this, 0); }
    [[nodiscard]] const_iterator end() const { return const_iterator(this, slots_.size()); }
    [[nodiscard]] iterator begin() { return iterator(this, 0); }
    [[nodiscard]] iterator end() { return iterator(this, slots_.size()); }

private:
    // The highest version a slot can hold, and the version at which a slot
    // vacated from it stays vacant for good.
    static constexpr std::uint32_t last_version = 0xFFFFFFFFu;
    static constexpr std::uint32_t retired_version = last_version - 1;

    [[nodiscard]] static bool is_occupied_version(std::uint32_t version) { return (version & 1u) != 0; }

    std::vector<Slot<Value>> slots_;
    // Vacant slot indices; the last one is reused first.
    std::vector<std::uint32_t> vacant_;
    std::size_t count_ = 0;
};

}  // namespace vorel::support
