/*
 * Pins how cell keys print, compare and pack into one word, and how a slot map's keys go stale
 * once their slot is reused.
 */
#include "topology/cell_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/slot_map.h"

namespace vorel::topology {
namespace {

TEST(CellKey, DebugFormNamesTheKindIndexAndVersion) {
    EXPECT_EQ((FaceKey{3, 1}).debug(), "FaceKey(3v1)");
    EXPECT_EQ((ProfileKey{1, 3}).debug(), "ProfileKey(1v3)");
    // The null index alone decides the printed form: version 7 is dropped.
    EXPECT_EQ((SolidKey{SolidKey::null_index, 7}).debug(), "SolidKey(null)");
    EXPECT_EQ(SolidKey::null().debug(), "SolidKey(null)");
    EXPECT_EQ((EdgeKey{3, 1}).debug_pretty(), "EdgeKey(\n    3v1,\n)");
}

TEST(CellKey, OrdersByIndexButWordsByVersion) {
    std::vector<FaceKey> keys{{2, 1}, {1, 5}, {1, 3}};
    std::ranges::sort(keys);
    EXPECT_EQ(keys, (std::vector<FaceKey>{{1, 3}, {1, 5}, {2, 1}}));
    // The word holds the version in its high 32 bits, so {2, 1} (2^32 + 2) now comes before {1, 3}
    // (3 * 2^32 + 1).
    std::ranges::sort(keys, {}, &FaceKey::word);
    EXPECT_EQ(keys, (std::vector<FaceKey>{{2, 1}, {1, 3}, {1, 5}}));
    EXPECT_EQ((FaceKey{2, 1}).word(), (std::uint64_t{1} << 32) | 2u);
}

TEST(CellKey, StoreHandsOutKeysThatOutliveTheirRecords) {
    support::SlotMap<FaceKey, int> faces;
    const FaceKey first = faces.insert(10);
    EXPECT_EQ(first.debug(), "FaceKey(1v1)");
    EXPECT_EQ(faces.insert(20).debug(), "FaceKey(2v1)");
    (void)faces.remove(first);
    // Slot 1 is filled again under version 3, so `first`, still 1v1, does not reach the new
    // record.
    const FaceKey reused = faces.insert(30);
    EXPECT_EQ(reused.debug(), "FaceKey(1v3)");
    EXPECT_FALSE(faces.contains(first));
    EXPECT_TRUE(faces.contains(reused));
}

}  // namespace
}  // namespace vorel::topology
