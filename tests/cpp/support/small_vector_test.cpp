/*
 * Checks a vector that keeps its first values inside the object and moves to a heap block when
 * they no longer fit. The fixture tests store Counted, whose static totals of live objects, copies
 * and moves are set to zero before a test; no object may be left alive after it. Copying, moving
 * and assigning are run on lists on both sides of the inline limit of eight, because the two kinds
 * of storage change hands differently.
 */
#include "support/small_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/check.h"

namespace vorel::support {
namespace {

// A value that counts its constructions and destructions, so that a leak,
// a double destruction or an unexpected copy shows in the totals.
struct Counted {
    static inline int live = 0;
    // Only constructions are counted; the defaulted assignments change neither copies nor moves.
    static inline int copies = 0;
    static inline int moves = 0;

    int value = 0;

    Counted() { ++live; }
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) {
        ++live;
        ++copies;
    }
    // The source is left at -1, so an element read after it was moved away shows up as a wrong
    // value.
    Counted(Counted&& other) noexcept : value(std::exchange(other.value, -1)) {
        ++live;
        ++moves;
    }
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --live; }

    friend bool operator==(const Counted& a, const Counted& b) { return a.value == b.value; }
};

using List = SmallVector<Counted, 8>;

class SmallVectorTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::live = Counted::copies = Counted::moves = 0; }
    // Every test ends with all values destroyed exactly once.
    void TearDown() override { EXPECT_EQ(Counted::live, 0); }

    // Building past eight values moves elements during growth, so a test that counts moves must
    // reset the total after this call.
    static List filled(int count) {
        List list;
        for (int i = 0; i < count; ++i) list.emplace_back(i);
        return list;
    }

    static std::vector<int> values_of(const List& list) {
        std::vector<int> out;
        for (const Counted& c : list) out.push_back(c.value);
        return out;
    }

    static std::vector<int> iota(int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(i);
        return out;
    }

    // The addresses are compared as integers because the built-in ordering of pointers into
    // unrelated objects is unspecified.
    static bool storage_inside(const List& list) {
        auto begin = reinterpret_cast<std::uintptr_t>(&list);
        auto data = reinterpret_cast<std::uintptr_t>(list.data());
        return data >= begin && data < begin + sizeof(List);
    }
};

TEST_F(SmallVectorTest, KeepsUpToEightValuesInsideTheObject) {
    List list;
    for (int i = 0; i < 8; ++i) {
        list.push_back(Counted(i));
        EXPECT_TRUE(list.is_inline());
        EXPECT_TRUE(storage_inside(list));
    }
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(list.capacity(), 8u);
    EXPECT_EQ(values_of(list), iota(8));
    EXPECT_EQ(Counted::live, 8);
}

TEST_F(SmallVectorTest, SpillsToTheHeapPastEightAndKeepsOrder) {
    List list = filled(8);
    list.emplace_back(8);
    EXPECT_FALSE(list.is_inline());
    EXPECT_FALSE(storage_inside(list));
    EXPECT_GE(list.capacity(), 9u);
    for (int i = 9; i < 40; ++i) list.emplace_back(i);
    EXPECT_EQ(values_of(list), iota(40));
    EXPECT_EQ(Counted::live, 40);
    // Growth moves (the move is noexcept), it never copies.
    EXPECT_EQ(Counted::copies, 0);
}

TEST_F(SmallVectorTest, PushingOwnElementWhileGrowingCopiesTheOldValue) {
    List list = filled(8);
    // The list is full, so the argument refers into the storage that growth gives up. Its value
    // must be taken before the old elements are moved, or 3 would read as -1.
    list.push_back(list[3]);
    list.push_back(list.back());
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(list[8].value, 3);
    EXPECT_EQ(list[9].value, 3);
}

TEST_F(SmallVectorTest, CopiesAreDeepInBothStates) {
    for (int count : {0, 3, 8, 9, 20}) {
        SCOPED_TRACE(count);
        const List original = filled(count);
        List copy = original;
        EXPECT_EQ(copy, original);
        EXPECT_EQ(copy.is_inline(), count <= 8);
        if (count > 0) {
            EXPECT_NE(copy.data(), original.data());
            copy[0].value = 100;
            EXPECT_EQ(original[0].value, 0);
        }
        EXPECT_EQ(Counted::live, 2 * count);
    }
}

