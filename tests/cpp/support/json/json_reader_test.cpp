/*
 * Drives the JSON reader step by step and checks its values and the exact text and position of its
 * errors. Most tests are tables of input, read function and expected message, run by one helper
 * that also requires the text to end after the value. Callers ask for the next element or key,
 * then consume its value before asking again. The last tests cut documents short and nest them
 * deeply, to show that such input ends in an error at a known place.
 */
#include "support/json/json_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>

namespace vorel::support {
namespace {

// The display text of the error that reading `text` with `read` ends in
// (after which finish() must also pass), or "ok".
std::string outcome(std::string_view text, const std::function<JsonResult<void>(JsonReader&)>& read) {
    // The reader is run first and finish() only if that worked, so an error in the value is never
    // hidden by one about trailing text.
    JsonReader reader(text);
    auto result = read(reader);
    if (result) result = reader.finish();
    return result ? "ok" : result.error().display();
}

// The value of a read that must succeed.
template <class T>
T ok(JsonResult<T> result) {
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded and a
    // default value lets the test go on.
    if (!result) {
        ADD_FAILURE() << result.error().display();
        return T{};
    }
    return *std::move(result);
}

// Drops the value and keeps the error, so that reads of different types share the one signature
// the tables need.
JsonResult<void> read_f64(JsonReader& reader) {
    const auto value = reader.read_f64();
    if (!value) return std::unexpected(value.error());
    return {};
}

JsonResult<void> read_usize(JsonReader& reader) {
    const auto value = reader.read_usize();
    if (!value) return std::unexpected(value.error());
    return {};
}

JsonResult<void> read_u32(JsonReader& reader) {
    const auto value = reader.read_u32();
    if (!value) return std::unexpected(value.error());
    return {};
}

JsonResult<void> read_u64(JsonReader& reader) {
    const auto value = reader.read_u64();
    if (!value) return std::unexpected(value.error());
    return {};
}

TEST(JsonReader, ReadsNumbersCorrectlyRounded) {
    struct Row {
        const char* text;
        double value;
    };
    // Values too small for a double become zero and keep their sign, as -1e-400 does. The row with
    // many leading zeros and a further exponent must end the same way, and the 30-digit integer is
    // rounded to the nearest double.
    const Row rows[] = {
        {"3", 3.0},
        {"-0", -0.0},
        {"-0.0", -0.0},
        {" 1.5e3 ", 1500.0},
        {"1E-2", 0.01},
        {"0.30000000000000004", 0.1 + 0.2},
        {"1.7976931348623157e+308", std::numeric_limits<double>::max()},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001e-300", 0.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        JsonReader reader(row.text);
        const auto value = reader.read_f64();
        ASSERT_TRUE(value.has_value()) << value.error().display();
        // The bits are compared because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(row.value));
        EXPECT_TRUE(reader.finish().has_value());
    }
}

// The text and message are plain pointers, so strings built at run time must outlive the table
// that refers to them.
struct ErrorCase {
    const char* name;
    const char* text;
    std::function<JsonResult<void>(JsonReader&)> read;
    const char* message;
};

void expect_outcomes(std::span<const ErrorCase> rows) {
    for (const ErrorCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome(row.text, row.read), row.message);
    }
}

TEST(JsonReader, NumberErrorsNameWhatWasFoundAndExpected) {
    // For a scalar the column is that of its last character, so null fails at column 4. An array
    // or object of the wrong type is reported at its opening character. Integer reads go by how
    // the number is written: 1e3 is refused although it is whole, and so is -0.
    const ErrorCase rows[] = {
        {"float_accepts_integer", "7", read_f64, "ok"},
        {"float_rejects_null", "null", read_f64, "invalid type: null, expected f64 at line 1 column 4"},
        {"float_rejects_string", R"("1.0")", read_f64,
         R"(invalid type: string "1.0", expected f64 at line 1 column 5)"},
        {"float_out_of_range", "[1e400]",
         [](JsonReader& r) -> JsonResult<void> {
             // The array has to be opened and its first element announced before the number can be
             // read. The error then falls on the last digit of 1e400, column 6.
             if (auto opened = r.begin_array("a sequence"); !opened) return opened;
             (void)r.next_element();
             return read_f64(r);
         },
         "number out of range at line 1 column 6"},
        {"usize_accepts_integer", "2", read_usize, "ok"},
        {"usize_rejects_fraction", "2.0", read_usize,
         "invalid type: floating point `2.0`, expected usize at line 1 column 3"},
        {"usize_rejects_exponent", "1e3", read_usize,
         "invalid type: floating point `1000.0`, expected usize at line 1 column 3"},
        {"usize_rejects_negative", "-1", read_usize, "invalid value: integer `-1`, expected usize at line 1 column 2"},
        {"usize_rejects_negative_zero", "-0", read_usize,
         "invalid value: integer `-0`, expected usize at line 1 column 2"},
        {"usize_rejects_boolean", "true", read_usize,
         "invalid type: boolean `true`, expected usize at line 1 column 4"},
        {"usize_rejects_array", "[1]", read_usize, "invalid type: sequence, expected usize at line 1 column 1"},
        {"usize_rejects_object", " {}", read_usize, "invalid type: map, expected usize at line 1 column 2"},
        {"u32_largest", "4294967295", read_u32, "ok"},
        {"u32_too_large", "4294967296", read_u32,
         "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        {"u64_largest", "18446744073709551615", read_u64, "ok"},
        {"u64_too_large", "18446744073709551616", read_u64,
         "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 20"},
    };
    expect_outcomes(rows);
}

TEST(JsonReader, ReadsUnsignedIntegersExactly) {
    JsonReader reader("[0, 4294967295, 18446744073709551615, 12]");
    ASSERT_TRUE(reader.begin_array("a sequence").has_value());
    // Comparing with true asks for two things at once: that the call did not fail and that another
    // element follows.
    ASSERT_EQ(reader.next_element(), true);
    EXPECT_EQ(reader.read_u32(), 0u);
    ASSERT_EQ(reader.next_element(), true);
    EXPECT_EQ(reader.read_u32(), 4294967295u);
    ASSERT_EQ(reader.next_element(), true);
    // The largest 64-bit value has no exact double, so reading it through one would change it.
    EXPECT_EQ(reader.read_u64(), 18446744073709551615u);
    ASSERT_EQ(reader.next_element(), true);
    EXPECT_EQ(reader.read_usize(), 12u);
    // The call that answers false also takes the closing bracket, which is why finish() succeeds
    // without end_array().
    EXPECT_EQ(reader.next_element(), false);
    EXPECT_TRUE(reader.finish().has_value());
}

JsonResult<void> read_string(JsonReader& reader) {
    const auto value = reader.read_string();
    if (!value) return std::unexpected(value.error());
    return {};
}

// Gives the member function the plain signature that the tables store.
JsonResult<void> skip(JsonReader& reader) { return reader.skip_value(); }

TEST(JsonReader, SyntaxErrorsStopAtTheOffendingCharacter) {
    // An unexpected character is reported at its own position, while a text that ends early is
    // reported at the last character read, or column 0 if there was none. Columns count
    // characters, not bytes: in the last row x is the sixth character but the ninth byte. A line
    // feed starts a new line.
    const ErrorCase rows[] = {
        {"empty_text", "", skip, "end of input while parsing a value at line 1 column 0"},
        {"blank_text", " \n ", skip, "end of input while parsing a value at line 2 column 1"},
        {"not_a_value", "  x", skip, "expected value at line 1 column 3"},
        {"second_value", "1 2", skip, "trailing characters at line 1 column 3"},
        {"blanks_around", " \t\r\n[ 1 , 2 ] \n", skip, "ok"},
        {"trailing_comma_in_array", "[1,]", skip, "trailing comma at line 1 column 4"},
        {"trailing_comma_in_object", R"({"a":1 , })", skip, "trailing comma at line 1 column 10"},
        {"missing_comma", "[1 2]", skip, "expected `,` or `]` at line 1 column 4"},
        {"missing_comma_in_object", R"({"a":1 "b":2})", skip, "expected `,` or `}` at line 1 column 8"},
        {"missing_colon", R"({"a" 1})", skip, "expected `:` at line 1 column 6"},
        {"unquoted_key", "{a:1}", skip, "key must be a string at line 1 column 2"},
        {"unclosed_array", "[1,2", skip, "end of input while parsing an array at line 1 column 4"},
        {"unclosed_object", R"({"a":1)", skip, "end of input while parsing an object at line 1 column 6"},
        {"leading_zero", "01", skip, "invalid number at line 1 column 2"},
        {"bare_minus", "-", skip, "invalid number at line 1 column 1"},
        {"no_fraction_digits", "1.", skip, "invalid number at line 1 column 2"},
        {"no_exponent_digits", "1e+", skip, "invalid number at line 1 column 3"},
        {"plus_sign", "+1", skip, "expected value at line 1 column 1"},
        {"cut_literal", "nul", skip, "end of input while parsing a value at line 1 column 3"},
        {"wrong_literal", "trux", skip, "invalid literal at line 1 column 4"},
        {"unclosed_string", R"("abc)", read_string, "end of input while parsing a string at line 1 column 4"},
        {"bad_escape", R"("a\x")", read_string, "invalid escape at line 1 column 4"},
        {"bad_hex_escape", R"("\u12g4")", read_string, "invalid escape at line 1 column 6"},
        {"lone_high_surrogate", R"("\ud800x")", read_string, "unpaired surrogate in string escape at line 1 column 7"},
        {"lone_low_surrogate", R"("\udc00")", read_string, "unpaired surrogate in string escape at line 1 column 7"},
        {"control_character", "\"a\tb\"", read_string, "control character in string at line 1 column 3"},
        {"invalid_utf8", "\"a\xFF\"", read_string, "invalid UTF-8 in string at line 1 column 3"},
        {"position_on_later_line", "[\n  1,\n  x]", skip, "expected value at line 3 column 3"},
        {"column_counts_characters", "\"\xC3\xA9\xE2\x82\xAC\" x", read_string,
         "trailing characters at line 1 column 6"},
    };
    expect_outcomes(rows);
}

TEST(JsonReader, DecodesStringEscapes) {
    // The raw literal keeps the backslashes, so the reader and not the compiler decodes them. The
    // pair d83d de00 joins into one character: 0x10000 + 0x3d * 0x400 + 0x200 = 0x1f600, four
    // bytes in UTF-8.
    JsonReader reader(R"("a\"b\\c\/d\b\f\n\r\t\u00e9\u20AC\ud83d\ude00\u0000")");
    // The zero character is added separately, since a string built from a literal would stop at
    // it.
    const std::string expected = std::string("a\"b\\c/d\b\f\n\r\t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") + '\0';
    EXPECT_EQ(reader.read_string(), expected);
}

TEST(JsonReader, ReadsObjectsMemberByMember) {
    JsonReader reader(R"({ "a\u0062" : [true, null], "c": "d" })");
    ASSERT_TRUE(reader.begin_object("a map").has_value());
    EXPECT_EQ(ok(reader.next_key()), std::optional<std::string_view>("ab"));
    ASSERT_TRUE(reader.begin_array("a sequence").has_value());
    ASSERT_EQ(reader.next_element(), true);
    EXPECT_EQ(reader.read_bool(), true);
    ASSERT_EQ(reader.next_element(), true);
    EXPECT_TRUE(reader.read_null().has_value());
    EXPECT_EQ(reader.next_element(), false);
    EXPECT_EQ(ok(reader.next_key()), std::optional<std::string_view>("c"));
    EXPECT_EQ(reader.read_string(), "d");
    // An empty optional marks the end of the object and is not an error. The closing brace has
    // been consumed by then, so finish() can follow.
    EXPECT_EQ(ok(reader.next_key()), std::nullopt);
    EXPECT_TRUE(reader.finish().has_value());
}

// Walks an object whose keys are numbers in quotes. It returns on the first error or when no key
// is left.
JsonResult<void> read_numeric_keys(JsonReader& reader) {
    if (auto opened = reader.begin_object("a map"); !opened) return opened;
    for (;;) {
        const auto key = reader.next_numeric_key();
        if (!key) return std::unexpected(key.error());
        if (!*key) return {};
        // The value must be consumed before the next key can be asked for, even though it is not
        // wanted.
        if (auto skipped = reader.skip_value(); !skipped) return skipped;
    }
}

TEST(JsonReader, NumericKeysMustBeBareDigitsInQuotes) {
    // A key that does not begin like a number fails at its first character, column 3. One that
    // begins like a number but is negative or fractional gets the error of an integer read.
    // Characters after the digits, even a blank, fail at the first of them, column 5 for 12a.
    const ErrorCase rows[] = {
        {"digits", R"({"5":1,"12":2,"0":3})", read_numeric_keys, "ok"},
        {"letter", R"({"a":1})", read_numeric_keys,
         "invalid value: expected key to be a number in quotes at line 1 column 3"},
        {"blank_before_digits", R"({" 5":1})", read_numeric_keys,
         "invalid value: expected key to be a number in quotes at line 1 column 3"},
        {"empty", R"({"":1})", read_numeric_keys,
         "invalid value: expected key to be a number in quotes at line 1 column 3"},
        {"negative", R"({"-3":1})", read_numeric_keys,
         "invalid value: integer `-3`, expected usize at line 1 column 4"},
        {"fraction", R"({"1.5":1})", read_numeric_keys,
         "invalid type: floating point `1.5`, expected usize at line 1 column 5"},
        {"text_after_digits", R"({"12a":1})", read_numeric_keys, "expected `\"` after the number at line 1 column 5"},
        {"blank_after_digits", R"({"12 ":1})", read_numeric_keys, "expected `\"` after the number at line 1 column 5"},
        {"cut_after_quote", R"({")", read_numeric_keys, "end of input while parsing a string at line 1 column 2"},
    };
    expect_outcomes(rows);

    // The largest 64-bit number must come through a quoted key unchanged too.
    JsonReader reader(R"({"7":null,"18446744073709551615":null})");
    ASSERT_TRUE(reader.begin_object("a map").has_value());
    EXPECT_EQ(ok(reader.next_numeric_key()), std::optional<std::uint64_t>(7));
    ASSERT_TRUE(reader.read_null().has_value());
    EXPECT_EQ(ok(reader.next_numeric_key()), std::optional<std::uint64_t>(18446744073709551615u));
}

TEST(JsonReader, ClosingAfterTheWantedContentRejectsMore) {
    // Reads two elements and then closes with end_array() instead of asking for a third, so that
    // anything further is an error.
    const auto two_elements = [](JsonReader& r) -> JsonResult<void> {
        if (auto opened = r.begin_array("a pair"); !opened) return opened;
        for (int i = 0; i < 2; ++i) {
            // A failed call and an early end are both turned into one error made by the caller at
            // the reader's present position.
            if (auto more = r.next_element(); !more || !*more) return std::unexpected(r.error("too short"));
            if (auto skipped = r.skip_value(); !skipped) return skipped;
        }
        return r.end_array();
    };
    // The same idea for objects: one member is read and end_object() must find the brace next.
    const auto one_member = [](JsonReader& r) -> JsonResult<void> {
        if (auto opened = r.begin_object("a map"); !opened) return opened;
        if (auto key = r.next_key(); !key || !*key) return std::unexpected(r.error("no member"));
        if (auto skipped = r.skip_value(); !skipped) return skipped;
        return r.end_object();
    };
    // The two closings stop at different places. For an array the surplus element itself is
    // reported, column 6 in [1,2,3], while for an object it is the comma before the second member,
    // column 7.
    const ErrorCase rows[] = {
        {"pair", "[1, 2 ]", two_elements, "ok"},
        {"extra_element", "[1,2,3]", two_elements, "trailing characters at line 1 column 6"},
        {"trailing_comma", "[1,2,]", two_elements, "trailing comma at line 1 column 6"},
        {"not_an_array", "true", two_elements, "invalid type: boolean `true`, expected a pair at line 1 column 4"},
        {"one_member", R"({"a":1})", one_member, "ok"},
        {"second_member", R"({"a":1,"b":2})", one_member, "expected `}` at line 1 column 7"},
    };
    expect_outcomes(rows);
}

TEST(JsonReader, SkipsEveryKindOfValueAndChecksItsSyntax) {
    // Skipping a value still checks it in full, at any depth shown here. In the row with 01 the
    // error falls on the digit after the leading zero, and a brace that comes where the inner
    // array should close is reported as a missing comma or bracket.
    const ErrorCase rows[] = {
        {"nested", R"({"a":[1,-2.5e3,{"b\"":null}],"c":{},"d":[],"e":"\u00e9","f":[[true,false]]})", skip, "ok"},
        {"bad_number_inside", R"({"a":[1,01]})", skip, "invalid number at line 1 column 10"},
        {"bad_escape_inside", R"([{"a":"\q"}])", skip, "invalid escape at line 1 column 9"},
        {"unclosed_inside", R"({"a":[1,{"b":2}})", skip, "expected `,` or `]` at line 1 column 16"},
        {"cut_inside", R"({"a":[1,{"b":2})", skip, "end of input while parsing an array at line 1 column 15"},
    };
    expect_outcomes(rows);
}

