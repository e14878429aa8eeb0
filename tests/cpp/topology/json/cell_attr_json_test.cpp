/*
 * Checks the JSON form of the topology records by writing values to text, reading them back and
 * comparing exact output and error texts. Two helpers carry nearly every test: one turns a value
 * into text or a refusal message, the other reads one complete value and rejects anything after
 * it. The tests cover optional fields, object and array forms, tagged variants, maps keyed by dart
 * and numbers that JSON cannot hold.
 */
#include "topology/json/cell_attr_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "support/check.h"

namespace vorel::topology::json {
namespace {

using geometry::dim2::Line2;
using geometry::dim2::TrimmedCurve2;

template <class T>
std::string write_text(const T& value) {
    support::JsonWriter writer;
    // A refusal comes back as ordinary text with a prefix, so a test can compare it in the same
    // way as written JSON. The writer is finished only after the record was written without an
    // error.
    if (auto written = serialize(writer, value); !written) return "refused: " + written.error().display();
    auto text = std::move(writer).finish();
    VOREL_CHECK(text.has_value(), "the JSON writer refused a record the record writer let through");
    return *std::move(text);
}

template <class T>
support::JsonResult<T> read_text(std::string_view text) {
    support::JsonReader reader(text);
    auto value = deserialize<T>(reader);
    if (!value) return value;
    // Reading a value stops at its end, so text left over after it is noticed only by this call.
    // Without it, valid JSON followed by stray characters would pass.
    if (auto end = reader.finish(); !end) return std::unexpected(end.error());
    return value;
}

// The error of reading `text` as a T without its position, or "" when it reads.
template <class T>
std::string read_error(std::string_view text) {
    const auto value = read_text<T>(text);
    return value ? std::string() : value.error().text;
}

geometry::dim3::Plane xy_plane() { return geometry::dim3::Plane{geometry::dim3::Frame::xyz()}; }

// A line from (offset, 0) along the direction (1, 0), trimmed to the interval from 0 to 1.
// Different offsets give pcurves that compare unequal, which lets a test tell which one was kept.
TrimmedCurve2 unit_pcurve(double offset) { return {Line2{{offset, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}}; }

TEST(CellAttrJson, WritesEachRecordCompactlyWithNullDataAndReadsItBackUnset) {
    // The data member is set here, yet it is written as null and comes back unset. The record read
    // back is therefore not equal to this one, so the checks below compare it field by field.
    const VertexAttr vertex{Dart{12}, {0.0, 1.5, -2.0}, std::monostate{}};
    EXPECT_EQ(write_text(vertex), R"({"dart":12,"point":[0.0,1.5,-2.0],"data":null})");
    const auto vertex_back = read_text<VertexAttr>(write_text(vertex));
    ASSERT_TRUE(vertex_back.has_value()) << vertex_back.error().display();
    EXPECT_EQ(vertex_back->dart, Dart{12});
    EXPECT_EQ(vertex_back->point, vertex.point);
    EXPECT_FALSE(vertex_back->data.has_value());

    EXPECT_EQ(write_text(ProfileAttr{Dart{4}, std::monostate{}}), R"({"dart":4,"data":null})");
    EXPECT_EQ(write_text(SheetAttr{Dart{0}, {}}), R"({"root":0,"data":null})");
    // An absent inner shell list is written as an explicit null rather than left out of the
    // object.
    EXPECT_EQ(write_text(SolidAttr{{}, Dart{0}, std::nullopt}), R"({"data":null,"outer_shell":0,"inner_shells":null})");
    EXPECT_EQ(write_text(SolidAttr{{}, Dart{0}, std::vector<Dart>{Dart{48}, Dart{96}}}),
              R"({"data":null,"outer_shell":0,"inner_shells":[48,96]})");

    const EdgeAttr edge{Dart{3}, geometry::dim3::Circle{xy_plane(), 2.0}, {}};
    const auto edge_back = read_text<EdgeAttr>(write_text(edge));
    ASSERT_TRUE(edge_back.has_value()) << edge_back.error().display();
    // This edge started with unset data, so nothing is lost on the way and the whole record can be
    // compared.
    EXPECT_EQ(*edge_back, edge);
}

TEST(CellAttrJson, KeepsNoListApartFromAnEmptyInnerShellList) {
    const SolidAttr empty{{}, Dart{2}, std::vector<Dart>{}};
    // No list is written as null and an empty list as [], so the two states stay distinct after a
    // round trip.
    EXPECT_EQ(write_text(empty), R"({"data":null,"outer_shell":2,"inner_shells":[]})");
    EXPECT_EQ(read_text<SolidAttr>(write_text(empty)).value(), empty);
    const SolidAttr none{{}, Dart{2}, std::nullopt};
    EXPECT_EQ(read_text<SolidAttr>(write_text(none)).value(), none);
    // In the object form, `data` and `inner_shells` may be missing and then read as unset.
    EXPECT_EQ(read_text<SolidAttr>(R"({"outer_shell":3})").value(), (SolidAttr{{}, Dart{3}, std::nullopt}));
}

TEST(CellAttrJson, ReadsObjectsInAnyOrderAndArraysInFieldOrder) {
    const VertexAttr expected{Dart{5}, {1.0, 2.0, 3.0}, std::nullopt};
    // The rows cover swapped fields without `data`, an unknown field with a nested value that has
    // to be skipped whole, and the array form, where position alone decides the field: dart,
    // point, data.
    for (const char* text :
         {R"({"point":[1.0,2.0,3.0],"dart":5})",
          R"({"dart":5,"extra":{"deep":[1,2]},"point":[1.0,2.0,3.0],"data":null})", R"([5,[1.0,2.0,3.0],null])"}) {
        SCOPED_TRACE(text);
        const auto vertex = read_text<VertexAttr>(text);
        ASSERT_TRUE(vertex.has_value()) << vertex.error().display();
        EXPECT_EQ(*vertex, expected);
    }
}

TEST(CellAttrJson, RejectsMalformedRecordsWithTheReadersTexts) {
    struct Row {
        const char* name;
        std::string error;
        std::string expected;
    };
    // Some rules show only by comparison. With both `dart` and `point` missing, the error names
    // `dart`, the earlier field. The array form needs all its elements, so [null,3] is refused for
    // a solid, although the object form may omit `inner_shells`. A fourth element in a vertex
    // array is reported as trailing characters, not as a wrong length.
    const Row rows[] = {
        {"duplicate dart", read_error<VertexAttr>(R"({"dart":5,"dart":6,"point":[0.0,0.0,0.0]})"),
         "duplicate field `dart`"},
        {"first missing in field order", read_error<VertexAttr>(R"({"data":null})"), "missing field `dart`"},
        {"short array", read_error<VertexAttr>(R"([5,[1.0,2.0,3.0]])"),
         "invalid length 2, expected struct VertexAttr with 3 elements"},
        {"long array", read_error<VertexAttr>(R"([5,[1.0,2.0,3.0],null,1])"), "trailing characters"},
        {"data not null", read_error<VertexAttr>(R"({"dart":5,"point":[1.0,2.0,3.0],"data":true})"),
         "invalid type: boolean `true`, expected null"},
        {"null coordinate", read_error<VertexAttr>(R"({"dart":5,"point":[null,2.0,3.0]})"),
         "invalid type: null, expected f64"},
        {"negative dart", read_error<ProfileAttr>(R"({"dart":-1})"), "invalid value: integer `-1`, expected usize"},
        {"string record", read_error<SheetAttr>(R"("root")"),
         "invalid type: string \"root\", expected struct SheetAttr"},
        {"face without pcurves",
         read_error<FaceAttr>(
             R"({"surface":{"Plane":{"frame":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]}},"boundary":{"Closed":7}})"),
         "missing field `pcurves`"},
        {"solid array without inner shells", read_error<SolidAttr>("[null,3]"),
         "invalid length 2, expected struct SolidAttr with 3 elements"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error, row.expected);
    }
}

TEST(CellAttrJson, ReadsFaceBoundariesAndLoopsInBothForms) {
    const auto closed = read_text<FaceBoundary>(R"({"Closed":7})");
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(*closed, FaceBoundary::closed(Dart{7}));
    const auto empty = read_text<FaceBoundary>(R"({"Loops":[]})");
    ASSERT_TRUE(empty.has_value());
    // Ends the test on a null pointer, because the next line dereferences the list. An empty list
    // is accepted while reading; it is the operations on a face that refuse it later.
    ASSERT_NE(empty->loop_list(), nullptr);
    EXPECT_TRUE(empty->loop_list()->empty());

    const FaceBoundary loops = FaceBoundary::loops({LoopDefinition::outer(Dart{0}), LoopDefinition::inner(Dart{24}),
                                                    LoopDefinition::wrapping(Dart{3}, Axis2::U),
                                                    LoopDefinition::capping(Dart{9}, Axis2::V, DomainSide::High)});
    const std::string text = write_text(loops);
    // Each loop is an object with a single key that names its kind, and only the kinds that need
    // them carry an axis or a side.
    EXPECT_EQ(text, R"({"Loops":[{"Outer":{"seed":0}},{"Inner":{"seed":24}},{"Wrapping":{"seed":3,"axis":"U"}},)"
                    R"({"Capping":{"seed":9,"axis":"V","side":"High"}}]})");
    EXPECT_EQ(read_text<FaceBoundary>(text).value(), loops);
    // The content of a variant may be an array as well, read in field order: seed, axis, side.
    EXPECT_EQ(read_text<LoopDefinition>(R"({"Capping":[3,"V","High"]})").value(),
              LoopDefinition::capping(Dart{3}, Axis2::V, DomainSide::High));

    EXPECT_EQ(read_error<FaceBoundary>(R"("Closed")"), "invalid type: string \"Closed\", expected enum FaceBoundary");
    EXPECT_EQ(read_error<FaceBoundary>(R"({"Open":1})"), "unknown variant `Open`, expected `Loops` or `Closed`");
    // A boundary object holds exactly one variant, so after the first value the reader accepts
    // only the closing brace, even when the next key is a known variant name.
    EXPECT_EQ(read_error<FaceBoundary>(R"({"Closed":1,"Loops":[]})"), "expected `}`");
    EXPECT_EQ(read_error<FaceBoundary>(R"({"Loops":{}})"), "invalid type: map, expected a sequence");
    EXPECT_EQ(read_error<LoopDefinition>(R"({"Hole":{"seed":1}})"),
              "unknown variant `Hole`, expected one of `Outer`, `Inner`, `Wrapping`, `Capping`");
    EXPECT_EQ(read_error<LoopDefinition>(R"({"Capping":{"seed":3,"axis":"V"}})"), "missing field `side`");
    // The array form must be complete: a wrapping loop needs a seed and an axis, so one element is
    // too few. A plain number, as in the last check, is neither of the two accepted forms.
    EXPECT_EQ(read_error<LoopDefinition>(R"({"Wrapping":[3]})"),
              "invalid length 1, expected struct variant LoopDefinition::Wrapping with 2 elements");
    EXPECT_EQ(read_error<LoopDefinition>(R"({"Outer":5})"),
              "invalid type: integer `5`, expected struct variant LoopDefinition::Outer");
}

TEST(CellAttrJson, ReadsPcurveMapsKeyedByDartDigitsWithTheLaterDuplicateWinning) {
    PcurveMap pcurves;
    pcurves.emplace(Dart{7}, unit_pcurve(0.0));
    pcurves.emplace(Dart{12}, unit_pcurve(1.0));
    const auto back = read_text<PcurveMap>(write_text(pcurves));
    ASSERT_TRUE(back.has_value()) << back.error().display();
    EXPECT_EQ(*back, pcurves);

    const std::string first = R"({"curve":{"Line":[[0,0],[1,0],1]},"interval":[0,1]})";
    const std::string second = R"({"curve":{"Line":[[5,0],[1,0],1]},"interval":[0,1]})";
    // Key 7 appears twice, first with a line from (0, 0) and then with one from (5, 0). The map
    // ends up with one entry holding the second curve, unlike a repeated record field, which is an
    // error.
    const auto twice = read_text<PcurveMap>(R"({"7":)" + first + R"(,"7":)" + second + "}");
    ASSERT_TRUE(twice.has_value()) << twice.error().display();
    ASSERT_EQ(twice->size(), 1u);
    EXPECT_EQ(twice->at(Dart{7}), unit_pcurve(5.0));

    // JSON object keys are strings, so the dart number has to be parsed from the key. Letters are
    // refused, and so is a leading space, as the next check shows.
    EXPECT_EQ(read_error<PcurveMap>(R"({"x7":)" + first + "}"), "invalid value: expected key to be a number in quotes");
    EXPECT_EQ(read_error<PcurveMap>(R"({" 7":)" + first + "}"), "invalid value: expected key to be a number in quotes");
    EXPECT_EQ(read_error<PcurveMap>("[]"), "invalid type: sequence, expected a map");
    EXPECT_EQ(read_error<PcurveMap>(R"({"7":1})"), "invalid type: integer `1`, expected struct TrimmedCurve2");
}

TEST(CellAttrJson, RefusesToWriteANonFiniteCoordinate) {
    // JSON has no notation for NaN. The writer must report this as an error instead of producing
    // text that could not be read back, and the message names both the number and the kind of
    // value that held it.
    const VertexAttr vertex{Dart{1}, {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0}, {}};
    EXPECT_EQ(write_text(vertex), "refused: cannot write the non-finite number NaN in a 3D point as JSON");
}

}  // namespace
}  // namespace vorel::topology::json