TEST_F(SmallVectorTest, MovesStealTheHeapBlockOrMoveInlineValues) {
    for (int count : {0, 3, 8, 9, 20}) {
        SCOPED_TRACE(count);
        List source = filled(count);
        const Counted* old_data = source.data();
        Counted::moves = 0;
        List target = std::move(source);
        EXPECT_EQ(values_of(target), iota(count));
        EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(source.is_inline());
        // A heap block changes owner as a whole, so the data pointer stays the same and no element
        // is moved. Inline values are part of the source object and have to be moved one by one.
        if (count > 8) {
            EXPECT_EQ(target.data(), old_data);
            EXPECT_EQ(Counted::moves, 0);
        } else {
            EXPECT_TRUE(storage_inside(target));
            EXPECT_EQ(Counted::moves, count);
        }
        // The move must also destroy the emptied inline elements of the source, or this total
        // would be 2 * count.
        EXPECT_EQ(Counted::live, count);
        // The moved-from list is usable again.
        source.emplace_back(7);
        EXPECT_EQ(source[0].value, 7);
    }
}

// The source holds the first number of values and the target starts with the second; 15 and 12 are
// on the heap, the rest inline. A total of 2 * from after copying shows that the old values of the
// target were destroyed.
TEST_F(SmallVectorTest, AssignmentsReplaceContentsInEveryCombinationOfStates) {
    for (int from : {2, 8, 15}) {
        for (int to : {0, 5, 12}) {
            SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
            {
                const List source = filled(from);
                List target = filled(to);
                target = source;
                EXPECT_EQ(target, source);
                EXPECT_EQ(Counted::live, 2 * from);
            }
            {
                List source = filled(from);
                List target = filled(to);
                target = std::move(source);
                EXPECT_EQ(values_of(target), iota(from));
                EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move)
                EXPECT_EQ(Counted::live, from);
            }
            // The inner blocks have ended, so their lists must be gone by now.
            EXPECT_EQ(Counted::live, 0);
        }
    }
}

// Source and target are one object, so destroying the old values before reading the source would
// lose them. Size 4 covers inline storage and 12 the heap.
TEST_F(SmallVectorTest, SelfAssignmentKeepsTheValues) {
    for (int count : {4, 12}) {
        List list = filled(count);
        List& alias = list;
        list = alias;
        list = std::move(alias);
        EXPECT_EQ(values_of(list), iota(count));
    }
}

TEST_F(SmallVectorTest, ResizeAndClearConstructAndDestroyExactly) {
    List list = filled(3);
    list.resize(12);
    EXPECT_EQ(list.size(), 12u);
    EXPECT_EQ(list[2].value, 2);
    EXPECT_EQ(list[11].value, 0);
    EXPECT_EQ(Counted::live, 12);
    // Shrinking from 12 to 5 ignores the fill value; growing to 7 uses it for the two new
    // elements. Each temporary dies with its statement and is not in the later totals.
    list.resize(5, Counted(9));
    EXPECT_EQ(values_of(list), (std::vector<int>{0, 1, 2, 0, 0}));
    list.resize(7, Counted(9));
    EXPECT_EQ(list[6].value, 9);
    EXPECT_EQ(Counted::live, 7);
    list.pop_back();
    EXPECT_EQ(Counted::live, 6);
    const auto capacity = list.capacity();
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), capacity);
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(SmallVectorTest, ResizeWithOwnElementSurvivesTheGrowth) {
    for (int count : {4, 12}) {
        SCOPED_TRACE(count);
        List list = filled(count);
        // The fill value lives in the list's own storage, inline for 4 and on the heap for 12, and
        // must still read as 2 after that storage is replaced.
        list.resize(40, list[2]);
        ASSERT_EQ(list.size(), 40u);
        for (std::size_t i = static_cast<std::size_t>(count); i < 40; ++i) EXPECT_EQ(list[i].value, 2);
    }
}

TEST_F(SmallVectorTest, OutOfRangeAccessIsAnInternalFailure) {
    List list = filled(2);
    EXPECT_THROW((void)list[2], InternalFailure);
    List empty;
    EXPECT_THROW(empty.pop_back(), InternalFailure);
    EXPECT_THROW((void)empty.back(), InternalFailure);
}

// unique_ptr cannot be copied, so this compiles only if insertion, growth and the move of the list
// get by with moves.
TEST(SmallVector, HoldsMoveOnlyValuesAcrossTheSpill) {
    SmallVector<std::unique_ptr<int>, 2> list;
    for (int i = 0; i < 5; ++i) list.push_back(std::make_unique<int>(i));
    SmallVector<std::unique_ptr<int>, 2> moved = std::move(list);
    ASSERT_EQ(moved.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*moved[static_cast<std::size_t>(i)], i);
}

TEST(SmallVector, BuildsFromAListAndComparesByValue) {
    const SmallVector<double> a{1.0, 2.0, 3.0};
    SmallVector<double> b(3, 0.0);
    b[0] = 1.0;
    b[1] = 2.0;
    b[2] = 3.0;
    EXPECT_EQ(a, b);
    b.push_back(4.0);
    EXPECT_FALSE(a == b);
    // The elements have to be value-initialised; default initialisation would leave doubles
    // indeterminate.
    SmallVector<double> zeros(10);
    for (double v : zeros) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace vorel::support
