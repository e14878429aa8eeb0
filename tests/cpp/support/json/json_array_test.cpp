/*
 * Checks the helpers that read JSON arrays of fixed or free length on top of the JSON reader. A
 * local function nests the two, four outer arrays each holding a free run of integers, and turns
 * the outcome into a text that the tests compare. Fixed arrays of doubles are tested directly.
 */
#include "support/json/json_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorel::support {
namespace {

// Reads an "alphas"-like value: exactly four arrays of unsigned integers.
std::string read_alphas(std::string_view text, std::vector<std::vector<std::uint64_t>>& alphas) {
    JsonReader reader(text);
    // The four lists must exist before reading starts, because the inner callback appends to
    // alphas[i].
    alphas.assign(4, {});
    auto read = read_array_of_length(reader, 4, [&](std::size_t i) {
        // The callback consumes exactly one element per call; an error it returns ends both loops
        // and comes out unchanged.
        return read_sequence(reader, "a sequence", [&]() -> JsonResult<void> {
            const auto dart = reader.read_u64();
            if (!dart) return std::unexpected(dart.error());
            alphas[i].push_back(*dart);
            return {};
        });
    });
    // Text after the closing bracket is looked for only when the array itself was read, so the
    // first error is kept.
    if (read) read = reader.finish();
    return read ? "ok" : read.error().display();
}

TEST(JsonArray, ReadsArraysOfFixedAndOfAnyLength) {
    std::vector<std::vector<std::uint64_t>> alphas;
    EXPECT_EQ(read_alphas("[[1,0],[],[7],[2,3,4]]", alphas), "ok");
    const std::vector<std::vector<std::uint64_t>> expected = {{1, 0}, {}, {7}, {2, 3, 4}};
    EXPECT_EQ(alphas, expected);
}

TEST(JsonArray, LengthAndTypeErrorsNameTheExpectedShape) {
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    // A missing element is reported at the closing bracket, column 10 for three arrays. A surplus
    // one is reported where it begins, so the fifth array fails at column 14.
    const Row rows[] = {
        {"three_arrays", "[[],[],[]]", "invalid length 3, expected an array of length 4 at line 1 column 10"},
        {"five_arrays", "[[],[],[],[],[]]", "trailing characters at line 1 column 14"},
        {"not_an_array", R"({"a":1})", "invalid type: map, expected an array of length 4 at line 1 column 1"},
        {"inner_not_an_array", "[[],5,[],[]]", "invalid type: integer `5`, expected a sequence at line 1 column 5"},
        {"inner_entry_negative", "[[],[-1],[],[]]", "invalid value: integer `-1`, expected u64 at line 1 column 7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<std::uint64_t>> alphas;
        EXPECT_EQ(read_alphas(row.text, alphas), row.message);
    }
}

TEST(JsonArray, ReadsPointsOfExactlyTheirSize) {
    JsonReader reader("[1,2,3]");
    const auto point = read_f64_array<3>(reader);
    ASSERT_TRUE(point.has_value());
    EXPECT_EQ(*point, (std::array<double, 3>{1.0, 2.0, 3.0}));

    JsonReader short_point("[1,2]");
    EXPECT_EQ(read_f64_array<3>(short_point).error().display(),
              "invalid length 2, expected an array of length 3 at line 1 column 5");
    // The size asked for is 4, so the fifth number, at column 10, is the surplus.
    JsonReader long_point("[1,2,3,4,5]");
    EXPECT_EQ(read_f64_array<4>(long_point).error().display(), "trailing characters at line 1 column 10");
}

}  // namespace
}  // namespace vorel::support