TEST(JsonReader, EveryCutOfADocumentEndsWithAnError) {
    const std::string document =
        R"({"a":[1,-2.5e-3,{"b\"\u00e9\ud83d\ude00":null}],"c":{"d":[true,false,[]]},"e":"x\ny","f":0})";
    // The full document has to pass first; otherwise the cuts below could fail for an unrelated
    // reason.
    ASSERT_EQ(outcome(document, skip), "ok");
    // The length stops one short of the full text. The document is an object, so no shorter piece
    // is complete, whereas a bare number such as 12 would still be valid when cut.
    for (std::size_t length = 0; length < document.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_NE(outcome(std::string_view(document).substr(0, length), skip), "ok");
    }
}

// A depth of 2 gives [[]].
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Opens arrays by hand through the public calls, so that the depth limit is tested for them as
// well as for skip_value().
JsonResult<void> open_nested_arrays(JsonReader& reader) {
    std::size_t depth = 0;
    for (;;) {
        // Peeking reports the kind of the coming value and leaves it to be opened by the call
        // below.
        const auto kind = reader.peek_kind();
        if (!kind) return std::unexpected(kind.error());
        if (*kind != JsonKind::array) break;
        if (auto opened = reader.begin_array("a sequence"); !opened) return opened;
        ++depth;
        if (auto more = reader.next_element(); !more) return std::unexpected(more.error());
        else if (!*more) break;
    }
    // The innermost array was closed when next_element() answered false, so one fewer remains: a
    // depth of 3 needs two calls here.
    for (std::size_t i = 1; i < depth; ++i) {
        if (auto closed = reader.end_array(); !closed) return closed;
    }
    return {};
}

