/*
 * Checks the reading of tagged values, where a one-member object names its variant and holds that
 * variant's content. read_variant turns the tag into its index in a tag list and hands it to a
 * callback, which reads the content from the same reader, here mostly through read_record.
 * Variants without content go through read_unit_variant, which also accepts a bare string. The
 * last test combines these parts into a map with numeric keys, as a caller with a larger format
 * would. Helpers flatten results into strings so that a row can expect a value or an error alike.
 */
#include "support/json/json_variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "support/json/json_record.h"

namespace vorel::support {
namespace {

// A tag's place in this list is the index that read_variant reports, so "Cylinder" is 1 and
// "Nurbs" is 7.
constexpr std::string_view surface_tags[] = {"Plane", "Cylinder", "Sphere",     "Cone",
                                             "Torus", "Ruled",    "Revolution", "Nurbs"};
constexpr JsonVariants surface_variants{"enum Surface", surface_tags};

constexpr std::string_view radius_fields[] = {"radius"};
constexpr JsonRecord radius_record{"struct Round", "struct Round with 1 element", radius_fields};

// Reads a surface-like tagged value whose every variant holds {"radius": r};
// "ok <tag index> <radius>" or the error's display.
std::string read_surface(std::string_view text) {
    JsonReader reader(text);
    std::size_t tag = 0;
    double radius = 0.0;
    // The callback only notes the index and then reads the same record whatever the tag. A type
    // with different contents per variant would branch on the index here.
    auto read = read_variant(reader, surface_variants, [&](std::size_t index) {
        tag = index;
        return read_record(reader, radius_record, [&](std::size_t) -> JsonResult<void> {
            const auto value = reader.read_f64();
            if (!value) return std::unexpected(value.error());
            radius = *value;
            return {};
        });
    });
    if (read) read = reader.finish();
    if (!read) return read.error().display();
    // std::to_string prints a double with six decimals, which is why the tests expect 2.500000 for
    // 2.5.
    return "ok " + std::to_string(tag) + " " + std::to_string(radius);
}

TEST(JsonVariant, ReadsATaggedValue) {
    EXPECT_EQ(read_surface(R"({"Cylinder":{"radius":2.5}})"), "ok 1 2.500000");
    // The blanks and the array form [3] show that the content follows the usual record rules
    // inside a tagged value.
    EXPECT_EQ(read_surface(R"( { "Nurbs" : [ 3 ] } )"), "ok 7 3.000000");
}

TEST(JsonVariant, TaggedValueErrors) {
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    // An unknown tag is reported just past the name, before its content is read: in {"Cylinderx":
    // the name ends in column 12 and the error says 13. A second member fails at the comma in
    // column 25, where the closing brace was due. A bare string is refused here even though it
    // names a known tag, because these variants carry content.
    const Row rows[] = {
        {"bare_tag", R"("Cylinder")", R"(invalid type: string "Cylinder", expected enum Surface at line 1 column 10)"},
        {"unknown_tag", R"({"Cylinderx":{"radius":1}})",
         "unknown variant `Cylinderx`, expected one of `Plane`, `Cylinder`, `Sphere`, `Cone`, `Torus`, `Ruled`, "
         "`Revolution`, `Nurbs` at line 1 column 13"},
        {"tag_compares_case", R"({"cylinder":{"radius":1}})",
         "unknown variant `cylinder`, expected one of `Plane`, `Cylinder`, `Sphere`, `Cone`, `Torus`, `Ruled`, "
         "`Revolution`, `Nurbs` at line 1 column 12"},
        {"second_member", R"({"Cylinder":{"radius":1},"Sphere":{"radius":2}})", "expected `}` at line 1 column 25"},
        {"empty_object", "{}", "invalid length 0, expected map with a single key at line 1 column 2"},
        {"wrong_kind", "[1]", "invalid type: sequence, expected enum Surface at line 1 column 1"},
        {"wrong_value", R"({"Sphere":null})", "invalid type: null, expected struct Round at line 1 column 14"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read_surface(row.text), row.message);
    }
}

constexpr std::string_view side_tags[] = {"Low", "High"};
constexpr JsonVariants side_variants{"enum DomainSide", side_tags};

std::string read_side(std::string_view text) {
    JsonReader reader(text);
    const auto side = read_unit_variant(reader, side_variants);
    JsonResult<void> read;
    // Carries the tag's error over into the result that finish would otherwise fill. The tag is
    // dereferenced below only when read holds no error, which implies that side has a value.
    if (!side) read = std::unexpected(side.error());
    else read = reader.finish();
    if (!read) return read.error().display();
    return std::string(side_tags[*side]);
}

TEST(JsonVariant, ReadsAUnitVariantFromTheStringOrTheObjectForm) {
    struct Row {
        const char* name;
        const char* text;
        const char* outcome;
    };
    // The object form must hold null and nothing else: a 1 fails in column 9 and a second member
    // at the comma in column 13. Both forms give the same message for an unknown tag and differ
    // only in the column.
    const Row rows[] = {
        {"string", R"("High")", "High"},
        {"object", R"({"High":null})", "High"},
        {"object_with_blanks", R"( { "Low" : null } )", "Low"},
        {"lowercase", R"("high")", "unknown variant `high`, expected `Low` or `High` at line 1 column 6"},
        {"lowercase_object", R"({"high":null})", "unknown variant `high`, expected `Low` or `High` at line 1 column 8"},
        {"value_not_null", R"({"High":1})", "invalid type: integer `1`, expected null at line 1 column 9"},
        {"second_member", R"({"High":null,"Low":null})", "expected `}` at line 1 column 13"},
        {"wrong_kind", "5", "invalid type: integer `5`, expected enum DomainSide at line 1 column 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read_side(row.text), row.outcome);
    }
}

// The wording depends on the number of tags: none, one, two joined by "or" (seen in the side tests
// above), or a list after "one of". The function returns the bare message; the position is added
// when the error comes from a reader.
TEST(JsonVariant, UnknownVariantTextListsTheTags) {
    constexpr std::string_view owners[] = {"Vertex", "Edge", "Face", "Solid"};
    EXPECT_EQ(unknown_variant_text("Shell", owners),
              "unknown variant `Shell`, expected one of `Vertex`, `Edge`, `Face`, `Solid`");
    EXPECT_EQ(unknown_variant_text("X", std::span(owners).first(1)), "unknown variant `X`, expected `Vertex`");
    EXPECT_EQ(unknown_variant_text("X", {}), "unknown variant `X`, there are no variants");
}

// A map from dart numbers to owners, shaped like one map of a model's
// embedding: {"5":{"Face":{"idx":1,"version":1}}}.
constexpr std::string_view owner_tags[] = {"Vertex", "Edge", "Face", "Solid"};
constexpr JsonVariants owner_variants{"enum EntityOwner", owner_tags};
constexpr std::string_view key_fields[] = {"idx", "version"};
constexpr JsonRecord key_record{"struct Key", "struct Key with 2 elements", key_fields};

// The defaulted comparison is what lets the test compare whole maps with EXPECT_EQ.
struct Owner {
    std::size_t kind = 0;
    std::uint32_t idx = 0;
    std::uint32_t version = 0;
    friend bool operator==(const Owner&, const Owner&) = default;
};

// Consumes the object through its end but does not call finish, so it could also serve for a map
// nested in a larger text. The caller has to finish the reader.
JsonResult<std::map<std::uint64_t, Owner>> read_owner_map(JsonReader& reader) {
    std::map<std::uint64_t, Owner> owners;
    if (auto opened = reader.begin_object("a map"); !opened) return std::unexpected(opened.error());
    for (;;) {
        // The result has two layers: an error if the key cannot be read, and an empty optional
        // once the object has ended. Hence the two checks, and the double dereference when the key
        // is used.
        const auto dart = reader.next_numeric_key();
        if (!dart) return std::unexpected(dart.error());
        if (!*dart) return owners;
        // A fresh owner for each entry, so nothing carries over from the entry before.
        Owner owner;
        auto read = read_variant(reader, owner_variants, [&](std::size_t kind) {
            owner.kind = kind;
            return read_record(reader, key_record, [&](std::size_t field) -> JsonResult<void> {
                // Both fields are 32-bit numbers, so one read serves both and the index picks the
                // target: 0 is idx, 1 is version.
                const auto value = reader.read_u32();
                if (!value) return std::unexpected(value.error());
                (field == 0 ? owner.idx : owner.version) = *value;
                return {};
            });
        });
        if (!read) return std::unexpected(read.error());
        owners[**dart] = owner;  // a dart given twice keeps its later owner
    }
}

TEST(JsonVariant, ServesAMapOfTaggedOwnersUnderNumericKeys) {
    JsonReader reader(R"({"5":{"Face":{"idx":1,"version":1}},"9":{"Edge":[2,3]},"5":{"Solid":{"version":7,"idx":4}}})");
    const auto owners = read_owner_map(reader);
    ASSERT_TRUE(owners.has_value()) << owners.error().display();
    EXPECT_TRUE(reader.finish().has_value());
    // Key 5 occurs twice and ends as Solid, index 3, with idx 4 and version 7 although the text
    // gives the version first. Key 9 is Edge, index 1, with its record in array form, [2,3].
    const std::map<std::uint64_t, Owner> expected = {{5, {3, 4, 7}}, {9, {1, 2, 3}}};
    EXPECT_EQ(*owners, expected);

    // The unknown tag fails inside the map with its position in the whole text: "Shell" ends in
    // column 13, so column 14 is reported.
    JsonReader shell(R"({"5":{"Shell":{"idx":1,"version":1}}})");
    const auto failed = read_owner_map(shell);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().display(),
              "unknown variant `Shell`, expected one of `Vertex`, `Edge`, `Face`, `Solid` at line 1 column 14");
}

}  // namespace
}  // namespace vorel::support
