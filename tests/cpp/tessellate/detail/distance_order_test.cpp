/*
 * Checks that root_not_above(a, b) gives the same answer as comparing the rounded square roots of
 * a and b. That differs from a <= b: a root halves relative gaps, so neighbouring doubles can
 * share one, and then the answer is true in both orders. A table covers the ends of the double
 * range, and a random run covers near ties.
 */
#include "tessellate/detail/distance_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vorel::tessellate::detail {
namespace {

// The order the distances themselves give.
bool roots_in_order(double a, double b) { return std::sqrt(a) <= std::sqrt(b); }

TEST(RootOrder, DecidesAsTheRoundedRootsOnEdgeCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // min() is the least positive normal double, not the most negative value.
    const double least_normal = std::numeric_limits<double>::min();
    const double most = std::numeric_limits<double>::max();
    struct Row {
        std::string name;
        double a;
        double b;
    };
    // Comparisons with NaN are false, so both NaN rows expect false in either order. Two
    // infinities compare as equal.
    const std::vector<Row> rows{
        {"equal", 2.0, 2.0},
        {"next above, same root", std::nextafter(2.0, 3.0), 2.0},
        {"next below", std::nextafter(2.0, 1.0), 2.0},
        {"four ulps above", 2.0 * (1.0 + 0x1p-51), 2.0},
        {"zero against subnormal", tiny, 0.0},
        {"subnormal neighbours", 2.0 * tiny, tiny},
        {"just above the least normal", std::nextafter(least_normal, 1.0), least_normal},
        {"NaN first", nan, 1.0},
        {"NaN second", 1.0, nan},
        {"infinity against the largest", inf, most},
        {"largest against its neighbour", most, std::nextafter(most, 0.0)},
        {"both infinite", inf, inf},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(root_not_above(row.a, row.b), roots_in_order(row.a, row.b));
        EXPECT_EQ(root_not_above(row.b, row.a), roots_in_order(row.b, row.a));
    }
}

TEST(RootOrder, DecidesAsTheRoundedRootsNearTies) {
    std::mt19937_64 random(90);
    // The factor below stays under 2, so b lies between 2^-300 and 2^301 and stepping upwards
    // cannot overflow.
    std::uniform_real_distribution<double> exponent(-300.0, 300.0);
    std::uniform_int_distribution<int> steps(0, 40);
    for (int k = 0; k < 200000; ++k) {
        const double b = std::pow(2.0, exponent(random)) * (1.0 + std::ldexp(static_cast<double>(k % 977), -10));
        double a = b;
        // Zero to 40 steps up from b; zero leaves an exact tie.
        for (int s = steps(random); s > 0; --s) a = std::nextafter(a, std::numeric_limits<double>::infinity());
        ASSERT_EQ(root_not_above(a, b), roots_in_order(a, b)) << a << " " << b;
        ASSERT_EQ(root_not_above(b, a), roots_in_order(b, a)) << a << " " << b;
    }
}

}  // namespace
}  // namespace vorel::tessellate::detail