TEST(JsonReader, NestingBeyond127LevelsFails) {
    // The object takes the first level, so the 127th bracket is level 128. The text before the
    // brackets is 11 characters long, which puts the error at column 11 + 127 = 138.
    const std::string deep_inside_member = R"({"skipped":)" + nested_arrays(128) + "}";
    const auto skip_member = [](JsonReader& r) -> JsonResult<void> {
        if (auto opened = r.begin_object("a map"); !opened) return opened;
        if (auto key = r.next_key(); !key) return std::unexpected(key.error());
        if (auto skipped = r.skip_value(); !skipped) return skipped;
        return r.end_object();
    };
    // These strings are named so that the pointers stored in the table stay valid while it is run.
    const std::string deep_127 = nested_arrays(127);
    const std::string deep_128 = nested_arrays(128);
    // One object and 126 arrays make exactly 127 levels, the deepest nesting accepted.
    const std::string deep_member_127 = R"({"skipped":)" + nested_arrays(126) + "}";
    const ErrorCase rows[] = {
        {"read_127", deep_127.c_str(), open_nested_arrays, "ok"},
        {"read_128", deep_128.c_str(), open_nested_arrays, "recursion limit exceeded at line 1 column 128"},
        {"skip_127", deep_127.c_str(), skip, "ok"},
        {"skip_128", deep_128.c_str(), skip, "recursion limit exceeded at line 1 column 128"},
        {"skipped_member_127", deep_member_127.c_str(), skip_member, "ok"},
        {"skipped_member_counts_its_object", deep_inside_member.c_str(), skip_member,
         "recursion limit exceeded at line 1 column 138"},
    };
    expect_outcomes(rows);
}

TEST(JsonReader, DeepInputEndsWithAnErrorNotACrash) {
    // The error must come at the 128th bracket, long before the million is used up, so the stack
    // depth does not grow with the input.
    const std::string very_deep = std::string(1'000'000, '[');
    EXPECT_EQ(outcome(very_deep, skip), "recursion limit exceeded at line 1 column 128");
    const std::string deep_objects = [] {
        std::string text;
        // Each round adds five characters, so the brace of the 128th object stands at column 127 *
        // 5 + 1 = 636. Objects count against the same limit as arrays.
        for (int i = 0; i < 100'000; ++i) text += R"({"a":)";
        return text;
    }();
    EXPECT_EQ(outcome(deep_objects, skip), "recursion limit exceeded at line 1 column 636");
}

}  // namespace
}  // namespace vorel::support
