#include "geometry/json/curve2_json.h"

#include <gtest/gtest.h>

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
        ASSERT_TRUE(back.has_value()) << back.error().display();
        EXPECT_EQ(*back, row.first);
    }
}

TEST(Curve2Json, RefusesAnUnboundedPcurveInsteadOfWritingNull) {
    const TrimmedCurve2 whole_line = TrimmedCurve2::whole(Line2{{0, 0}, {1, 0}, 1.0});
    ASSERT_EQ(whole_line.interval.start.value, -std::numeric_limits<double>::infinity());
    const auto written = write_text(whole_line);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().display(), "cannot write the non-finite number -inf in struct Interval as JSON");

    // Nor does the reader take the null such a text would hold.
    EXPECT_EQ(read_error<TrimmedCurve2>(R"({"curve":{"Line":[[0,0],[1,0],1]},"interval":{"start":null,"end":null}})"),
              "invalid type: null, expected f64 at line 1 column 58");
}

TEST(Curve2Json, RefusesTagsOfOtherCurves) {
    EXPECT_EQ(read_error<Curve2>(R"({"Helix":[]})"),
              "unknown variant `Helix`, expected one of `Line`, `Circle`, `Ellipse`, `Nurbs` at line 1 column 9");
    EXPECT_EQ(read_error<TrimmedCurve2>(R"({"interval":[0,1]})"), "missing field `curve` at line 1 column 18");
}

}  // namespace
}  // namespace vorel::geometry::json
