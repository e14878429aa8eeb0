/*
 * Checks the sine and cosine that sin_cos returns together against std::sin and std::cos. Up to
 * sin_cos_reach they may stray by a few units in the last place. For the far arguments tested they
 * must equal the library's values exactly, and for NaN and infinities both must be NaN.
 */
#include "tessellate/detail/sin_cos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace vorel::tessellate::detail {
namespace {

// Units of 2^-52 of the larger of 1 and |expected|, as far as `got` strays.
double ulps_off(double got, double expected) {
    // The floor of 1 makes this an absolute error near the zeros of sine and cosine, where a
    // relative one would blow up. A miss of 4.44e-16 counts as 2.
    return std::fabs(got - expected) / (std::numeric_limits<double>::epsilon() * std::fmax(1.0, std::fabs(expected)));
}

TEST(SinCos, FollowsTheLibraryWithinAFewUnitsInTheLastPlace) {
    constexpr double pi = std::numbers::pi;
    struct Row {
        std::string name;
        double lo;
        double hi;
    };
    // Each quadrant and the quarter turns between them, the angles of
    // charts a few turns out, and far ones near the reduction's reach.
    const std::vector<Row> rows{
        {"first turn", -2.0 * pi, 2.0 * pi},
        {"around a quarter turn", pi / 2 - 1e-6, pi / 2 + 1e-6},
        {"tiny angles", -1e-9, 1e-9},
        {"a few turns out", -40.0, 40.0},
        {"near the reach", 0.99 * sin_cos_reach, sin_cos_reach},
    };
    std::mt19937_64 random(7);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::uniform_real_distribution<double> angle(row.lo, row.hi);
        double worst = 0.0;
        for (int i = 0; i < 20000; ++i) {
            const double x = angle(random);
            const SinCos got = sin_cos(x);
            worst = std::fmax(worst, std::fmax(ulps_off(got.sin, std::sin(x)), ulps_off(got.cos, std::cos(x))));
        }
        EXPECT_LE(worst, 4.0);
    }
    // pi / 2 as a double is not the exact quarter turn, and its cosine is about 6e-17, so the
    // library's value is expected and not 0.
    for (const double x : {0.0, -0.0, pi / 4, pi / 2, pi, -pi, 3 * pi / 2}) {
        EXPECT_LE(ulps_off(sin_cos(x).sin, std::sin(x)), 1.0) << x;
        EXPECT_LE(ulps_off(sin_cos(x).cos, std::cos(x)), 1.0) << x;
    }
}

TEST(SinCos, FarAndNonFiniteArgumentsAreTheLibrarys) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {1e7, -3e12, 1e300}) {
        EXPECT_EQ(sin_cos(x).sin, std::sin(x)) << x;
        EXPECT_EQ(sin_cos(x).cos, std::cos(x)) << x;
    }
    for (const double x : {nan, inf, -inf}) {
        // NaN is unequal to itself, so EXPECT_EQ could not be used here.
        EXPECT_TRUE(std::isnan(sin_cos(x).sin)) << x;
        EXPECT_TRUE(std::isnan(sin_cos(x).cos)) << x;
    }
}

}  // namespace
}  // namespace vorel::tessellate::detail
