/*
 * Pins how NURBS curves, parameter-plane curves and surfaces are read from and written to JSON,
 * mostly at the edges of what is allowed. Two helpers build the same curve as a value and as text,
 * so the degree can be varied or misspelled while the lists stay consistent. Tables of malformed
 * texts then fix the error and the column for degrees, knot vectors, control points and nets. The
 * last test turns to the writer, which must refuse values that create() or unchecked() let exist
 * but that the reader would not take back.
 */
#include "geometry/json/nurbs_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "geometry/json/json_text.h"

namespace vorel::geometry::json {
namespace {

using dim2::NurbsCurve2;
using dim3::nurbs::ControlNet;
using dim3::nurbs::ControlPolygon;
using dim3::nurbs::ControlPolygon2;
using dim3::nurbs::Degree;
using dim3::nurbs::HPoint;
using dim3::nurbs::KnotVector;
using dim3::nurbs::NurbsCurve;
using dim3::nurbs::NurbsSurface;
using testing::read_error;
using testing::read_text;
using testing::write_text;

// A clamped curve of the given degree through degree + 1 points on the x
// axis: knots 0 (degree + 1 times), then 1 (degree + 1 times).
NurbsCurve bezier_curve(Degree degree) {
    std::vector<HPoint> points;
    // Degree 2 gives points at x = 0, 1, 2 and knots 0,0,0,1,1,1. Degree 0 gives one point and
    // knots 0,1. Either way there are 2 * (degree + 1) knots, which is the point count plus the
    // degree plus 1.
    std::vector<double> knots(degree + 1, 0.0);
    for (Degree i = 0; i <= degree; ++i) {
        points.push_back({static_cast<double>(i), 0.0, 0.0, 1.0});
        knots.push_back(1.0);
    }
    return NurbsCurve::create(degree, ControlPolygon::from_homogeneous(std::move(points)).value(),
                              KnotVector::create(std::move(knots)).value())
        .value();
}

// The curve's text with its degree written as `degree`.
std::string bezier_text(Degree count_degree, const std::string& degree) {
    // The degree goes in as raw text, so a caller can pass "2.0" or a quoted "2", while
    // count_degree alone sets the length of the lists.
    std::string text = R"({"degree":)" + degree + R"(,"control_points":[)";
    // The first point opens without a comma. For count_degree 1 this gives [0,0,0,1],[1,0,0,1].
    for (Degree i = 0; i <= count_degree; ++i) text += (i ? ",[" : "[") + std::to_string(i) + ",0,0,1]";
    text += R"(],"knots":[)";
    // The first count_degree + 1 knots are 0 and the rest 1, matching bezier_curve: count_degree 1
    // gives 0,0,1,1.
    for (Degree i = 0; i < 2 * (count_degree + 1); ++i) text += i ? (i <= count_degree ? ",0" : ",1") : "0";
    return text + "]}";
}

TEST(NurbsJson, ReadsDegreesFromZeroToBelowTheLimit) {
    // Degree 0 is the lower bound and degree_limit - 1 the largest degree that reads; the limit
    // itself is refused in the next test.
    for (const Degree degree : {Degree{0}, Degree{3}, degree_limit - 1}) {
        SCOPED_TRACE(degree);
        const auto curve = read_text<NurbsCurve>(bezier_text(degree, std::to_string(degree)));
        ASSERT_TRUE(curve.has_value()) << curve.error().display();
        EXPECT_EQ(*curve, bezier_curve(degree));
    }
}

TEST(NurbsJson, RefusesDegreesThatAreNotSmallIntegers) {
    struct Row {
        const char* name;
        const char* degree;
        const char* error;
    };
    // The degree's value starts at column 11, and each error points at its last character. "2e0"
    // is refused although it equals 2, because its spelling makes it a floating-point number.
    // 18446744073709551616 is 2^64, one more than a 64-bit size can hold.
    const Row rows[] = {
        {"written_with_fraction", "2.0", "invalid type: floating point `2.0`, expected usize at line 1 column 13"},
        {"written_with_exponent", "2e0", "invalid type: floating point `2.0`, expected usize at line 1 column 13"},
        {"negative", "-1", "invalid value: integer `-1`, expected usize at line 1 column 12"},
        {"at_the_limit", "64", "invalid value: integer `64`, expected a degree below 64 at line 1 column 12"},
        {"beyond_any_size", "18446744073709551616",
         "invalid value: integer `18446744073709551616`, expected usize at line 1 column 30"},
        {"quoted", R"("2")", "invalid type: string \"2\", expected usize at line 1 column 13"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The lists always fit degree 2, so nothing but the spelling or size of the degree can
        // cause the error. For "64" the refusal comes at column 12, before the lists are reached.
        EXPECT_EQ(read_error<NurbsCurve>(bezier_text(2, row.degree)), row.error);
    }
}

TEST(NurbsJson, RefusesCurvesWhoseListsDoNotFit) {
    struct Row {
        const char* name;
        const char* text;
        const char* error;
    };
    // In the message, n is the number of control points and p the degree: two points of degree 1
    // need 2 + 1 + 1 = 4 knots. Faults within one list are reported at its closing bracket, as in
    // "decreasing_knots" at column 70. A count mismatch needs the other members too, so it is
    // reported at the end of the record, as in "knot_count" at column 67. "no_control_points" has
    // the 0 + 0 + 1 = 1 knot its count asks for, which leaves the empty polygon as the fault.
    const Row rows[] = {
        {"empty_knots", R"({"degree":0,"control_points":[[0,0,0,1]],"knots":[]})",
         "knot vector is empty at line 1 column 51"},
        {"decreasing_knots", R"({"degree":1,"control_points":[[0,0,0,1],[1,0,0,1]],"knots":[0,1,0.5,1]})",
         "knot vector must be non-decreasing at line 1 column 70"},
        {"knot_count", R"({"degree":1,"control_points":[[0,0,0,1],[1,0,0,1]],"knots":[0,0,1]})",
         "knot count mismatch: expected 4 (= n + p + 1), got 3 at line 1 column 67"},
        {"knot_count_in_array_form", R"([2,[[0,0,0,1],[1,0,0,1]],[0,0,1,1]])",
         "knot count mismatch: expected 5 (= n + p + 1), got 4 at line 1 column 35"},
        {"no_control_points", R"({"degree":0,"control_points":[],"knots":[0]})",
         "control polygon is empty at line 1 column 31"},
        {"short_control_point", R"({"degree":0,"control_points":[[0,0,1]],"knots":[0,1]})",
         "invalid length 3, expected an array of length 4 at line 1 column 37"},
        {"missing_knots", R"({"degree":0,"control_points":[[0,0,0,1]]})", "missing field `knots` at line 1 column 41"},
        {"knots_as_object", R"({"degree":0,"control_points":[[0,0,0,1]],"knots":{}})",
         "invalid type: map, expected a sequence at line 1 column 50"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read_error<NurbsCurve>(row.text), row.error);
    }
}

TEST(NurbsJson, RefusesSurfacesWhoseNetOrKnotsDoNotFit) {
    struct Row {
        const char* name;
        const char* text;
        const char* error;
    };
    // The array form is degree_u, degree_v, net, knots_u, knots_v, with the net as points, nu, nv.
    // In "net_size_overflowing" 2^32 * 2^32 is 2^64, which wraps to 0 in 64 bits, so the message
    // shows the two factors instead of a product. In "net_without_rows" 5 * 0 agrees with the zero
    // points given, yet the empty net is still refused. In "knots_v_count" the u knots fit, and v
    // needs 2 + 1 + 1 = 4.
    const Row rows[] = {
        {"net_short_of_nu_times_nv",
         R"([1,1,{"points":[[0,0,0,1],[1,0,0,1],[0,1,0,1]],"nu":2,"nv":2},[0,0,1,1],[0,0,1,1]])",
         "control net dimension mismatch: expected 4 entries, got 3 at line 1 column 61"},
        {"net_size_overflowing", R"([0,0,[[[0,0,0,1]],4294967296,4294967296],[0,1],[0,1]])",
         "control net dimension mismatch: expected 4294967296 * 4294967296 entries, got 1 at line 1 column 40"},
        {"net_without_rows", R"([0,0,[[],5,0],[0,1],[0,1]])", "control polygon is empty at line 1 column 13"},
        {"net_size_as_float", R"([0,0,[[[0,0,0,1]],1.0,1],[0,1],[0,1]])",
         "invalid type: floating point `1.0`, expected usize at line 1 column 21"},
        {"knots_v_count", R"([1,1,[[[0,0,0,1],[1,0,0,1],[0,1,0,1],[1,1,0,1]],2,2],[0,0,1,1],[0,1,1]])",
         "knot count mismatch: expected 4 (= n + p + 1), got 3 at line 1 column 71"},
        {"degree_v_at_the_limit", R"([0,64,[[[0,0,0,1]],1,1],[0,1],[0,1]])",
         "invalid value: integer `64`, expected a degree below 64 at line 1 column 5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read_error<NurbsSurface>(row.text), row.error);
    }
}

TEST(NurbsJson, RefusesFewerControlPointsThanTheDegreeNeeds) {
    // The knot counts match in every row, so only the point count against
    // the degree decides; an empty error means the text reads.
    struct Row {
        const char* name;
        // Holds an instantiation of read_error, so one table can cover three result types.
        std::string (*read)(std::string_view);
        const char* text;
        const char* error;
    };
    // A matching knot count does not prove there are enough points: one point of degree 1 fits 1 +
    // 1 + 1 = 3 knots but defines no line. Each refused curve is followed by one with a single
    // point more, which reads. A surface is checked along u and v separately, and one that is
    // short in both reports u.
    const Row rows[] = {
        {"curve_one_point_for_a_line", read_error<NurbsCurve>,
         R"({"degree":1,"control_points":[[0,0,0,1]],"knots":[0,0,1]})",
         "degree 1 needs at least 1 + 1 control points, got 1 at line 1 column 57"},
        {"curve_two_points_for_a_line", read_error<NurbsCurve>,
         R"({"degree":1,"control_points":[[0,0,0,1],[1,0,0,1]],"knots":[0,0,1,1]})", ""},
        {"curve_array_three_points_for_a_cubic", read_error<NurbsCurve>,
         R"([3,[[0,0,0,1],[1,0,0,1],[2,0,0,1]],[0,0,0,0,1,1,1]])",
         "degree 3 needs at least 3 + 1 control points, got 3 at line 1 column 51"},
        {"curve_array_four_points_for_a_cubic", read_error<NurbsCurve>,
         R"([3,[[0,0,0,1],[1,0,0,1],[2,0,0,1],[3,0,0,1]],[0,0,0,0,1,1,1,1]])", ""},
        {"curve2_two_points_for_a_quadratic", read_error<NurbsCurve2>,
         R"({"degree":2,"control_points":[[0,0,1],[1,0,1]],"knots":[0,0,0,1,1],"interpolation_parameters":[]})",
         "degree 2 needs at least 2 + 1 control points, got 2 at line 1 column 97"},
        {"curve2_three_points_for_a_quadratic", read_error<NurbsCurve2>,
         R"({"degree":2,"control_points":[[0,0,1],[1,0,1],[2,1,1]],"knots":[0,0,0,1,1,1],)"
         R"("interpolation_parameters":[]})",
         ""},
        {"curve2_array_one_point_for_a_line", read_error<NurbsCurve2>, R"([1,[[0,0,1]],[0,0,1],[]])",
         "degree 1 needs at least 1 + 1 control points, got 1 at line 1 column 24"},
        {"curve2_array_two_points_for_a_line", read_error<NurbsCurve2>, R"([1,[[0,0,1],[1,0,1]],[0,0,1,1],[]])", ""},
        {"surface_two_columns_for_a_quadratic_u", read_error<NurbsSurface>,
         R"({"degree_u":2,"degree_v":1,"control_points":{"points":[[0,0,0,1],[1,0,0,1],[0,1,0,1],[1,1,0,1]],)"
         R"("nu":2,"nv":2},"knots_u":[0,0,0,1,1],"knots_v":[0,0,1,1]})",
         "u-degree 2 needs at least 2 + 1 control points along u, got 2 at line 1 column 153"},
        {"surface_array_one_row_for_a_linear_v", read_error<NurbsSurface>,
         R"([1,1,[[[0,0,0,1],[1,0,0,1]],2,1],[0,0,1,1],[0,0,1]])",
         "v-degree 1 needs at least 1 + 1 control points along v, got 1 at line 1 column 51"},
        {"surface_array_short_in_both_reports_u", read_error<NurbsSurface>,
         R"([1,1,[[[0,0,0,1]],1,1],[0,0,1],[0,0,1]])",
         "u-degree 1 needs at least 1 + 1 control points along u, got 1 at line 1 column 39"},
        {"surface_array_two_by_two_for_bilinear", read_error<NurbsSurface>,
         R"([1,1,[[[0,0,0,1],[1,0,0,1],[0,1,0,1],[1,1,0,1]],2,2],[0,0,1,1],[0,0,1,1]])", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.read(row.text), row.error);
    }
}

TEST(NurbsJson, ReadsAndWritesTheParameterPlaneCurveWithItsInterpolationParameters) {
    // The second point has weight 2. Its homogeneous coordinates are written as stored, [2,1,2],
    // and not divided down to (1, 0.5).
    const auto curve = NurbsCurve2::create(1, ControlPolygon2::from_homogeneous({{0, 0, 1}, {2, 1, 2}}).value(),
                                           KnotVector::create({0, 0, 1, 1}).value(), {0.0, 1.0});
    ASSERT_TRUE(curve.has_value());
    const std::string text = R"({"degree":1,"control_points":[[0.0,0.0,1.0],[2.0,1.0,2.0]],"knots":[0.0,0.0,1.0,1.0],)"
                             R"("interpolation_parameters":[0.0,1.0]})";
    EXPECT_EQ(write_text(*curve), text);
    // A failed read compares unequal to the curve, so this covers both the success and the value.
    EXPECT_EQ(read_text<NurbsCurve2>(text), *curve);
    // The array form has to hold all four members; a curve without interpolation parameters still
    // needs an empty list at the end.
    EXPECT_EQ(read_error<NurbsCurve2>(R"([1,[[0,0,1],[2,1,2]],[0,0,1,1]])"),
              "invalid length 3, expected struct NurbsCurve2 with 4 elements at line 1 column 31");
}

TEST(NurbsJson, RefusesToWriteWhatTheReaderWouldReject) {
    // unchecked() lets the knots 0,1,0,1 through unsorted, and their count of four fits, so
    // create() succeeds and the order is left for the writer to refuse.
    const auto unsorted = NurbsCurve::create(1, ControlPolygon::from_homogeneous({{0, 0, 0, 1}, {1, 0, 0, 1}}).value(),
                                             KnotVector::unchecked({0, 1, 0, 1}));
    // The fourth component is the weight; the three coordinates are finite.
    HPoint nan_weight{1, 0, 0, std::nan("")};
    const auto weightless = NurbsCurve::create(0, ControlPolygon::from_homogeneous({nan_weight}).value(),
                                               KnotVector::create({0, 1}).value());
    // Zero entries match a net of 0 by 0, so the size check passes and the emptiness is the fault.
    const auto empty_net = ControlNet::from_cartesian({}, {}, 0, 0);
    // The first interpolation parameter is valid and the second is not, so the writer has to look
    // past the first.
    const auto parameters = NurbsCurve2::create(0, ControlPolygon2::from_homogeneous({{0, 0, 1}}).value(),
                                                KnotVector::create({0, 1}).value(), {0.5, std::nan("")});
    // create() compares the knot count, 1 + 1 + 1 = 3, but accepts one point for degree 1; the
    // writer has to notice that a line needs two.
    const auto short_line = NurbsCurve::create(1, ControlPolygon::from_homogeneous({{0, 0, 0, 1}}).value(),
                                               KnotVector::create({0, 0, 1}).value());
    const auto short_line2 = NurbsCurve2::create(1, ControlPolygon2::from_homogeneous({{0, 0, 1}}).value(),
                                                 KnotVector::create({0, 0, 1}).value(), {});
    // Along u, one point is enough for degree 0. Along v, two points and degree 2 fit the 2 + 2 +
    // 1 = 5 knots but fall one point short, so v is the direction reported.
    const auto short_surface =
        NurbsSurface::create(0, 2, ControlNet::from_homogeneous({{0, 0, 0, 1}, {0, 1, 0, 1}}, 1, 2).value(),
                             KnotVector::create({0, 1}).value(), KnotVector::create({0, 0, 0, 1, 1}).value());
    // Must come before the table, which dereferences these values while it is being built; doing
    // so without a value is undefined.
    ASSERT_TRUE(unsorted && weightless && empty_net && parameters && short_line && short_line2 && short_surface);

    struct Row {
        const char* name;
        // The result of the write, not the value, so that curves, nets, surfaces and bare knot
        // vectors fit in one table.
        std::expected<std::string, GeometryWriteError> written;
        const char* message;
    };
    // bezier_curve(degree_limit) has 65 points and 130 knots, which fit each other, so the degree
    // is its one fault. A bad knot vector is named after the struct that holds it, as in
    // "unsorted_knots", and "a knot vector" when it is written on its own.
    const Row rows[] = {
        {"degree_at_the_limit", write_text(bezier_curve(degree_limit)),
         "cannot write struct NurbsCurve as JSON: degree 64 is not below 64"},
        {"unsorted_knots", write_text(*unsorted),
         "cannot write struct NurbsCurve as JSON: knot vector must be non-decreasing"},
        {"unsorted_knot_vector", write_text(KnotVector::unchecked({1, 0})),
         "cannot write a knot vector as JSON: knot vector must be non-decreasing"},
        {"empty_knot_vector", write_text(KnotVector::unchecked({})),
         "cannot write a knot vector as JSON: knot vector is empty"},
        {"non_finite_weight", write_text(*weightless),
         "cannot write the non-finite number NaN in struct NurbsCurve as JSON"},
        {"empty_net", write_text(*empty_net), "cannot write struct ControlNet as JSON: control polygon is empty"},
        {"non_finite_interpolation_parameter", write_text(*parameters),
         "cannot write the non-finite number NaN in struct NurbsCurve2 as JSON"},
        {"curve_too_short_for_its_degree", write_text(*short_line),
         "cannot write struct NurbsCurve as JSON: degree 1 needs at least 1 + 1 control points, got 1"},
        {"curve2_too_short_for_its_degree", write_text(*short_line2),
         "cannot write struct NurbsCurve2 as JSON: degree 1 needs at least 1 + 1 control points, got 1"},
        {"surface_too_short_for_its_v_degree", write_text(*short_surface),
         "cannot write struct NurbsSurface as JSON: v-degree 2 needs at least 2 + 1 control points along v, got 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Reading error() from a result that holds text is undefined, so an accepted value ends
        // the test here.
        ASSERT_FALSE(row.written.has_value());
        EXPECT_EQ(row.written.error().display(), row.message);
    }
}

}  // namespace
}  // namespace vorel::geometry::json
