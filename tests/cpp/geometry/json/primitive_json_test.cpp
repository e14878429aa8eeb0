/*
 * Pins down the JSON text of the small geometry values, from bare numbers up to frames and
 * two-valued enumerations, for writing and for reading. write_text yields either the text or a
 * write error, read_text the value and read_error the message of a failed read, so a table row can
 * hold an outcome that is compared later. Messages are compared whole, with line and column, which
 * makes their wording part of what is tested. The tests share no changing state and can run in any
 * order.
 */
#include "geometry/json/primitive_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/json/json_text.h"

namespace vorel::geometry::json {
namespace {

using testing::read_error;
using testing::read_text;
using testing::write_text;

constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(PrimitiveJson, WritesNumbersInTheCompactLayout) {
    struct Row {
        const char* name;
        double value;
        const char* text;
    };
    // The limits of the plain layout are tried from both sides: 9999999999999998.0 is written out
    // while 1e16 takes an exponent, and 1e-5 becomes 0.00001 while 1e-6 stays 1e-6. Whole numbers
    // keep a trailing .0 in the plain layout, and negative zero keeps its sign.
    const Row rows[] = {
        {"one", 1.0, "1.0"},
        {"ten", 10.0, "10.0"},
        {"half", 0.5, "0.5"},
        {"ten_to_the_sixteenth", 1e16, "1e+16"},
        {"just_below_ten_to_the_sixteenth", 9999999999999998.0, "9999999999999998.0"},
        {"hundred_thousandth", 1e-5, "0.00001"},
        {"millionth", 1e-6, "1e-6"},
        {"small_with_digits", 2.5e-9, "2.5e-9"},
        {"zero", 0.0, "0.0"},
        {"negative_zero", -0.0, "-0.0"},
        {"largest_double", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {"shortest_round_trip", 0.1 + 0.2, "0.30000000000000004"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The result is an expected value compared with plain text, so a refused write counts as
        // unequal and needs no separate check.
        EXPECT_EQ(write_text(NativeParam{row.value}), row.text);
    }
}

TEST(PrimitiveJson, WritesRecordsCompactlyInFieldOrder) {
    EXPECT_EQ(write_text(Interval{{0.0}, {2.5}}), R"({"start":0.0,"end":2.5})");
    EXPECT_EQ(write_text(Axis{{1.0, 2.0, 3.0}, {0.0, 0.0, -1.0}}),
              R"({"origin":[1.0,2.0,3.0],"direction":[0.0,0.0,-1.0]})");
    EXPECT_EQ(write_text(dim3::Plane{dim3::Frame::xyz()}),
              R"({"frame":{"origin":[0.0,0.0,0.0],"x_dir":[1.0,0.0,0.0],"y_dir":[0.0,1.0,0.0],)"
              R"("z_dir":[0.0,0.0,1.0]}})");
    EXPECT_EQ(write_text(Point2{0.25, -4.0}), "[0.25,-4.0]");
    EXPECT_EQ(write_text(dim2::DomainSide::High), R"("High")");
    EXPECT_EQ(write_text(dim2::Axis2::V), R"("V")");
}

TEST(PrimitiveJson, ReadsIntegersAsFloatsAndBlanksAnywhere) {
    EXPECT_EQ(read_text<Point3>("[1,2,3]"), (Point3{1.0, 2.0, 3.0}));
    EXPECT_EQ(read_text<Interval>(" {\n\t\"start\" : -1 ,\r\n \"end\" : 2.5e0 } "), (Interval{{-1.0}, {2.5}}));
    EXPECT_EQ(read_text<NativeParam>("7"), NativeParam{7.0});
}

TEST(PrimitiveJson, ReadsRecordsInObjectAndArrayForm) {
    const Axis axis{{1.0, 2.0, 3.0}, {0.0, 1.0, 0.0}};
    EXPECT_EQ(read_text<Axis>(R"({"origin":[1,2,3],"direction":[0,1,0]})"), axis);
    EXPECT_EQ(read_text<Axis>(R"({"direction":[0,1,0],"origin":[1,2,3]})"), axis);
    // In array form the position takes the place of the name, so the origin must come first, while
    // the object form above accepts either order.
    EXPECT_EQ(read_text<Axis>("[[1,2,3],[0,1,0]]"), axis);
    // Three levels of brackets: the plane with its single member, the frame with its four vectors,
    // and the coordinates of each vector.
    EXPECT_EQ(read_text<dim3::Plane>("[[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]]"), dim3::Plane{dim3::Frame::xyz()});
}

TEST(PrimitiveJson, SkipsMembersItDoesNotKnow) {
    const Axis axis{{1.0, 2.0, 3.0}, {0.0, 1.0, 0.0}};
    EXPECT_EQ(read_text<Axis>(R"({"origin":[1,2,3],"color":{"rgb":[255,0,0],"name":"red"},"direction":[0,1,0]})"),
              axis);
    // A null is skipped under an unknown name, yet a null under start is an error in the malformed
    // cases below.
    EXPECT_EQ(read_text<Interval>(R"({"end":1,"start":0,"note":null})"), (Interval{{0.0}, {1.0}}));
}

TEST(PrimitiveJson, ReportsMalformedValuesWithTheirPosition) {
    struct Row {
        const char* name;
        std::string error;
    };
    // The misspelt name is skipped like an unknown member, so the failure surfaces only at the
    // closing brace, column 38. A list that is too short is likewise noticed at its closing
    // bracket, and one that is too long at the first surplus element: in [1,2,3,4] that is the 4
    // in column 8.
    const Row rows[] = {
        {"misspelt_member", read_error<Axis>(R"({"Origin":[0,0,0],"direction":[1,0,0]})")},
        {"duplicate_member", read_error<Axis>(R"({"origin":[0,0,0],"origin":[0,0,0],"direction":[1,0,0]})")},
        {"frame_of_three_vectors", read_error<dim3::Frame>("[[0,0,0],[1,0,0],[0,1,0]]")},
        {"frame_of_five_vectors", read_error<dim3::Frame>("[[0,0,0],[1,0,0],[0,1,0],[0,0,1],[0,0,0]]")},
        {"frame_as_string", read_error<dim3::Frame>(R"("xyz")")},
        {"short_point", read_error<Point3>("[1,2]")},
        {"long_point", read_error<Point3>("[1,2,3,4]")},
        {"null_coordinate", read_error<Point2>("[1,null]")},
        {"null_interval_end", read_error<Interval>(R"({"start":null,"end":1.0})")},
        {"string_number", read_error<NativeParam>(R"("1.0")")},
        {"multi_line_position", read_error<Interval>("{\n  \"start\": 0.0,\n  \"end\": true\n}")},
    };
    // Matched to the rows by index, so both lists must keep the same order and length.
    const char* const expected[] = {
        "missing field `origin` at line 1 column 38",
        "duplicate field `origin` at line 1 column 27",
        "invalid length 3, expected struct Frame with 4 elements at line 1 column 25",
        "trailing characters at line 1 column 34",
        "invalid type: string \"xyz\", expected struct Frame at line 1 column 5",
        "invalid length 2, expected an array of length 3 at line 1 column 5",
        "trailing characters at line 1 column 8",
        "invalid type: null, expected f64 at line 1 column 7",
        "invalid type: null, expected f64 at line 1 column 13",
        "invalid type: string \"1.0\", expected f64 at line 1 column 5",
        "invalid type: boolean `true`, expected f64 at line 3 column 13",
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].error, expected[i]);
    }
}

TEST(PrimitiveJson, ReadsTwoValuedEnumerationsAsStringOrUnitObject) {
    EXPECT_EQ(read_text<dim2::DomainSide>(R"("High")"), dim2::DomainSide::High);
    EXPECT_EQ(read_text<dim2::DomainSide>(R"({"High":null})"), dim2::DomainSide::High);
    EXPECT_EQ(read_text<dim2::DomainSide>(R"( { "Low" : null } )"), dim2::DomainSide::Low);
    EXPECT_EQ(read_text<dim2::Axis2>(R"("U")"), dim2::Axis2::U);
    EXPECT_EQ(read_text<dim2::Axis2>(R"({"V":null})"), dim2::Axis2::V);

    EXPECT_EQ(read_error<dim2::DomainSide>(R"("high")"),
              "unknown variant `high`, expected `Low` or `High` at line 1 column 6");
    EXPECT_EQ(read_error<dim2::DomainSide>(R"({"High":1})"),
              "invalid type: integer `1`, expected null at line 1 column 9");
    // Column 13 is the comma after the first null: the object form holds exactly one member.
    EXPECT_EQ(read_error<dim2::DomainSide>(R"({"High":null,"Low":null})"), "expected `}` at line 1 column 13");
    EXPECT_EQ(read_error<dim2::Axis2>(R"("W")"), "unknown variant `W`, expected `U` or `V` at line 1 column 3");
}

TEST(PrimitiveJson, RefusesNonFiniteNumbersNamingTheValue) {
    struct Row {
        const char* name;
        std::expected<std::string, GeometryWriteError> written;
        const char* message;
    };
    // The first bad number in field order is named, so the interval reports -inf and not inf. The
    // struct named is the one that directly holds the bad vector or number: Frame rather than
    // Plane for the last row, and Axis for a bad direction.
    const Row rows[] = {
        {"unbounded_interval", write_text(Interval{{-infinity}, {infinity}}),
         "cannot write the non-finite number -inf in struct Interval as JSON"},
        {"point", write_text(Point3{0.0, std::nan(""), 0.0}),
         "cannot write the non-finite number NaN in a 3D point as JSON"},
        {"parameter", write_text(NativeParam{infinity}),
         "cannot write the non-finite number inf in a parameter as JSON"},
        {"axis_direction", write_text(Axis{{0.0, 0.0, 0.0}, {0.0, 0.0, -infinity}}),
         "cannot write the non-finite number -inf in struct Axis as JSON"},
        {"frame_in_plane", write_text(dim3::Plane{{{0.0, 0.0, std::nan("")}, {1.0, 0.0, 0.0}, {}, {}}}),
         "cannot write the non-finite number NaN in struct Frame as JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Must hold before error() is called, which is undefined on a result that holds a value.
        ASSERT_FALSE(row.written.has_value());
        EXPECT_EQ(row.written.error().kind, GeometryWriteError::Kind::non_finite_number);
        EXPECT_EQ(row.written.error().display(), row.message);
    }
}

}  // namespace
}  // namespace vorel::geometry::json
