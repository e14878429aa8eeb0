#include "exchange/step/part21/writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "exchange/step/part21/corpus.h"
#include "exchange/step/part21/parser.h"
#include "exchange/step/part21/part21_text.h"
#include "exchange/step/part21/string_escapes.h"
#include "support/check.h"

namespace vorel::exchange::step::part21 {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// The instances must have distinct names, because make refuses a repeated one and there would be
// no exchange to return.
StepExchange exchange_of(std::vector<Record> header, std::vector<ParsedInstance> instances) {
    auto exchange = StepExchange::make(std::move(header), std::move(instances));
    EXPECT_TRUE(exchange.has_value());
    return std::move(*exchange);
}

ParsedInstance simple(std::uint64_t id, Record record) { return {EntityId{id}, Instance{{std::move(record)}}, 0}; }

std::string real_literal(double value) {
    std::string out;
    EXPECT_TRUE(append_real_literal(out, value).has_value());
    return out;
}

// The rows bracket the switch between plain and exponent form: 0.0001 and 9999999999999998.0 stay
// plain, while -2.5e-5 and 1e16 take an exponent. The decimal point is present even when no digit
// follows it, as in 1.E16. The extremes are the largest finite double and the smallest subnormal,
// and negative zero must keep its sign.
TEST(Writer, WritesRealLiterals) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.5, "0.5"},
        {1.0, "1.0"},
        {100.0, "100.0"},
        {0.0001, "0.0001"},
        {1e-7, "1.E-7"},
        {1.5e-7, "1.5E-7"},
        {-2.5e-5, "-2.5E-5"},
        {1e16, "1.E16"},
        {123456.789, "123456.789"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1.7976931348623157e308, "1.7976931348623157E308"},
        {5e-324, "5.E-324"},
        {0.1, "0.1"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expected);
        const std::string literal = real_literal(row.value);
        EXPECT_EQ(literal, row.expected);
        // Every literal reads back as the same real, bit for bit.
        EXPECT_EQ(testing::first_param(literal), Value::real(row.value));
    }
}

// The bad value sits at a different depth in each row: two lists deep in the header, directly in
// an instance, and inside a typed value of the second instance, after a valid first one. The check
// therefore has to follow nested values instead of looking only at top-level parameters.
TEST(Writer, RefusesNonFiniteRealsAnywhere) {
    const double nan = std::nan("");
    const Record nested_header{"FILE_DESCRIPTION", {Value::list({Value::list({Value::real(nan)})})}};
    const struct {
        const char* name;
        std::vector<Record> header;
        std::vector<ParsedInstance> instances;
        const char* display;
    } cases[] = {
        {"nan_in_header_list", {nested_header}, {}, "NaN has no Part 21 representation: a real literal must be finite"},
        {"inf_in_instance",
         {},
         {simple(1, Record{"A", {Value::real(inf)}})},
         "inf has no Part 21 representation: a real literal must be finite"},
        {"negative_inf_in_typed",
         {},
         {simple(1, Record{"A", {Value::integer(1)}}),
          simple(2, Record{"B", {Value::typed(Record{"LENGTH_MEASURE", {Value::real(-inf)}})}})},
         "-inf has no Part 21 representation: a real literal must be finite"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto written = exchange_to_string(exchange_of(row.header, row.instances));
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().display(), row.display);
    }
    EXPECT_EQ((WriteError{WriteError::Write{}}).display(), "failed to write the exchange structure");
}

// Characters outside printable ASCII are written as UTF-16 units of four hex digits, and
// neighbours share one run. The astral row is U+1F600: less 0x10000 it is 0xF600, whose upper ten
// bits 0x3D give D83D and lower ten bits 0x200 give DE00. The nul row passes its length because a
// plain C string would end at the zero byte.
TEST(Writer, EscapesStrings) {
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"quote", "It's", "'It''s'"},
        {"backslash", "\\", "'\\\\'"},
        {"empty", "", "''"},
        {"two_accents_share_a_run", "\xC3\xA9\xC3\xA8", "'\\X2\\00E900E8\\X0\\'"},
        {"tab", "\t", "'\\X2\\0009\\X0\\'"},
        {"astral", "\xF0\x9F\x98\x80", "'\\X2\\D83DDE00\\X0\\'"},
        {"runs_split_by_ascii", "\xC3\xA9x\x7F", "'\\X2\\00E9\\X0\\x\\X2\\007F\\X0\\'"},
        {"nul", std::string("a\0b", 3), "'a\\X2\\0000\\X0\\b'"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::string out;
        ASSERT_TRUE(write_params(out, std::vector{Value::text(row.text)}).has_value());
        EXPECT_EQ(out, std::string("(") + row.expected + ")");
        for (char c : out) EXPECT_TRUE(c >= ' ' && c <= '~');
    }
}

