/*
 * Checks floating-point helpers where ordinary operators and casts go wrong: ordering with NaN and
 * signed zeros, minimum and maximum, clamping, and conversion to integers. Each helper is called
 * directly with edge values.
 */
#include "support/float_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vorel::support {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(FloatOrder, TotalOrderSortsSignedZerosInfinitiesAndNan) {
    std::vector<double> values = {nan, 1.0, -0.0, inf, -inf, 0.0, -nan, -1.0};
    // Plain < is no valid sort order once NaN is present, and it treats both zeros as equal. Here
    // the sign counts, so -NaN sorts before -inf and +NaN after +inf.
    std::sort(values.begin(), values.end(), [](double a, double b) { return total_cmp(a, b) < 0; });
    EXPECT_TRUE(std::isnan(values[0]) && std::signbit(values[0]));
    EXPECT_EQ(values[1], -inf);
    EXPECT_EQ(values[2], -1.0);
    // Both zeros equal 0.0, so only the sign bit shows which one landed here.
    EXPECT_TRUE(values[3] == 0.0 && std::signbit(values[3]));
    EXPECT_TRUE(values[4] == 0.0 && !std::signbit(values[4]));
    EXPECT_EQ(values[5], 1.0);
    EXPECT_EQ(values[6], inf);
    EXPECT_TRUE(std::isnan(values[7]) && !std::signbit(values[7]));
}

TEST(FloatOrder, MinAndMaxIgnoreNan) {
    EXPECT_EQ(min_ignoring_nan(nan, 2.0), 2.0);
    EXPECT_EQ(min_ignoring_nan(3.0, nan), 3.0);
    EXPECT_EQ(max_ignoring_nan(nan, -2.0), -2.0);
    // NaN comes back only when there is no number to choose.
    EXPECT_TRUE(std::isnan(max_ignoring_nan(nan, nan)));
}

TEST(FloatOrder, ClampsKeepNanOrFailOnBadBounds) {
    EXPECT_EQ(clamp_keep_nan(5.0, 0.0, 1.0), 1.0);
    EXPECT_EQ(clamp_keep_nan(-5.0, 0.0, 1.0), 0.0);
    EXPECT_TRUE(std::isnan(clamp_keep_nan(nan, 0.0, 1.0)));
    EXPECT_EQ(clamp_checked(0.5, 0.0, 1.0), 0.5);
    EXPECT_TRUE(std::isnan(clamp_checked(nan, 0.0, 1.0)));
    // Reversed bounds and a NaN on either side must all fail, even though the value itself is
    // ordinary.
    for (auto [lo, hi] : {std::pair{1.0, 0.0}, std::pair{nan, 1.0}, std::pair{0.0, nan}}) {
        try {
            (void)clamp_checked(0.5, lo, hi);
            // Reached only if the call returned; without this line a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no failure for [" << lo << ", " << hi << "]";
        } catch (const InternalFailure& failure) {
            EXPECT_STREQ(failure.what(), "min > max, or either was NaN");
        }
    }
}

TEST(FloatOrder, SaturatingCastNeverLeavesTheRange) {
    EXPECT_EQ(saturating_cast<std::uint32_t>(-3.5), 0u);
    EXPECT_EQ(saturating_cast<std::uint32_t>(nan), 0u);
    EXPECT_EQ(saturating_cast<std::uint32_t>(1e30), std::numeric_limits<std::uint32_t>::max());
    // 4294967296 is 2^32, the first value too large for 32 bits, while 4294967295 on the next line
    // fits exactly.
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967296.0), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.0), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(saturating_cast<std::uint64_t>(inf), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_cast<std::int64_t>(-inf), std::numeric_limits<std::int64_t>::min());
    // 9.3e18 lies just above 2^63, about 9.22e18.
    EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    // In-range values are cut towards zero, so -7.9 gives -7 and not -8.
    EXPECT_EQ(saturating_cast<std::int32_t>(-7.9), -7);
    EXPECT_EQ(saturating_cast<std::size_t>(12.99), 12u);
}

}  // namespace
}  // namespace vorel::support
