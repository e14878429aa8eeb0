/*
 * Pins the JSON text of parameter-plane curves and of the intervals that trim them, down to the
 * wording and column of read errors. Values pass through write_text and read_text, so a test
 * handles one whole text, and a read also fails on anything left after the value. Comparing both
 * the text and the value read back shows that the sample curves survive the round trip. The other
 * tests cover input the reader changes or refuses and a value the writer refuses. No state is
 * shared between tests.
 */
#include "geometry/json/curve2_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "geometry/json/json_text.h"

namespace vorel::geometry::json {
namespace {

using dim2::Circle2;
using dim2::Curve2;
using dim2::Ellipse2;
using dim2::Line2;
using dim2::NurbsCurve2;
using dim2::TrimmedCurve2;
using dim3::nurbs::ControlPolygon2;
using dim3::nurbs::KnotVector;
using testing::read_error;
using testing::read_text;
using testing::write_text;

TEST(Curve2Json, WritesEachKindByteForByteAndReadsItBack) {
    const NurbsCurve2 nurbs = NurbsCurve2::create(1, ControlPolygon2::from_homogeneous({{0, 0, 1}, {1, 1, 1}}).value(),
                                                  KnotVector::create({0, 0, 1, 1}).value())
                                  .value();
    // The ellipse runs from 3.0 down to 1.0, so its text must keep the ends in that order, not
    // sorted. The NURBS row was made without interpolation parameters and still writes the member,
    // as an empty list.
    const std::pair<const char*, std::pair<TrimmedCurve2, std::string>> rows[] = {
        {"line",
         {{Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {2.5}}},
          R"({"curve":{"Line":{"origin":[0.0,0.0],"direction":[1.0,0.0],"scale":1.0}},"interval":{"start":0.0,"end":2.5}})"}},
        {"circle",
         {{Circle2{{0.5, 0.5}, {1, 0}, {0, 1}, 0.25}, {{0.0}, {6.0}}},
          R"({"curve":{"Circle":{"center":[0.5,0.5],"x_dir":[1.0,0.0],"y_dir":[0.0,1.0],"radius":0.25}},)"
          R"("interval":{"start":0.0,"end":6.0}})"}},
        {"ellipse",
         {{Ellipse2{{0, 0}, {0, 1}, {-1, 0}, 2.0, 1.0}, {{3.0}, {1.0}}},
          R"({"curve":{"Ellipse":{"center":[0.0,0.0],"x_dir":[0.0,1.0],"y_dir":[-1.0,0.0],"major_radius":2.0,)"
          R"("minor_radius":1.0}},"interval":{"start":3.0,"end":1.0}})"}},
        {"nurbs",
         {{nurbs, {{0.0}, {1.0}}},
          R"({"curve":{"Nurbs":{"degree":1,"control_points":[[0.0,0.0,1.0],[1.0,1.0,1.0]],"knots":[0.0,0.0,1.0,1.0],)"
          R"("interpolation_parameters":[]}},"interval":{"start":0.0,"end":1.0}})"}},
    };
    for (const auto& [name, row] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(write_text(row.first), row.second);
        const auto back = read_text<TrimmedCurve2>(row.second);
        // Fatal because *back is undefined without a value; it ends the whole test, so later rows
        // do not run.
        ASSERT_TRUE(back.has_value()) << back.error().display();
        EXPECT_EQ(*back, row.first);
    }
}

TEST(Curve2Json, RefusesAnUnboundedPcurveInsteadOfWritingNull) {
    // An untrimmed line starts at minus infinity, which JSON has no number for.
    const TrimmedCurve2 whole_line = TrimmedCurve2::whole(Line2{{0, 0}, {1, 0}, 1.0});
    ASSERT_EQ(whole_line.interval.start.value, -std::numeric_limits<double>::infinity());
    const auto written = write_text(whole_line);
    ASSERT_FALSE(written.has_value());
    // The message names Interval, the record that directly holds the number, and not the
    // TrimmedCurve2 around it.
    EXPECT_EQ(written.error().display(), "cannot write the non-finite number -inf in struct Interval as JSON");

    // Nor does the reader take the null such a text would hold.
    EXPECT_EQ(read_error<TrimmedCurve2>(R"({"curve":{"Line":[[0,0],[1,0],1]},"interval":{"start":null,"end":null}})"),
              "invalid type: null, expected f64 at line 1 column 58");
}

// The evaluators take a Line2 direction to be of unit length: a text with
// another length reads to the same points with a unit direction.
TEST(Curve2Json, ReadsALineWithAUnitDirectionAndTheSamePoints) {
    // The length of the direction moves into the scale. In "long", [3,4] has length 5, which gives
    // direction (0.6, 0.8) and scale 2 * 5 = 10; in "short", length 0.5 turns scale 1 into 0.5.
    const struct {
        const char* name;
        const char* text;
        Line2 expected;
    } cases[] = {
        {"long", R"({"origin":[1,2],"direction":[3,4],"scale":2})", Line2{{1, 2}, {0.6, 0.8}, 10.0}},
        {"short", R"({"origin":[0,0],"direction":[0,-0.5],"scale":1})", Line2{{0, 0}, {0, -1}, 0.5}},
        {"unit", R"({"origin":[0,0],"direction":[0,1],"scale":3})", Line2{{0, 0}, {0, 1}, 3.0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto line = read_text<Line2>(row.text);
        ASSERT_TRUE(line.has_value()) << line.error().display();
        EXPECT_NEAR(std::hypot(line->direction.x, line->direction.y), 1.0, 1e-15);
        for (const double t : {-1.0, 0.0, 0.5, 2.0}) {
            EXPECT_NEAR(line->point_at(t).x, row.expected.point_at(t).x, 1e-12);
            EXPECT_NEAR(line->point_at(t).y, row.expected.point_at(t).y, 1e-12);
        }
        // Matching points would also allow a reversed direction with a negated scale; this
        // comparison rules that out.
        EXPECT_NEAR(line->scale, row.expected.scale, 1e-12);
    }
    const auto zero = read_error<Line2>(R"({"origin":[0,0],"direction":[0,0],"scale":1})");
    EXPECT_NE(zero.find("a Line2 direction of length 0 points nowhere"), std::string::npos) << zero;
    // A length that overflows leaves no direction to keep either.
    const auto huge = read_error<Line2>(R"({"origin":[0,0],"direction":[1.5e308,1.5e308],"scale":1})");
    // The length would be about 2.1e308, above the largest double, so it becomes infinite although
    // both components are finite.
    EXPECT_NE(huge.find("a Line2 direction of length inf points nowhere"), std::string::npos) << huge;
}

TEST(Curve2Json, RefusesTagsOfOtherCurves) {
    // Column 9 is the colon after the tag: the tag is refused before its record is read.
    EXPECT_EQ(read_error<Curve2>(R"({"Helix":[]})"),
              "unknown variant `Helix`, expected one of `Line`, `Circle`, `Ellipse`, `Nurbs` at line 1 column 9");
    EXPECT_EQ(read_error<TrimmedCurve2>(R"({"interval":[0,1]})"), "missing field `curve` at line 1 column 18");
}

}  // namespace
}  // namespace vorel::geometry::json