TEST(Writer, LaysOutTheWholeText) {
    const auto empty = exchange_to_string(exchange_of({}, {}));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n");

    // Instance 7 has two records and so needs the outer parentheses of the complex form. Instance
    // 8 puts empty and nested lists beside the one-character markers, where a missing comma or
    // parenthesis would show.
    const std::vector<ParsedInstance> instances = {
        {EntityId{7}, Instance{{Record{"A", {Value::integer(1)}}, Record{"B", {Value::integer(2)}}}}, 0},
        simple(8, Record{"C",
                         {Value::list({}), Value::list({Value::list({})}), Value::null(), Value::derived(),
                          Value::enumeration("T"), Value::ref(EntityId{7}), Value::integer(-3)}}),
    };
    const auto text = exchange_to_string(exchange_of({Record{"FILE_NAME", {Value::text("x")}}}, instances));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              "ISO-10303-21;\nHEADER;\nFILE_NAME('x');\nENDSEC;\nDATA;\n#7 = (A(1)B(2));\n"
              "#8 = C((),(()),$,*,.T.,#7,-3);\nENDSEC;\nEND-ISO-10303-21;\n");

    // A one-record complex instance comes out in the simple form.
    const auto once = exchange_to_string(testing::parsed(testing::file_with("#1=(A(1));")));
    ASSERT_TRUE(once.has_value());
    EXPECT_NE(once->find("\n#1 = A(1);\n"), std::string::npos);
}

// The byte 0xFF cannot occur in UTF-8, and such a keyword raises an exception where a non-finite
// real gives a returned error. Valid non-ASCII keywords and enumeration names pass through
// unescaped, unlike the contents of strings.
TEST(Writer, KeywordsThatAreNotUtf8AreAnInternalFailure) {
    const StepExchange exchange = exchange_of({}, {simple(1, Record{"A\xFF", {}})});
    EXPECT_THROW((void)exchange_to_string(exchange), support::InternalFailure);
    const StepExchange accented = exchange_of({}, {simple(1, Record{"\xC3\xA9", {Value::enumeration("\xC3\xA8")}})});
    EXPECT_EQ(exchange_to_string(accented).value(),
              "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1 = \xC3\xA9(.\xC3\xA8.);\nENDSEC;\nEND-ISO-10303-21;\n");
}

// Random exchanges over every value kind, written and read back.
class ExchangeGenerator {
public:
    // A fixed seed repeats the same sequence on each run with one standard library; the
    // distribution in pick may map the same bits differently in another.
    explicit ExchangeGenerator(std::uint64_t seed) : random_(seed) {}

    // Draws up to two header records and up to five instances of one to three records each; an
    // instance is never left without a record. Names are random 64-bit numbers, so a repeat is
    // unlikely but possible, and make then refuses the set and a fresh exchange is drawn.
    StepExchange next() {
        std::vector<Record> header;
        for (std::size_t i = 0, n = pick(3); i < n; ++i) header.push_back(record(0));
        std::vector<ParsedInstance> instances;
        for (std::size_t i = 0, n = pick(6); i < n; ++i) {
            Instance body;
            for (std::size_t r = 0, m = 1 + pick(3); r < m; ++r) body.records.push_back(record(0));
            instances.push_back({EntityId{random_()}, std::move(body), 0});
        }
        auto exchange = StepExchange::make(std::move(header), std::move(instances));
        return exchange ? std::move(*exchange) : next();
    }

private:
    std::mt19937_64 random_;

