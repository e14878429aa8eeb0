#pragma once

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "support/check.h"

namespace vorel::support {

// IEEE 754 totalOrder: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
// Used wherever floats are sorted, so that NaN never breaks a sort.
[[nodiscard]] inline std::strong_ordering total_cmp(double a, double b) {
    auto key = [](double x) {
        auto bits = std::bit_cast<std::int64_t>(x);
        return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
    };
    return key(a) <=> key(b);
}

// Smaller of two values, ignoring a NaN argument (NaN only when both are).
[[nodiscard]] inline double min_ignoring_nan(double a, double b) { return std::fmin(a, b); }
// Larger of two values, ignoring a NaN argument (NaN only when both are).
[[nodiscard]] inline double max_ignoring_nan(double a, double b) { return std::fmax(a, b); }

// Clamps x into [lo, hi]; a NaN x stays NaN. Requires lo <= hi.
[[nodiscard]] inline double clamp_keep_nan(double x, double lo, double hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

// Clamps x into [lo, hi]; an internal failure when lo > hi or either bound
// is NaN. A NaN x stays NaN.
[[nodiscard]] inline double clamp_checked(double x, double lo, double hi) {
    VOREL_CHECK(lo <= hi, "min > max, or either was NaN");
    return clamp_keep_nan(x, lo, hi);
}

// Float to integer conversion that never casts out of range: NaN gives 0,
// values beyond the target's range give its minimum or maximum, and the
// fraction is truncated toward zero.
template <class Integer>
[[nodiscard]] Integer saturating_cast(double x) {
    static_assert(std::is_integral_v<Integer>);
    if (std::isnan(x)) return 0;
    // Both limits are powers of two (or zero) and so exact as doubles; max + 1
    // is formed as (max / 2 + 1) * 2, with a whole-number halving, so that it
    // does not overflow the integer type.
    constexpr double lower = static_cast<double>(std::numeric_limits<Integer>::min());
    // NOLINTNEXTLINE(bugprone-integer-division)
    constexpr double upper_exclusive = static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1) * 2.0;
    if (x <= lower) return std::numeric_limits<Integer>::min();
    if (x >= upper_exclusive) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(x);
}

}  // namespace vorel::support
