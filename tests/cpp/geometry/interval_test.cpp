#include "geometry/interval.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorel::geometry {
namespace {

TEST(Interval, DebugFormNamesTheFieldsWithDebugFloats) {
    EXPECT_EQ((Interval{{0.0}, {2.5}}).debug(), "Interval { start: 0.0, end: 2.5 }");
    EXPECT_EQ((Interval{{0.0}, {1.5}}).debug(), "Interval { start: 0.0, end: 1.5 }");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ((Interval{{-inf}, {1e16}}).debug(), "Interval { start: -inf, end: 1e16 }");
}

TEST(Interval, BackwardsRangeKeepsItsDirection) {
    const Interval backwards{{3.0}, {1.0}};
    EXPECT_EQ(backwards.min(), 1.0);
    EXPECT_EQ(backwards.max(), 3.0);
    EXPECT_EQ(backwards.at({0.25}).value, 2.5);
    EXPECT_EQ(backwards.fraction_of({2.5}).value, 0.25);
}

// Ends whose difference rounds: start + (end - start) misses the end by
// 3e-17, about 3e-8 of it, which a pcurve running fast near a pole turns
// into a visible step in u between a section and its reversed copy.
TEST(Interval, EndsAreTheRangesOwnAtBothFractions) {
    struct Row {
        const char* name;
        Interval range;
    };
    const Row rows[] = {
        {"backwards to just above zero", {{1.0}, {1.1417316769887062e-09}}},
        {"forwards from just above zero", {{1.1417316769887062e-09}, {1.0}}},
        {"backwards across zero", {{0.7}, {-1e-12}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.range.at({0.0}).value, row.range.start.value);
        EXPECT_EQ(row.range.at({1.0}).value, row.range.end.value);
        const Interval reversed{row.range.end, row.range.start};
        EXPECT_EQ(reversed.at({0.0}).value, row.range.at({1.0}).value);
        EXPECT_EQ(reversed.at({1.0}).value, row.range.at({0.0}).value);
    }
}

TEST(Interval, FractionOfAZeroWidthRangeIsZero) { EXPECT_EQ((Interval{{2.0}, {2.0}}).fraction_of({7.0}).value, 0.0); }

}  // namespace
}  // namespace vorel::geometry