    // Uniform in 0 to n - 1. n must be at least 1, since n - 1 would wrap around at zero.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    std::string name() {
        static constexpr char chars[] = "ABCXYZabcxyz_0189";
        std::string out(1, "AbZ_"[pick(4)]);
        // The array's size includes its terminating zero, which must not be drawn, hence the minus
        // one.
        for (std::size_t i = 0, n = pick(8); i < n; ++i) out += chars[pick(sizeof chars - 1)];
        return out;
    }

    std::string text() {
        std::string out;
        for (std::size_t i = 0, n = pick(8); i < n; ++i) {
            char32_t code = 0;
            // Case 0 covers ASCII with its control characters. Case 1 favours the quote, the
            // backslash and the characters X and 0, so that plain text often resembles an escape.
            // The other two cases take the code points on either side of 0xD800 to 0xDFFF, the
            // surrogates, which have no valid UTF-8 form.
            switch (pick(4)) {
                case 0: code = static_cast<char32_t>(pick(128)); break;
                case 1: code = "'\\X0"[pick(4)]; break;
                case 2: code = static_cast<char32_t>(0x80 + pick(0xD800 - 0x80)); break;
                default: code = static_cast<char32_t>(0xE000 + pick(0x110000 - 0xE000)); break;
            }
            append_utf8(out, code);
        }
        return out;
    }

    double real() {
        while (true) {
            // Random bits reach subnormals and extreme exponents. Infinities and NaNs are drawn
            // again because the writer refuses them. Half of the results are replaced by multiples
            // of 1/8 from -100.0 to 149.875, which exercise the plain decimal form.
            const double value = std::bit_cast<double>(static_cast<std::uint64_t>(random_()));
            if (std::isfinite(value)) return pick(2) == 0 ? value : static_cast<double>(pick(2000)) / 8.0 - 100.0;
        }
    }

    Value value(std::size_t depth) {
        // From depth 4 on only the seven scalar kinds remain, so lists and typed values nest at
        // most four deep and the recursion ends.
        switch (pick(depth < 4 ? 9 : 7)) {
            case 0: return Value::integer(static_cast<std::int64_t>(random_()));
            case 1: return Value::real(real());
            case 2: return Value::text(text());
            case 3: return Value::enumeration(name());
            // The random shift spreads the names over all magnitudes, where unshifted draws would
            // nearly all be very long numbers. Nothing ties the name to an instance of the
            // exchange.
            case 4: return Value::ref(EntityId{random_() >> pick(64)});
            case 5: return Value::null();
            case 6: return Value::derived();
            case 7: {
                Value::List list;
                for (std::size_t i = 0, n = pick(4); i < n; ++i) list.push_back(value(depth + 1));
                return Value::list(std::move(list));
            }
            default: return Value::typed(record(depth + 1));
        }
    }

    // The depth is passed on unchanged to the parameters; value adds the level when it wraps a
    // record as a typed value. About one keyword in five starts with an exclamation mark.
    Record record(std::size_t depth) {
        Record out{pick(5) == 0 ? "!" + name() : name(), {}};
        for (std::size_t i = 0, n = pick(5); i < n; ++i) out.params.push_back(value(depth));
        return out;
    }
};

TEST(Writer, WrittenTextParsesBackToTheSameExchange) {
    ExchangeGenerator generator(0x2121'0103);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const StepExchange exchange = generator.next();
        const auto text = exchange_to_string(exchange);
        ASSERT_TRUE(text.has_value());
        const auto back = parse_exchange(*text);
        ASSERT_TRUE(back.has_value()) << back.error().display() << "\n" << *text;
        EXPECT_TRUE(testing::same_content(*back, exchange)) << *text;
    }
    for (const std::string& file : testing::step_corpus()) {
        const StepExchange exchange = testing::parsed(file);
        // Without this check a file that failed to parse would compare as equal, because parsed
        // then returns an empty exchange after recording the failure.
        ASSERT_FALSE(exchange.instances().empty());
        const auto text = exchange_to_string(exchange);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(testing::same_content(testing::parsed(*text), exchange)) << *text;
    }
}

}  // namespace
}  // namespace vorel::exchange::step::part21
