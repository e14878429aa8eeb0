/*
 * Checks the text that JsonWriter produces and what it refuses to write. A writer is fed a
 * sequence of calls and gives up its text, or an error, through finish, which is called on a moved
 * writer and so ends its use. Unwritable data, such as NaN or bytes that are not UTF-8, does not
 * interrupt the calls and shows up as the error from finish. Calls in an impossible order throw
 * InternalFailure at once instead. Several tests read the text back with JsonReader or compare it
 * with a second way of formatting to prove that nothing was lost.
 */
#include "support/json/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/check.h"
#include "support/float_text.h"
#include "support/json/json_reader.h"

namespace vorel::support {
namespace {

// Uses EXPECT rather than ASSERT, since ASSERT needs a function returning void. The fallback to an
// empty string then makes a refused number fail the caller's comparison instead of reading a
// missing value.
std::string written_number(double value) {
    JsonWriter writer;
    writer.number(value);
    auto text = std::move(writer).finish();
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

struct NumberCase {
    const char* name;
    double value;
    const char* text;
};

// The rows sit on both sides of the switch between layouts. 1e-5 is still plain, while the next
// double below it has leading exponent -6 and becomes 9.999999999999999e-6. 9999999999999998.0 is
// plain and 1e16 is written 1e+16. Whole numbers keep ".0" in the plain layout, the exponent
// layout shows its sign but adds no ".0", and negative zero keeps its minus.
const NumberCase number_cases[] = {
    {"one", 1.0, "1.0"},
    {"zero", 0.0, "0.0"},
    {"negative_zero", -0.0, "-0.0"},
    {"ten", 10.0, "10.0"},
    {"half", 0.5, "0.5"},
    {"negative_fraction", -1234.5, "-1234.5"},
    {"hundred_thousandth", 1e-5, "0.00001"},
    {"smallest_plain_magnitude", 1.5e-5, "0.000015"},
    {"millionth", 1e-6, "1e-6"},
    {"small_exponent_with_digits", -2.5e-9, "-2.5e-9"},
    {"largest_plain_magnitude", 9999999999999998.0, "9999999999999998.0"},
    {"just_below_hundred_thousandth", std::nextafter(1e-5, 0.0), "9.999999999999999e-6"},
    {"integral_with_sixteen_digits", -4503599627370497.0, "-4503599627370497.0"},
    {"seventeen_digits_after_zeros", std::nextafter(1e-5, 1.0), "0.000010000000000000003"},
    {"ten_to_the_sixteenth", 1e16, "1e+16"},
    {"large_exponent_with_digits", 1.2345678901234568e20, "1.2345678901234568e+20"},
    {"largest_double", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {"smallest_subnormal", std::numeric_limits<double>::denorm_min(), "5e-324"},
    {"shortest_digits", 0.1 + 0.2, "0.30000000000000004"},
};

TEST(JsonWriter, WritesNumbersInTheFixedLayout) {
    for (const NumberCase& row : number_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(written_number(row.value), row.text);
    }
}

TEST(JsonWriter, NumbersReadBackBitForBit) {
    // Random bit patterns cover every exponent, subnormals included.
    std::mt19937_64 random(20240611);
    // Limits, both zeros and the two layout boundaries go in first, because random patterns would
    // hardly ever hit them.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  1e-5,
                                  1e16,
                                  0.1};
    while (values.size() < 20000) {
        const double value = std::bit_cast<double>(random());
        // Patterns for NaN and infinity are dropped, as a writer made without options refuses them
        // and the whole text would be lost.
        if (std::isfinite(value)) values.push_back(value);
    }
    JsonWriter writer;
    writer.begin_array();
    for (double value : values) writer.number(value);
    writer.end_array();
    const auto text = std::move(writer).finish();
    ASSERT_TRUE(text.has_value());

    JsonReader reader(*text);
    ASSERT_TRUE(reader.begin_array("a sequence").has_value());
    for (double value : values) {
        // The result is compared with true directly, so an error fails the check as well as an
        // early end. ASSERT stops at the first bad value, which keeps one fault from producing
        // thousands of messages.
        ASSERT_EQ(reader.next_element(), true);
        const auto back = reader.read_f64();
        ASSERT_TRUE(back.has_value()) << back.error().display();
        // Compares bit patterns because == treats 0.0 and -0.0 as equal and would miss a lost
        // sign.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value)) << value;
    }
    EXPECT_EQ(reader.next_element(), false);
    EXPECT_TRUE(reader.finish().has_value());
}

TEST(JsonWriter, NumberLayoutFollowsTheShortestDigits) {
    // The writer formats plain numbers on its own fast path; the layout must
    // stay the shortest digits' one, plain exactly for leading exponents
    // -5..15. Values are spread over decades around both ends of that range.
    std::mt19937_64 random(1129);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // Decades -8 to 18 reach three beyond each end of the plain range, so both layouts are
    // exercised.
    std::uniform_int_distribution<int> decade(-8, 18);
    for (int i = 0; i < 20000; ++i) {
        double value = mantissa(random) * std::pow(10.0, decade(random));
        // Every third value moves one double towards zero and every second one is negated, which
        // gives neighbours of the drawn values and both signs. The step comes before the negation,
        // while the value is still positive.
        if (i % 3 == 0) value = std::nextafter(value, 0.0);
        if (i % 2 == 0) value = -value;
        const DecimalDigits digits = shortest_digits(value);
        // The digits' exponent is one above that of the leading digit: for 1e-5 it is -4, giving a
        // leading exponent of -5, the lowest that is still plain.
        const int leading_exponent = digits.exponent - 1;
        std::string expected;
        if (leading_exponent >= -5 && leading_exponent <= 15) {
            append_positional(expected, digits, true);
        } else {
            append_exponential(expected, digits, true);
        }
        ASSERT_EQ(written_number(value), expected) << debug_float(value);
    }
}

// The calls after the refused number must still be accepted, so code that writes a large value
// need not check each step and can rely on finish.
TEST(JsonWriter, RefusesNonFiniteNumbersByName) {
    struct Row {
        const char* name;
        double value;
        const char* message;
    };
    const Row rows[] = {
        {"nan", std::nan(""), "cannot write the non-finite number NaN as JSON"},
        {"infinity", std::numeric_limits<double>::infinity(), "cannot write the non-finite number inf as JSON"},
        {"negative_infinity", -std::numeric_limits<double>::infinity(),
         "cannot write the non-finite number -inf as JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        JsonWriter writer;
        writer.begin_object();
        writer.key("start");
        writer.number(row.value);
        writer.key("end");
        writer.number(1.0);
        writer.end_object();
        const auto text = std::move(writer).finish();
        ASSERT_FALSE(text.has_value());
        EXPECT_EQ(text.error().kind, JsonWriteError::Kind::non_finite_number);
        EXPECT_EQ(text.error().display(), row.message);
    }
}

// The option trades the error for a loss: NaN and both infinities all become null and cannot be
// told apart when read back. Finite numbers keep their usual layout.
TEST(JsonWriter, WritesNonFiniteNumbersAsNullWhenMadeSo) {
    JsonWriter writer(JsonWriter::NonFinite::null);
    writer.begin_array();
    writer.number(std::nan(""));
    writer.number(std::numeric_limits<double>::infinity());
    writer.number(-std::numeric_limits<double>::infinity());
    writer.number(1e20);
    writer.end_array();
    const auto text = std::move(writer).finish();
    ASSERT_TRUE(text.has_value()) << text.error().display();
    EXPECT_EQ(*text, "[null,null,null,1e+20]");
    // A string that is not UTF-8 is still refused.
    JsonWriter strings(JsonWriter::NonFinite::null);
    strings.string("\xff");
    EXPECT_EQ(std::move(strings).finish().error().kind, JsonWriteError::Kind::invalid_utf8);
}

// Two different refusals are needed here: the message names -inf, which shows that the later NaN
// did not overwrite it.
TEST(JsonWriter, KeepsTheFirstRefusal) {
    JsonWriter writer;
    writer.begin_array();
    writer.number(-std::numeric_limits<double>::infinity());
    writer.number(std::nan(""));
    writer.end_array();
    const auto text = std::move(writer).finish();
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().display(), "cannot write the non-finite number -inf as JSON");
}

TEST(JsonWriter, WritesCompactStructure) {
    JsonWriter writer;
    writer.begin_object();
    writer.key("alphas");
    writer.begin_array();
    writer.begin_array();
    writer.end_array();
    writer.begin_array();
    writer.unsigned_integer(0);
    // The largest 64-bit unsigned value, 2^64 - 1. A double cannot hold it exactly, so it would
    // come out changed if integers were written by way of floating point.
    writer.unsigned_integer(18446744073709551615u);
    writer.end_array();
    writer.end_array();
    writer.key("cells");
    writer.begin_object();
    // JSON member names are strings, so a numeric key is written in quotes, as "12".
    writer.key(std::uint64_t{12});
    writer.begin_object();
    writer.key("Face");
    writer.null();
    writer.end_object();
    writer.end_object();
    writer.key("flags");
    writer.begin_array();
    writer.boolean(true);
    writer.boolean(false);
    writer.string("x");
    writer.number(2.5);
    writer.end_array();
    writer.end_object();
    // The expected text also pins the commas: none after an opening bracket or after a key, one
    // between neighbours, including after a nested array or object has closed.
    EXPECT_EQ(std::move(writer).finish(),
              R"({"alphas":[[],[0,18446744073709551615]],"cells":{"12":{"Face":null}},"flags":[true,false,"x",2.5]})");
}

TEST(JsonWriter, EscapesStringsSoThatTheyReadBack) {
    // The zero byte is appended as a character of its own, because a string built from a plain
    // literal would end at it. The last bytes are characters of two, three and four bytes in
    // UTF-8.
    const std::string original = std::string("quote\" backslash\\ tab\t newline\n nul") + '\0' +
                                 " bell\x07 unicode \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    JsonWriter writer;
    writer.string(original);
    const auto text = std::move(writer).finish();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, std::string(R"("quote\" backslash\\ tab\t newline\n nul\u0000 bell\u0007 unicode )") +
                         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"");
    JsonReader reader(*text);
    EXPECT_EQ(reader.read_string(), original);
}

TEST(JsonWriter, RefusesStringsThatAreNotUtf8) {
    // The first byte cannot occur in UTF-8 at all, and the second text ends in a lead byte whose
    // continuation is missing. The surrogate and the overlong form have well-formed lead and
    // continuation bytes, so a check of byte patterns alone would let them pass.
    const std::string bad_texts[] = {"\xFF", "a\xC3", "\xED\xA0\x80" /* surrogate */, "\xC0\xAF" /* overlong */};
    for (const std::string& bad : bad_texts) {
        JsonWriter writer;
        writer.begin_object();
        // The bad text is used as a key, so names are shown to be checked as well as string
        // values.
        writer.key(bad);
        writer.null();
        writer.end_object();
        const auto text = std::move(writer).finish();
        ASSERT_FALSE(text.has_value());
        EXPECT_EQ(text.error().kind, JsonWriteError::Kind::invalid_utf8);
    }
}

TEST(JsonWriter, MisuseIsAnInternalFailure) {
    {
        JsonWriter writer;
        writer.begin_object();
        EXPECT_THROW(writer.number(1.0), InternalFailure);  // a value needs a key
    }
    {
        JsonWriter writer;
        writer.begin_array();
        // The calls that throw leave the array open, so the same writer can go on to show that
        // finish refuses an unclosed container.
        EXPECT_THROW(writer.key("a"), InternalFailure);
        EXPECT_THROW(writer.end_object(), InternalFailure);
        EXPECT_THROW((void)std::move(writer).finish(), InternalFailure);  // still open
    }
    {
        JsonWriter writer;
        writer.null();
        EXPECT_THROW(writer.null(), InternalFailure);  // one value only
    }
}

}  // namespace
}  // namespace vorel::support
