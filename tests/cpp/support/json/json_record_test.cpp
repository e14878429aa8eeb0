/*
 * Checks how JSON text is read into plain structs through record descriptions, which list field
 * names and the words used in errors. Small read functions nest the way the text does: circle,
 * plane, frame, vector. Each passes failures up as an unexpected error, so a test sees the first
 * one with its line and column. The circle tests let read_record drive a callback, while the
 * vertex tests step a JsonRecordReader by hand and mark one field as optional. Both end with
 * finish on the same reader once the value itself has been read.
 */
#include "support/json/json_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "support/json/json_array.h"

namespace vorel::support {
namespace {

// A small record family shaped like the geometry values that use this layer:
// a frame of four vectors inside a plane inside a circle.
using Vector = std::array<double, 3>;

struct Frame {
    Vector origin, x_dir, y_dir, z_dir;
};

// Holds the frame directly. The plane exists only as a level of the text, so read_circle has to
// step through it without storing anything for it.
struct Circle {
    Frame frame;
    double radius = 0.0;
};

// The position of a name in the list is the index handed to the read callback, and also the
// field's place in the array form. Reordering names means reordering the code that switches on the
// index.
constexpr std::string_view frame_fields[] = {"origin", "x_dir", "y_dir", "z_dir"};
// The first text completes errors about a wrong kind ("expected struct Frame"), the second those
// about a wrong length ("invalid length 3, expected struct Frame with 4 elements").
constexpr JsonRecord frame_record{"struct Frame", "struct Frame with 4 elements", frame_fields};
constexpr std::string_view plane_fields[] = {"frame"};
constexpr JsonRecord plane_record{"struct Plane", "struct Plane with 1 element", plane_fields};
constexpr std::string_view circle_fields[] = {"plane", "radius"};
constexpr JsonRecord circle_record{"struct Circle", "struct Circle with 2 elements", circle_fields};

// Assigns only after all three numbers were read, so a failed read leaves the target as it was.
JsonResult<void> read_vector(JsonReader& reader, Vector& out) {
    const auto values = read_f64_array<3>(reader);
    if (!values) return std::unexpected(values.error());
    out = *values;
    return {};
}

JsonResult<void> read_frame(JsonReader& reader, Frame& frame) {
    return read_record(reader, frame_record, [&](std::size_t field) {
        // The pointers must stand in the order of frame_fields, since the field index picks the
        // target: index 2 is "y_dir" and therefore &frame.y_dir.
        Vector* const targets[] = {&frame.origin, &frame.x_dir, &frame.y_dir, &frame.z_dir};
        return read_vector(reader, *targets[field]);
    });
}

JsonResult<void> read_circle(JsonReader& reader, Circle& circle) {
    // The return type is spelled out because the returns have different types (a result, an
    // unexpected error and empty braces), from which a lambda cannot deduce one.
    return read_record(reader, circle_record, [&](std::size_t field) -> JsonResult<void> {
        if (field == 0) {
            // A plane has one field, so the inner index can only be 0 and is ignored.
            return read_record(reader, plane_record, [&](std::size_t) { return read_frame(reader, circle.frame); });
        }
        const auto radius = reader.read_f64();
        if (!radius) return std::unexpected(radius.error());
        circle.radius = *radius;
        return {};
    });
}

// Reads one circle from the whole text: the circle or the error's display.
std::optional<Circle> circle_from(std::string_view text, std::string& error) {
    JsonReader reader(text);
    Circle circle;
    auto read = read_circle(reader, circle);
    // Runs finish only after a good read, so that an earlier error is not replaced by a later one.
    // The error text is written on failure alone, which lets callers check that it stayed empty.
    if (read) read = reader.finish();
    if (!read) {
        error = read.error().display();
        return std::nullopt;
    }
    return circle;
}

constexpr std::string_view written_circle =
    R"({"plane":{"frame":{"origin":[0.0,0.0,0.0],"x_dir":[1.0,0.0,0.0],"y_dir":[0.0,1.0,0.0],)"
    R"("z_dir":[0.0,0.0,1.0]}},"radius":5.0})";

// A failed ASSERT_TRUE returns from this helper, not from the test that called it. It still keeps
// the lines below from dereferencing an empty optional.
void expect_unit_circle_of_radius_5(const std::optional<Circle>& circle) {
    ASSERT_TRUE(circle.has_value());
    EXPECT_EQ(circle->radius, 5.0);
    // The parentheses around the vector are needed: without them the macro would take the commas
    // inside the braces as argument separators.
    EXPECT_EQ(circle->frame.origin, (Vector{0.0, 0.0, 0.0}));
    EXPECT_EQ(circle->frame.x_dir, (Vector{1.0, 0.0, 0.0}));
    EXPECT_EQ(circle->frame.y_dir, (Vector{0.0, 1.0, 0.0}));
    EXPECT_EQ(circle->frame.z_dir, (Vector{0.0, 0.0, 1.0}));
}

TEST(JsonRecord, ReadsObjectFormInAnyOrderAndArrayForm) {
    // The four texts mix the forms level by level: all objects, an object with its fields swapped
    // around nested arrays, an array holding an object with reversed fields, and arrays spread
    // over blanks and newlines. The numbers also come both as 5 and as 5.0.
    const std::string_view texts[] = {
        written_circle,
        R"({"radius":5,"plane":[[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]]})",
        R"([{"frame":{"z_dir":[0,0,1],"y_dir":[0,1,0],"x_dir":[1,0,0],"origin":[0,0,0]}},5.0])",
        " {\n \"plane\" : [ [ [0,0,0] , [1,0,0] , [0,1,0] , [0,0,1] ] ] ,\n \"radius\" : 5 } ",
    };
    for (std::string_view text : texts) {
        SCOPED_TRACE(text);
        std::string error;
        expect_unit_circle_of_radius_5(circle_from(text, error));
        EXPECT_EQ(error, "");
    }
}

// The skipped values are nested on purpose, so skipping has to pass over whole objects and arrays.
// "Radius" holds a string that would fail as a number if names were matched without regard to
// case.
TEST(JsonRecord, SkipsMembersThatAreNotFields) {
    std::string error;
    expect_unit_circle_of_radius_5(
        circle_from(R"({"color":{"rgb":[1,2,[3]],"name":"red"},"radius":5.0,"Radius":"x",)"
                    R"("plane":{"frame":{"origin":[0,0,0],"x_dir":[1,0,0],"y_dir":[0,1,0],"z_dir":[0,0,1]}}})",
                    error));
    EXPECT_EQ(error, "");
}

TEST(JsonRecord, ShapeErrorsNameTheRecordAndField) {
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    // Columns count from 1 and show where reading stopped. A missing field is reported at the
    // closing brace of its object: {"color":1} has 11 characters, hence column 11. A duplicate is
    // reported right after the second name, at the colon in column 21. An array that is too short
    // fails at its closing bracket, one that is too long at the first extra element. In the case
    // with "Origin", the misspelt member is skipped and the frame's brace in column 84 reports
    // `origin`.
    const Row rows[] = {
        {"missing_field_first_in_declared_order", R"({"color":1})", "missing field `plane` at line 1 column 11"},
        {"missing_field_after_others", R"({"plane":[[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]]})",
         "missing field `radius` at line 1 column 45"},
        {"names_compare_case",
         R"({"plane":{"frame":{"Origin":[0,0,0],"x_dir":[1,0,0],"y_dir":[0,1,0],"z_dir":[0,0,1]}},"radius":1})",
         "missing field `origin` at line 1 column 84"},
        {"duplicate_field", R"({"radius":5,"radius":6})", "duplicate field `radius` at line 1 column 21"},
        {"array_form_too_short", R"([[[[0,0,0],[1,0,0],[0,1,0]]],5])",
         "invalid length 3, expected struct Frame with 4 elements at line 1 column 27"},
        {"array_form_too_long", R"([[[[0,0,0],[1,0,0],[0,1,0],[0,0,1],[0,0,0]]],5])",
         "trailing characters at line 1 column 36"},
        {"array_form_extra_field", R"([[[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]],5,6])",
         "trailing characters at line 1 column 40"},
        {"empty_array_form", "[]", "invalid length 0, expected struct Circle with 2 elements at line 1 column 2"},
        {"wrong_kind", R"("circle")", R"(invalid type: string "circle", expected struct Circle at line 1 column 8)"},
        {"wrong_kind_inside", R"({"plane":{"frame":7}})",
         "invalid type: integer `7`, expected struct Frame at line 1 column 19"},
        {"point_too_short", R"({"plane":[[[0,0],[1,0,0],[0,1,0],[0,0,1]]],"radius":1})",
         "invalid length 2, expected an array of length 3 at line 1 column 16"},
        {"point_too_long", R"({"plane":[[[0,0,0,0],[1,0,0],[0,1,0],[0,0,1]]],"radius":1})",
         "trailing characters at line 1 column 19"},
        {"point_not_an_array", R"({"plane":[[1,[1,0,0],[0,1,0],[0,0,1]]],"radius":1})",
         "invalid type: integer `1`, expected an array of length 3 at line 1 column 12"},
        {"null_is_not_a_number", R"({"plane":[[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]],"radius":null})",
         "invalid type: null, expected f64 at line 1 column 58"},
        {"bad_syntax_in_skipped_member", R"({"extra":[1,,2],"radius":1})", "expected value at line 1 column 13"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        EXPECT_FALSE(circle_from(row.text, error).has_value());
        EXPECT_EQ(error, row.message);
    }
}

// A record with optional fields, shaped like a vertex record of a model.
struct Vertex {
    std::uint64_t dart = 0;
    Vector point{};
    bool has_data = false;
};

constexpr std::string_view vertex_fields[] = {"dart", "point", "data"};
// The last argument is a bit mask of optional fields, bit n standing for field n. 1 << 2 sets the
// bit for "data", the third name.
constexpr JsonRecord vertex_record{"struct VertexAttr", "struct VertexAttr with 3 elements", vertex_fields,
                                   std::uint64_t{1} << 2};

// Each round asks for the next field and must then read exactly that field's value from the shared
// reader before asking again. The loop stops at the end marker, at an error from next_field, or
// when a value fails and turns read into an error.
std::string read_vertex(std::string_view text, Vertex& vertex) {
    JsonReader reader(text);
    JsonRecordReader fields(reader, vertex_record);
    auto read = fields.open();
    while (read) {
        const auto field = fields.next_field();
        if (!field) {
            read = std::unexpected(field.error());
            break;
        }
        if (*field == JsonRecordReader::end) break;
        switch (*field) {
            case 0:
                if (const auto dart = reader.read_usize(); dart) vertex.dart = *dart;
                else read = std::unexpected(dart.error());
                break;
            case 1: read = read_vector(reader, vertex.point); break;
            case 2: read = reader.read_null(); break;
        }
    }
    if (read) {
        // Presence is asked of the record reader, because a null value leaves nothing in the
        // vertex that could tell "data": null from an absent member.
        vertex.has_data = fields.has(2);
        read = reader.finish();
    }
    return read ? "ok" : read.error().display();
}

TEST(JsonRecord, OptionalFieldsMayBeAbsentFromTheObjectFormOnly) {
    struct Row {
        const char* name;
        const char* text;
        const char* outcome;
        bool has_data;
    };
    // Leaving out "data" works in the object form, but the array form identifies fields by place
    // and needs all three elements. With {"data":null} both other fields are missing and the first
    // in declared order, `dart`, is named.
    const Row rows[] = {
        {"all_fields", R"({"dart":5,"point":[1.0,2.0,3.0],"data":null})", "ok", true},
        {"optional_absent", R"({"point":[1.0,2.0,3.0],"dart":5})", "ok", false},
        {"array_form", "[5,[1.0,2.0,3.0],null]", "ok", true},
        {"array_form_needs_optional", "[5,[1.0,2.0,3.0]]",
         "invalid length 2, expected struct VertexAttr with 3 elements at line 1 column 17", false},
        {"required_missing", R"({"data":null})", "missing field `dart` at line 1 column 13", false},
        {"optional_of_wrong_kind", R"({"dart":5,"point":[1.0,2.0,3.0],"data":true})",
         "invalid type: boolean `true`, expected null at line 1 column 43", false},
        {"dart_as_float", R"({"dart":5.0,"point":[1,2,3]})",
         "invalid type: floating point `5.0`, expected usize at line 1 column 11", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Vertex vertex;
        EXPECT_EQ(read_vertex(row.text, vertex), row.outcome);
        // Error rows stop at the message. Their has_data is a filler that is not compared, as the
        // vertex may be partly filled by then.
        if (std::string_view(row.outcome) == "ok") {
            EXPECT_EQ(vertex.dart, 5u);
            EXPECT_EQ(vertex.point, (Vector{1.0, 2.0, 3.0}));
            EXPECT_EQ(vertex.has_data, row.has_data);
        }
    }
}

}  // namespace
}  // namespace vorel::support
