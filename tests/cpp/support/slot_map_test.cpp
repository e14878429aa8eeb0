/*
 * Tests a container whose keys pair a slot index with a version, so that a key kept after its
 * value is removed finds nothing. Odd versions mark occupied slots and even ones vacant; an insert
 * or a removal normally raises the version by one. Slot 0 stays vacant, so the first key has index
 * 1. from_slots loads a list of slots and either rebuilds the count and the vacant slots or
 * returns an error.
 */
#include "support/slot_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorel::support {
namespace {

struct Key {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

using Store = SlotMap<Key, std::string>;

std::vector<std::pair<std::uint32_t, std::string>> live(const Store& store) {
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    for (const auto& [key, value] : store) entries.emplace_back(key.index, value);
    return entries;
}

TEST(SlotMap, NewStoreReservesSlotZero) {
    Store store;
    EXPECT_EQ(store.slots(), (std::vector<Slot<std::string>>{{std::nullopt, 0}}));
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.insert("a"), (Key{1, 1}));
    EXPECT_EQ(store.get(Key{0, 0}), nullptr);
}

// Slot 1 goes from version 1 to 2 on removal and to 3 on reuse, so a = {1, 1} and c = {1, 3} share
// the index but not the version.
TEST(SlotMap, RemovedKeyNeverNamesALaterValue) {
    Store store;
    const Key a = store.insert("a");
    const Key b = store.insert("b");
    EXPECT_EQ(store.remove(a), "a");
    EXPECT_EQ(store.slots()[1].version, 2u);
    const Key c = store.insert("c");
    EXPECT_EQ(c, (Key{1, 3}));
    EXPECT_FALSE(store.contains(a));
    EXPECT_EQ(store.get(a), nullptr);
    ASSERT_NE(store.get(c), nullptr);
    EXPECT_EQ(*store.get(c), "c");
    // A stale key changes nothing.
    EXPECT_EQ(store.remove(a), std::nullopt);
    EXPECT_EQ(store.remove(Key{9, 1}), std::nullopt);
    EXPECT_EQ(store.size(), 2u);
    EXPECT_EQ(*store.get(b), "b");
}

// Vacant slots behave as a stack: slot 3 was vacated after slot 1 and is filled first. With none
// left, the third insert opens slot 4.
TEST(SlotMap, ReusesTheSlotVacatedLastFirst) {
    Store store;
    const Key a = store.insert("a");
    store.insert("b");
    const Key c = store.insert("c");
    (void)store.remove(a);
    (void)store.remove(c);
    EXPECT_EQ(store.insert("d"), (Key{3, 3}));
    EXPECT_EQ(store.insert("e"), (Key{1, 3}));
    EXPECT_EQ(store.insert("f"), (Key{4, 1}));
}

TEST(SlotMap, IteratesLiveValuesInSlotOrder) {
    Store store;
    const Key a = store.insert("a");
    store.insert("b");
    store.insert("c");
    (void)store.remove(a);
    store.insert("d");  // back in slot 1
    *store.get(Key{2, 1}) = "B";
    EXPECT_EQ(live(store), (std::vector<std::pair<std::uint32_t, std::string>>{{1, "d"}, {2, "B"}, {3, "c"}}));
}

TEST(SlotMap, FromSlotsRebuildsCountAndFreeSlotsHighestFirst) {
    auto store = Store::from_slots({{std::nullopt, 4}, {"a", 1}, {std::nullopt, 2}, {"c", 5}, {std::nullopt, 6}});
    ASSERT_TRUE(store.has_value()) << store.error().display();
    // Slot 0 was given at version 4 and is reset.
    EXPECT_EQ(store->slots().front().version, 0u);
    EXPECT_EQ(store->size(), 2u);
    EXPECT_EQ(*store->get(Key{3, 5}), "c");
    // Slots 4 and 2 were loaded vacant at versions 6 and 2, so their next keys carry 7 and 3.
    EXPECT_EQ(store->insert("x"), (Key{4, 7}));
    EXPECT_EQ(store->insert("y"), (Key{2, 3}));
    EXPECT_EQ(store->insert("z"), (Key{5, 1}));
}

// Versions never wrap: a slot whose next reuse would run past the last
// version is retired, vacant at 4294967294, and new values go to new slots.
TEST(SlotMap, RetiresASlotInsteadOfWrappingItsVersion) {
    constexpr std::uint32_t last = 0xFFFFFFFFu;
    struct Row {
        const char* name;
        std::vector<Slot<std::string>> slots;
        // Empty when the slot is already vacant on loading and there is nothing to remove.
        std::optional<Key> removed;
        std::uint32_t retired_index;
    };
    // Raising 4294967295 would wrap to 0, so that removal has to step back to the even retired
    // version. Removal at 4294967293 reaches it by the normal step.
    const std::vector<Row> rows{
        {"removal_at_the_last_version", {{std::nullopt, 0}, {"a", last}}, Key{1, last}, 1},
        {"removal_one_below_the_last_version", {{std::nullopt, 0}, {"a", last - 2}}, Key{1, last - 2}, 1},
        {"read_vacant_at_the_retired_version", {{std::nullopt, 0}, {std::nullopt, last - 1}}, std::nullopt, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto store = Store::from_slots(row.slots);
        ASSERT_TRUE(store.has_value()) << store.error().display();
        if (row.removed) {
            EXPECT_EQ(store->remove(*row.removed), "a");
            EXPECT_FALSE(store->contains(*row.removed));
        }
        EXPECT_EQ(store->slots()[row.retired_index].version, last - 1);
        // If slot 1 were still offered for reuse, one of these two inserts would return index 1.
        EXPECT_EQ(store->insert("new"), (Key{2, 1}));
        EXPECT_EQ(store->insert("newer"), (Key{3, 1}));
        // The wrapped versions would have named these.
        EXPECT_FALSE(store->contains(Key{1, 1}));
        EXPECT_FALSE(store->contains(Key{1, 0}));
        EXPECT_EQ(store->slots()[row.retired_index].version, last - 1);
        EXPECT_EQ(store->size(), 2u);
    }
}

// 4294967292 is the last vacant version that still allows a reuse; the insert takes it to
// 4294967293.
TEST(SlotMap, ReusesASlotBelowTheRetiredVersion) {
    constexpr std::uint32_t last = 0xFFFFFFFFu;
    auto store = Store::from_slots({{std::nullopt, 0}, {std::nullopt, last - 3}});
    ASSERT_TRUE(store.has_value()) << store.error().display();
    EXPECT_EQ(store->insert("a"), (Key{1, last - 2}));
}

TEST(SlotMap, FromSlotsRejectsInconsistentLists) {
    struct Row {
        const char* name;
        std::vector<Slot<std::string>> slots;
        std::string message;
    };
    // A value needs an odd version and a vacant slot an even one, in slot 0 as well. {"a", 1} is
    // consistent in itself but may not stand in slot 0, and an empty list has no slot 0 at all, so
    // both get the second message.
    const std::vector<Row> rows{
        {"value_with_even_version", {{std::nullopt, 0}, {"a", 2}}, "inconsistent occupation in Slot"},
        {"odd_version_without_value", {{std::nullopt, 0}, {std::nullopt, 3}}, "inconsistent occupation in Slot"},
        {"odd_first_slot_without_value", {{std::nullopt, 1}}, "inconsistent occupation in Slot"},
        {"occupied_first_slot", {{"a", 1}}, "first slot not empty"},
        {"empty_list", {}, "first slot not empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto store = Store::from_slots(row.slots);
        ASSERT_FALSE(store.has_value());
        EXPECT_EQ(store.error().display(), row.message);
    }
}

}  // namespace
}  // namespace vorel::support
