/*
 * Pins the JSON form of 3D curves: an object whose single key names the kind and whose value is
 * that kind's record. One table drives writing and reading back through a shared helper. Further
 * tests feed the reader other accepted spellings of the same records and malformed texts with
 * their exact errors, and give the writer numbers that JSON cannot hold.
 */
#include "geometry/json/curve_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/json/json_text.h"

namespace vorel::geometry::json {
namespace {

using dim3::Circle;
using dim3::Curve;
using dim3::Ellipse;
using dim3::Frame;
using dim3::Helix;
using dim3::Line;
using dim3::Plane;
using dim3::nurbs::ControlPolygon;
using dim3::nurbs::KnotVector;
using dim3::nurbs::NurbsCurve;
using testing::read_error;
using testing::read_text;
using testing::write_text;

// The text expected for Frame::xyz(), spliced into the circle, ellipse and helix rows. Whole
// numbers keep their ".0" because the comparison is byte for byte.
constexpr std::string_view world_frame =
    R"({"origin":[0.0,0.0,0.0],"x_dir":[1.0,0.0,0.0],"y_dir":[0.0,1.0,0.0],"z_dir":[0.0,0.0,1.0]})";

// Degree 1 with two points needs 2 + 1 + 1 = 4 knots. The round trip and the array-form test both
// compare against this curve.
NurbsCurve segment_curve() {
    return NurbsCurve::create(1, ControlPolygon::from_homogeneous({{0, 0, 0, 1}, {10, 0, 0, 1}}).value(),
                              KnotVector::create({0, 0, 1, 1}).value())
        .value();
}

void expect_written_and_read_back(const Curve& curve, const std::string& text) {
    EXPECT_EQ(write_text(curve), text);
    const auto back = read_text<Curve>(text);
    // In a helper this fatal assertion returns from the helper alone, so the calling loop still
    // goes on to its next row.
    ASSERT_TRUE(back.has_value()) << back.error().display();
    EXPECT_EQ(*back, curve);
}

TEST(CurveJson, WritesEachKindByteForByteAndReadsItBack) {
    // Copied to a std::string because a string literal and a string_view cannot be joined with +.
    const std::string frame(world_frame);
    const std::pair<const char*, std::pair<Curve, std::string>> rows[] = {
        {"line",
         {Line{{{0, 0, 0}, {1, 0, 0}}, 10.0},
          R"({"Line":{"axis":{"origin":[0.0,0.0,0.0],"direction":[1.0,0.0,0.0]},"scale":10.0}})"}},
        {"circle",
         {Circle{Plane{Frame::xyz()}, 5.0}, R"({"Circle":{"plane":{"frame":)" + frame + R"(},"radius":5.0}})"}},
        {"ellipse",
         {Ellipse{Frame::xyz(), 3.0, 2.0},
          R"({"Ellipse":{"frame":)" + frame + R"(,"major_radius":3.0,"minor_radius":2.0}})"}},
        {"helix", {Helix{Frame::xyz(), 2.0, 0.5}, R"({"Helix":{"frame":)" + frame + R"(,"radius":2.0,"pitch":0.5}})"}},
        {"nurbs",
         {segment_curve(),
          R"({"Nurbs":{"degree":1,"control_points":[[0.0,0.0,0.0,1.0],[10.0,0.0,0.0,1.0]],"knots":[0.0,0.0,1.0,1.0]}})"}},
    };
    for (const auto& [name, row] : rows) {
        SCOPED_TRACE(name);
        expect_written_and_read_back(row.first, row.second);
    }
}

TEST(CurveJson, ReadsMembersInAnyOrderAndRecordsInArrayForm) {
    // The radius comes before the plane here, unlike in written text. The brackets after "plane"
    // nest as the plane's one member, the frame, then the frame's four vectors.
    const auto circle = read_text<Curve>(
        R"({"Circle":{"radius":5.0,"plane":[[[0.0,0.0,0.0],[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]]}})");
    ASSERT_TRUE(circle.has_value()) << circle.error().display();
    EXPECT_EQ(*circle, Curve(Circle{Plane{Frame::xyz()}, 5.0}));

    // In array form position replaces the names: degree, control points, knots. Integers such as
    // 10 read as the same doubles as 10.0.
    const auto nurbs = read_text<Curve>(R"({"Nurbs":[1,[[0,0,0,1],[10,0,0,1]],[0,0,1,1]]})");
    ASSERT_TRUE(nurbs.has_value()) << nurbs.error().display();
    EXPECT_EQ(*nurbs, Curve(segment_curve()));
}

TEST(CurveJson, RefusesValuesThatAreNotOneTaggedRecord) {
    struct Row {
        const char* name;
        const char* text;
        const char* error;
    };
    // The columns show when each fault is noticed. In "second_tag", column 30 is the comma after
    // the complete Line record, where the closing brace had to follow; in "short_record", column
    // 48 is the bracket closing the array after two of three members.
    const Row rows[] = {
        {"bare_tag", R"("Line")", "invalid type: string \"Line\", expected enum Curve at line 1 column 6"},
        {"unknown_tag", R"({"Parabola":{}})",
         "unknown variant `Parabola`, expected one of `Line`, `Circle`, `Ellipse`, `Helix`, `Nurbs` at line 1 column "
         "12"},
        {"tag_in_lower_case", R"({"line":[[[0,0,0],[1,0,0]],1]})",
         "unknown variant `line`, expected one of `Line`, `Circle`, `Ellipse`, `Helix`, `Nurbs` at line 1 column 8"},
        {"no_tag", "{}", "invalid length 0, expected map with a single key at line 1 column 2"},
        {"second_tag", R"({"Line":[[[0,0,0],[1,0,0]],1],"Circle":[])", "expected `}` at line 1 column 30"},
        {"record_of_another_kind", R"({"Line":5})",
         "invalid type: integer `5`, expected struct Line at line 1 column 9"},
        {"short_record", R"({"Ellipse":[[[0,0,0],[1,0,0],[0,1,0],[0,0,1]],3]})",
         "invalid length 2, expected struct Ellipse with 3 elements at line 1 column 48"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // read_error gives "" for a text that reads, so a wrongly accepted row fails here as well.
        EXPECT_EQ(read_error<Curve>(row.text), row.error);
    }
}

TEST(CurveJson, RefusesNonFiniteNumbersOfTheRecordHoldingThem) {
    const auto helix = write_text(Curve(Helix{Frame::xyz(), 2.0, std::numeric_limits<double>::infinity()}));
    ASSERT_FALSE(helix.has_value());
    EXPECT_EQ(helix.error().display(), "cannot write the non-finite number inf in struct Helix as JSON");

    Frame frame = Frame::xyz();
    // The NaN sits in the frame inside the ellipse, so the error below must name Frame, the
    // innermost record, not Ellipse.
    frame.z_dir.z = std::nan("");
    const auto ellipse = write_text(Curve(Ellipse{frame, 3.0, 2.0}));
    ASSERT_FALSE(ellipse.has_value());
    EXPECT_EQ(ellipse.error().display(), "cannot write the non-finite number NaN in struct Frame as JSON");
}

}  // namespace
}  // namespace vorel::geometry::json
