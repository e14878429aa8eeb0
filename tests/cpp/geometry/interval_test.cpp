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

TEST(Interval, FractionOfAZeroWidthRangeIsZero) { EXPECT_EQ((Interval{{2.0}, {2.0}}).fraction_of({7.0}).value, 0.0); }

}  // namespace
}  // namespace vorel::geometry
