/*
 * Checks how doubles are turned into text and back. The display form writes plain digits without
 * an exponent, the debug form keeps a mark that the value is a float, and a separate call exposes
 * the shortest digits with their decimal exponent. The display text must parse back to the same
 * bits, which ties writer and parser together.
 */
#include "support/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace vorel::support {
namespace {

// One value with both of its texts. They differ for whole numbers, 1 against 1.0, and for very
// small or large ones.
struct FloatCase {
    const char* name;
    double value;
    const char* display;
    const char* debug;
};

constexpr double inf = std::numeric_limits<double>::infinity();

// The debug form switches to an exponent below 1e-4 and from 1e16 on: 0.0001 stays plain, while
// 1.5e-5 and 1e16 do not.
const FloatCase float_cases[] = {
    {"one", 1.0, "1", "1.0"},
    {"half", 0.5, "0.5", "0.5"},
    {"tiny", 1e-10, "0.0000000001", "1e-10"},
    {"huge", 1e21, "1000000000000000000000", "1e21"},
    {"negative_zero", -0.0, "-0", "-0.0"},
    {"zero", 0.0, "0", "0.0"},
    {"infinity", inf, "inf", "inf"},
    {"negative_infinity", -inf, "-inf", "-inf"},
    {"nan", std::nan(""), "NaN", "NaN"},
    {"tenth", 0.1, "0.1", "0.1"},
    {"fraction", -2.5, "-2.5", "-2.5"},
    {"debug_lower_bound", 1e-4, "0.0001", "0.0001"},
    {"debug_below_bound", 1.5e-5, "0.000015", "1.5e-5"},
    {"debug_upper_bound", 1e16, "10000000000000000", "1e16"},
    {"below_upper_bound", 1234567890123456.0, "1234567890123456", "1234567890123456.0"},
    {"pi", 3.141592653589793, "3.141592653589793", "3.141592653589793"},
};

TEST(FloatText, DisplayAndDebugForms) {
    for (const FloatCase& row : float_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(display_float(row.value), row.display);
        EXPECT_EQ(debug_float(row.value), row.debug);
    }
}

TEST(FloatText, LargestDoubleIsWrittenInFull) {
    const double largest = std::numeric_limits<double>::max();
    // The 17 shortest digits followed by 292 zeros make up the 309 digits of the number.
    EXPECT_EQ(display_float(largest), "17976931348623157" + std::string(292, '0'));
    EXPECT_EQ(debug_float(largest), "1.7976931348623157e308");
}

TEST(FloatText, DisplayFormReadsBackBitForBit) {
    const double values[] = {0.1, 1.0 / 3.0, 5e-324, 2.2250738585072014e-308, 123456.789e10, -7.25e-7};
    for (double value : values) {
        double back = 0.0;
        ASSERT_TRUE(parse_float(display_float(value), back));
        // Comparing bits is stricter than ==, which would accept a zero of the wrong sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value));
    }
}

TEST(FloatText, ShortestDigitsAndTheirExponent) {
    // The value is 0.DIGITS times 10^exponent, with the sign apart: 100 is 0.1 * 10^3, so digits 1
    // and exponent 3, and 5e-324 is 0.5 * 10^-323. Zero has digit 0 and exponent 1.
    struct Row {
        const char* name;
        double value;
        bool negative;
        const char* digits;
        int exponent;
    };
    const Row rows[] = {
        {"zero", 0.0, false, "0", 1},
        {"negative_zero", -0.0, true, "0", 1},
        {"tenth", 0.1, false, "1", 0},
        {"hundred", -100.0, true, "1", 3},
        {"seventeen_digits", 0.1 + 0.2, false, "30000000000000004", 0},
        {"largest", std::numeric_limits<double>::max(), false, "17976931348623157", 309},
        {"smallest_subnormal", std::numeric_limits<double>::denorm_min(), false, "5", -323},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DecimalDigits digits = shortest_digits(row.value);
        EXPECT_EQ(digits.negative, row.negative);
        EXPECT_EQ(digits.digits(), row.digits);
        EXPECT_EQ(digits.exponent, row.exponent);
    }
}

TEST(FloatText, ParseRejectsPartialAndSignedTexts) {
    double value = 0.0;
    // The whole text must be a number: blanks, a leading plus or leftover characters make the
    // parse fail, while a leading minus is accepted.
    EXPECT_FALSE(parse_float("", value));
    EXPECT_FALSE(parse_float("1.5x", value));
    EXPECT_FALSE(parse_float("+1", value));
    EXPECT_FALSE(parse_float(" 1", value));
    EXPECT_TRUE(parse_float("-1.5e3", value));
    EXPECT_EQ(value, -1500.0);
}

}  // namespace
}  // namespace vorel::support
