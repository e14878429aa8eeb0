#include "exchange/step/part21/parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "exchange/step/part21/part21_text.h"

namespace vorel::exchange::step::part21 {
namespace {

using testing::file_with;
using testing::first_param;
using testing::parsed;

// One refused text with the error due for it. The message is a borrowed pointer, so the string
// behind it has to outlive the table.
struct ErrorCase {
    const char* name;
    std::string text;
    std::uint32_t line;
    std::uint32_t column;
    const char* message;
};

// The line and column just past the last byte of `text`.
std::pair<std::uint32_t, std::uint32_t> end_of(const std::string& text) {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    for (char c : text) {
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// Kept at namespace scope because rows of the error table hold c_str() pointers into these
// strings.
const std::string list_end = "expected ')' to close the parameter list";
const std::string body = "expected an entity record after '='";
const std::string not_well_formed = "not a well-formed Part 21 exchange structure";

TEST(Parser, ReportsGrammarFailuresAtTheirLineAndColumn) {
    const std::string header = "ISO-10303-21;\nHEADER;\nENDSEC;\n";
    // The places show how far the parser backs up. In A(1,) the value 1 is kept and the error sits
    // on the comma, column 7; 1.5E is read as 1.5 and fails at the E, column 9. An integer out of
    // range is refused whole, at its first digit in column 6. An unclosed complex instance goes
    // back to its opening parenthesis in column 4, and a broken later DATA section to its first
    // byte, where the end tag is then expected.
    const ErrorCase cases[] = {
        {"comma_before_close", file_with("#1=A(1,);"), 5, 7, list_end.c_str()},
        {"unclosed_list", file_with("#1=A(;"), 5, 6, list_end.c_str()},
        {"nothing_after_equals", file_with("#1=;"), 5, 4, body.c_str()},
        {"empty_complex", file_with("#1=();"), 5, 4, body.c_str()},
        {"unclosed_complex", file_with("#1=(A(1)B(2);"), 5, 4, body.c_str()},
        {"keyword_mark_alone", file_with("#1=!;"), 5, 5, body.c_str()},
        {"missing_semicolon", file_with("#1=A(1)\n#2=B(2);"), 6, 1, "expected ';' to close the instance"},
        {"exponent_without_digits", file_with("#1=A(1.5E);"), 5, 9, list_end.c_str()},
        {"two_byte_character_counts_twice", file_with("#1=A('\xC3\xA9',);"), 5, 10, list_end.c_str()},
        {"integer_overflow", file_with("#1=A(9223372036854775808);"), 5, 6, list_end.c_str()},
        {"infinite_real", file_with("#1=A(1,1E999);"), 5, 7, list_end.c_str()},
        {"reference_above_64_bits", file_with("#1=A(#18446744073709551616);"), 5, 6, list_end.c_str()},
        {"leading_point", file_with("#1=A(.5);"), 5, 6, list_end.c_str()},
        {"name_above_64_bits", file_with("#18446744073709551616=A();"), 5, 1, "expected ENDSEC to close the section"},
        {"not_an_instance", file_with("#1=A();\nfoo"), 6, 1, "expected ENDSEC to close the section"},
        {"empty_text", "", 1, 1, "expected the ISO-10303-21 start tag"},
        {"byte_order_mark", "\xEF\xBB\xBFISO-10303-21;HEADER;ENDSEC;DATA;ENDSEC;END-ISO-10303-21;", 1, 1,
         "expected the ISO-10303-21 start tag"},
        {"unterminated_comment_first", "  /* ISO-10303-21;", 1, 3, "expected the ISO-10303-21 start tag"},
        {"no_semicolon_after_start", "ISO-10303-21 HEADER;", 1, 14, not_well_formed.c_str()},
        {"no_semicolon_after_header", "ISO-10303-21;\nHEADER\nENDSEC;", 3, 1, not_well_formed.c_str()},
        {"no_header", "ISO-10303-21;\nDATA;", 2, 1, "expected a HEADER section"},
        {"header_entry_without_semicolon", header.substr(0, 22) + "FILE_NAME('a')\nENDSEC;", 3, 1,
         "expected ENDSEC to close the section"},
        {"no_data_section", header + "END-ISO-10303-21;", 4, 1, "expected a DATA section"},
        {"data_without_semicolon", header + "DATA\n#1=A();", 5, 1, "expected a DATA section"},
        {"data_endsec_without_semicolon", header + "DATA;\nENDSEC\nEND-ISO-10303-21;", 6, 1, "expected a DATA section"},
        {"keyword_prefix_matches", header + "DATAX;", 4, 5, "expected a DATA section"},
        {"later_data_unclosed", header + "DATA;\n#1=A();\nENDSEC;\nDATA;\n#2=B();\nEND-ISO-10303-21;", 7, 1,
         "expected the END-ISO-10303-21 end tag"},
        {"later_data_without_semicolon", header + "DATA;\nENDSEC;\nDATA #2=B();", 6, 1,
         "expected the END-ISO-10303-21 end tag"},
        {"no_end_tag", header + "DATA;\nENDSEC;\n", 6, 1, "expected the END-ISO-10303-21 end tag"},
        {"no_semicolon_after_end_tag", header + "DATA;\nENDSEC;\nEND-ISO-10303-21", 6, 17, not_well_formed.c_str()},
        {"trailing_bytes", header + "DATA;\nENDSEC;\nEND-ISO-10303-21; x", 6, 19, not_well_formed.c_str()},
        {"unterminated_trailing_comment", header + "DATA;\nENDSEC;\nEND-ISO-10303-21;/*", 6, 18,
         not_well_formed.c_str()},
        {"unclosed_list_in_header_entry", header.substr(0, 22) + "FILE_NAME('a';\nENDSEC;", 3, 14, list_end.c_str()},
    };
    for (const ErrorCase& row : cases) {
        SCOPED_TRACE(row.name);
        const auto result = exchange_file(row.text);
        ASSERT_FALSE(result.has_value());
        // The error holds one of several kinds. get_if gives null for another kind, such as a
        // duplicate name, and the assertion then stops before the pointer is used.
        const auto* message = std::get_if<SyntaxError::Message>(&result.error().value);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->message, row.message);
        EXPECT_EQ(message->line, row.line);
        EXPECT_EQ(message->column, row.column);
    }
}

TEST(Parser, DisplaysTheSevenLineExample) {
    const auto result = exchange_file(
        "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=A(1,);\nENDSEC;\nEND-ISO-10303-21;\n");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), "line 5, column 7: expected ')' to close the parameter list");
}

TEST(Parser, UnterminatedStringFailsAtTheEndOfTheText) {
    const std::string text = file_with("#1=A('abc);");
    const auto result = exchange_file(text);
    ASSERT_FALSE(result.has_value());
    // The open string runs on to the last byte, unlike an open comment, which is reported where it
    // begins. The place is computed because it depends on what file_with() puts after the
    // instance.
    const auto [line, column] = end_of(text);
    EXPECT_EQ(result.error(), (SyntaxError{SyntaxError::Message{"expected a closing quote", line, column}}));
}

TEST(Parser, DeepNestingEndsInASyntaxError) {
    // A million open lists could exhaust the stack of a parser that recursed without a bound, so
    // the depth limit has to stop it early. The run starts in column 6, which puts its 256th
    // parenthesis in column 6 + 255 = 261.
    const std::string deep = file_with("#1=A(" + std::string(1'000'000, '('));
    const auto result = exchange_file(deep);
    ASSERT_FALSE(result.has_value());
    // The record's own list is level 1, so the 257th `(` is the 256th of the run.
    EXPECT_EQ(result.error().display(), "line 5, column 261: expected lists nested at most 256 deep");

    // Exactly at the limit: the record's list and 255 from the loop make 256, closed by as many
    // parentheses, and this must still be read.
    std::string limit = "#1=A(";
    for (int i = 1; i < 256; ++i) limit += '(';
    limit += std::string(256, ')') + ";";
    EXPECT_TRUE(exchange_file(file_with(limit)).has_value());

    // The list of a typed value counts as a level too. Level 257 is opened by the 256th "B(",
    // whose parenthesis lies in column 5 + 2 * 256 = 517.
    std::string typed = "#1=A(";
    for (int i = 0; i < 300; ++i) typed += "B(";
    EXPECT_EQ(exchange_file(file_with(typed)).error().display(),
              "line 5, column 517: expected lists nested at most 256 deep");
}

TEST(Parser, MatchesStructureKeywordsInAnyCase) {
    const auto result = exchange_file("iso-10303-21;header;endsec;data;#1=a();endsec;end-iso-10303-21;");
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_EQ(result->instances.size(), 1u);
    // Case is ignored for the structure keywords, but an entity keyword is stored as spelled.
    EXPECT_EQ(result->instances[0].instance.records[0].keyword, "a");
}

TEST(Parser, ReadsHeaderCommentsAndSections) {
    // Puts comments before, inside and after the structure, spaces around a header entry's
    // parentheses, a parameter list on the first DATA and an instance spread over three lines.
    const std::string text =
        "/* lead */ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\nFILE_NAME ( 'a' ) ;\nENDSEC;\n"
        "DATA(('s'));\n#3 = A(1) /* between */ ;\nENDSEC;\nDATA;\n#1=\n  B(\n    #3);\n#2=(C()D(2));\nENDSEC;\n"
        "END-ISO-10303-21; /* tail */\n";
    const auto result = exchange_file(text);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_EQ(result->header.size(), 2u);
    EXPECT_EQ(result->header[1], (Record{"FILE_NAME", {Value::text("a")}}));
    ASSERT_EQ(result->instances.size(), 3u);
    const ParsedInstance expected[] = {
        {EntityId{3}, Instance{{Record{"A", {Value::integer(1)}}}}, 7},
        {EntityId{1}, Instance{{Record{"B", {Value::ref(EntityId{3})}}}}, 10},
        {EntityId{2}, Instance{{Record{"C", {}}, Record{"D", {Value::integer(2)}}}}, 13},
    };
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(result->instances[i], expected[i]) << i;
}

// Parentheses around a single record leave no trace, so code that reads instances meets one form
// for both spellings.
TEST(Parser, StoresAOneMemberComplexInstanceAsASimpleOne) {
    const StepExchange a = parsed(file_with("#1=(A(1));"));
    const StepExchange b = parsed(file_with("#1=A(1);"));
    EXPECT_EQ(a.instances()[0], b.instances()[0]);
}

TEST(Parser, ReadsEveryValueKind) {
    // The largest reference is the largest unsigned 64-bit value; one more is refused in the error
    // table. An enumeration loses its points but keeps its case, and a user keyword keeps its
    // exclamation mark. Empty parentheses are a valid list here, though not a valid instance body.
    const struct {
        const char* name;
        const char* text;
        Value expected;
    } cases[] = {
        {"null", "$", Value::null()},
        {"derived", "*", Value::derived()},
        {"reference", "#0", Value::ref(EntityId{0})},
        {"largest_reference", "#18446744073709551615", Value::ref(EntityId{UINT64_MAX})},
        {"enumeration_case_kept", ".t.", Value::enumeration("t")},
        {"enumeration_digit", ".1.", Value::enumeration("1")},
        {"empty_list", "()", Value::list({})},
        {"nested_list", "((1),$)", Value::list({Value::list({Value::integer(1)}), Value::null()})},
        {"typed", "LENGTH_MEASURE(2.5)", Value::typed(Record{"LENGTH_MEASURE", {Value::real(2.5)}})},
        {"user_keyword", "!MINE(1)", Value::typed(Record{"!MINE", {Value::integer(1)}})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(first_param(row.text), row.expected);
    }
}

TEST(Parser, ReadsNumbers) {
    // A point or an exponent makes a number real, so 1E5 and 1. are reals while -0 is the integer
    // 0. The sign has to count in the range check: -9223372036854775808 fits, but the same digits
    // without the sign do not. A real too small to hold becomes zero, whereas one too large, such
    // as 1E999, is an error.
    const struct {
        const char* text;
        Value expected;
    } cases[] = {
        {"1E5", Value::real(100000.0)},
        {"1.", Value::real(1.0)},
        {"-0", Value::integer(0)},
        {"+7", Value::integer(7)},
        {"-9223372036854775808", Value::integer(INT64_MIN)},
        {"-0.0", Value::real(-0.0)},
        {"+2.5e-3", Value::real(2.5e-3)},
        {"0.1", Value::real(0.1)},
        {"1E-400", Value::real(0.0)},
        {"-1E-400", Value::real(-0.0)},
        {"1.7976931348623157E308", Value::real(1.7976931348623157e308)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(first_param(row.text), row.expected);
    }
}

TEST(Parser, DecodesStrings) {
    const struct {
        const char* name;
        const char* text;
        std::string expected;
    } cases[] = {
        {"doubled_quote", "'It''s'", "It's"},
        {"x2_run", "'\\X2\\00E9\\X0\\'", "\xC3\xA9"},
        {"x2_two_units", "'a\\X2\\00E900E8\\X0\\b'",
         "a\xC3\xA9\xC3\xA8"
         "b"},
        {"x2_lower_close", "'\\X2\\00E9\\x0\\'", "\xC3\xA9"},
        {"x_hex", "'\\X\\E9'", "\xC3\xA9"},
        {"x_hex_lower_digits", "'\\X\\e9'", "\xC3\xA9"},
        {"x4_code_point", "'\\X4\\0001F600\\X0\\'", "\xF0\x9F\x98\x80"},
        {"x2_surrogate_pair", "'\\X2\\D83DDE00\\X0\\'", "\xF0\x9F\x98\x80"},
        {"x2_lone_surrogate", "'\\X2\\D83D\\X0\\'", "\\X2\\D83D\\X0\\"},
        {"x4_above_range", "'\\X4\\00110000\\X0\\'", "\\X4\\00110000\\X0\\"},
        {"x2_unclosed", "'\\X2\\00E9'", "\\X2\\00E9"},
        {"x2_lower_open", "'\\x2\\00E9\\X0\\'", "\\x2\\00E9\\X0\\"},
        {"s_shift", "'\\S\\A'", "\xC3\x81"},
        {"s_shift_quote", "'\\S\\'''", "\xC2\xA7"},
        {"backslash_pair", "'a\\\\b'", "a\\b"},
        {"unknown_directive", "'\\Q'", "\\Q"},
        {"lone_backslash", "'\\'", "\\"},
        {"bad_hex", "'\\X\\G1'", "\\X\\G1"},
        {"empty", "''", ""},
        {"raw_utf8_kept", "'\xC3\xA9'", "\xC3\xA9"},
        {"invalid_utf8_replaced", "'\xFF'", "\xEF\xBF\xBD"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(first_param(row.text), Value::text(row.expected));
    }
    // The text is taken with its length, so a NUL byte inside a string stays.
    const std::string with_nul = file_with(std::string("#1=A('a\0b');", 12));
    const auto result = exchange_file(with_nul);
    ASSERT_TRUE(result.has_value());
    // Both lengths are explicit, 12 bytes for the instance and 3 for the expected text, because a
    // plain literal would stop at the NUL.
    EXPECT_EQ(result->instances[0].instance.records[0].params[0], Value::text(std::string("a\0b", 3)));
}

TEST(Parser, WordsARepeatedNameAsDuplicate) {
    // The name alone decides: #6 may repeat the record of #5, while the second #5 fails although
    // its record differs from the first.
    const auto result = parse_exchange(file_with("#5=A();\n#6=A();\n#5=B();"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), (SyntaxError{DuplicateEntityId{EntityId{5}, 7, 5}}));
    EXPECT_EQ(result.error().display(), "entity #5 on line 7 was already defined on line 5");
}

}  // namespace
}  // namespace vorel::exchange::step::part21
