/*
 * Checks both directions of the curve conversion between STEP records and the geometry types. The
 * read tests put a few records in front of a shared block, read instance #1 and compare the curve
 * or the exact error text. The write tests hand a curve to an `InstanceBuilder` and look at the
 * records it then holds, or check that a refused curve left none. The last test joins the two: it
 * writes a curve, finishes the builder into an exchange and reads the curve back from it.
 */
#include "exchange/step/convert/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/step/convert/read_text.h"

namespace vorel::exchange::step::convert {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Curve;
using geometry::dim3::Ellipse;
using geometry::dim3::Frame;
using geometry::dim3::Line;
using geometry::dim3::Plane;
using geometry::dim3::nurbs::ControlPolygon;
using geometry::dim3::nurbs::KnotVector;
using geometry::dim3::nurbs::NurbsCurve;
using part21::EntityId;
using testing::expect_near;
using testing::ReadText;
using testing::referrer;

// The records every curve below refers to, from #100 on.
constexpr const char* shared =
    "#100=CARTESIAN_POINT('',(1.,2.,3.));\n"
    "#101=DIRECTION('',(0.,0.,1.));\n"
    "#102=DIRECTION('',(1.,0.,0.));\n"
    "#103=AXIS2_PLACEMENT_3D('',#100,#101,#102);\n"
    "#104=CARTESIAN_POINT('',(0.,0.,0.));\n"
    "#105=CARTESIAN_POINT('',(1.,0.,0.));\n"
    "#106=CARTESIAN_POINT('',(1.,1.,0.));\n"
    "#107=CARTESIAN_POINT('',(0.,1.,0.));\n"
    "#108=CIRCLE('',#103,5.);\n";

std::expected<Curve, StepError> read(const std::string& data, double length_scale = 1.0) {
    const ReadText text(data + "\n" + shared, length_scale);
    return read_curve(text.context, referrer, EntityId{1});
}

// Builds the expected curve straight from the NURBS types, so that it does not depend on the
// reader. The arguments must be ones those types accept: one weight per point, non-decreasing
// knots, and points + degree + 1 of them. Four points of degree 3 need 4 + 3 + 1 = 8 knots.
NurbsCurve nurbs(std::size_t degree, std::vector<Point3> points, const std::vector<double>& weights,
                 std::vector<double> knots) {
    auto polygon = ControlPolygon::from_cartesian(std::move(points), weights);
    auto knot_vector = KnotVector::create(std::move(knots));
    auto curve = NurbsCurve::create(degree, std::move(*polygon), std::move(*knot_vector));
    EXPECT_TRUE(curve.has_value());
    return *curve;
}

// Two curves agree at 33 parameters spread over `a`'s domain (over [0, 2pi]
// for the conics, [-2, 2] for lines).
void expect_same_points(const Curve& a, const Curve& b, double tolerance) {
    // Only the domain of `a` is sampled, so a caller comparing bounded curves must know that `b`
    // covers the same range.
    auto [lo, hi] = a.domain();
    // A line's domain has no finite ends. The comma keeps both assignments under the one `if`;
    // split into two statements without braces, the second would reset `hi` for bounded curves
    // too.
    if (!std::isfinite(lo)) lo = -2.0, hi = 2.0;
    for (int i = 0; i <= 32; ++i) {
        // The product is a double before the division, so nothing is lost to integer arithmetic.
        // Both ends are hit: over [3, 4] the parameters are 3, 3.03125 and so on up to 4.
        const double t = lo + (hi - lo) * i / 32.0;
        SCOPED_TRACE(t);
        expect_near(a.point_at(t), b.point_at(t), tolerance);
    }
}

// A line's scale is the vector's magnitude times the length scale, and its direction is always of
// unit length. In the inch row 25.4 * 25.4 gives 645.16. A magnitude of -2 along x becomes the
// direction -x with scale 2, so the scale stays positive. The orientation (0, 4, 3) has length 5
// and becomes (0, 0.8, 0.6), while the scale stays 3: the orientation's own length does not enter
// it.
TEST(ReadCurve, ReadsLines) {
    struct Row {
        const char* name;
        std::string data;
        double length_scale;
        Vector3 direction;
        double scale;
    };
    const Row rows[] = {
        {"inches", "#1=LINE('',#100,#2);\n#2=VECTOR('',#101,25.4);", 25.4, {0, 0, 1}, 645.16},
        {"negative magnitude", "#1=LINE('',#100,#2);\n#2=VECTOR('',#102,-2);", 1.0, {-1, 0, 0}, 2.0},
        {"unnormalised orientation",
         "#1=LINE('',#100,#2);\n#2=VECTOR('',#3,3.);\n#3=DIRECTION('',(0.,4.,3.));",
         1.0,
         {0, 0.8, 0.6},
         3.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto curve = read(row.data, row.length_scale);
        ASSERT_TRUE(curve.has_value()) << curve.error().display();
        const Line* line = std::get_if<Line>(&curve->value);
        ASSERT_NE(line, nullptr);
        // This is the point (1, 2, 3) times the length scale, put as a point plus a vector: for
        // 25.4 it gives (25.4, 50.8, 76.2).
        expect_near(line->axis.origin, Point3{1, 2, 3} + (row.length_scale - 1.0) * Vector3{1, 2, 3});
        expect_near(line->axis.direction, row.direction);
        EXPECT_NEAR(line->scale, row.scale, 1e-12);
    }
}

// A line through a point millions of mm out keeps the direction written:
// the difference of its points at 0 and 1 would turn it by the rounding of
// those far points, about 1e-9 rad, and move its points thousands of mm
// along it by thousandths of a mm.
TEST(ReadCurve, KeepsTheWrittenDirectionOfALineFarOut) {
    // These three values repeat the digits of the records below and must be changed together with
    // them, as the tolerances leave no room for a difference.
    const Point3 origin{4608336.629097099, 2058036.9353384704, 4084518.4561106246};
    const Vector3 written{0.3592351474689802, 0.8377972730716912, 0.41115184306601155};
    const double magnitude = 0.9999999999627828;
    const auto curve = read(
        "#1=LINE('',#2,#3);\n#2=CARTESIAN_POINT('',(4608336.629097099,2058036.9353384704,4084518.4561106246));\n"
        "#3=VECTOR('',#4,0.9999999999627828);\n#4=DIRECTION('',(0.3592351474689802,0.8377972730716912,"
        "0.41115184306601155));");
    ASSERT_TRUE(curve.has_value()) << curve.error().display();
    const Line* line = std::get_if<Line>(&curve->value);
    ASSERT_NE(line, nullptr);
    // The written components are rounded, so their length need not be exactly 1; the expected
    // direction is normalised before it is compared to 1e-15.
    const Vector3 direction = written / written.length();
    expect_near(line->axis.direction, direction, 1e-15);
    EXPECT_NEAR(line->scale, magnitude, 1e-15);
    // A point eight million mm along the line lies on the written line.
    const double along = -7939870.435252632;
    // A line's parameter counts in units of its scale, so a distance in mm is divided by the
    // magnitude first. Neighbouring doubles near 4.6 million are about 1e-9 apart, so 1e-8 allows
    // for a few roundings and no more.
    expect_near(line->point_at(along / magnitude), origin + along * direction, 1e-8);
}

TEST(ReadCurve, ReadsConicsOnTheirPlacements) {
    // The radius is written as the integer 5, which the reader takes as a real. The length scale
    // of 10 applies to the radius and to the placement's origin, but not to its directions.
    const auto circle = read("#1=CIRCLE('',#103,5);", 10.0);
    ASSERT_TRUE(circle.has_value()) << circle.error().display();
    const Frame frame{{10, 20, 30}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Exact equality is possible here because whole numbers times 10 carry no rounding. The y axis
    // is not in the records: it follows from the other two as z cross x.
    EXPECT_EQ(*circle, Curve(Circle{Plane{frame}, 50.0}));
    const auto ellipse = read("#1=ELLIPSE('',#103,2.,3.);", 10.0);
    ASSERT_TRUE(ellipse.has_value()) << ellipse.error().display();
    // The semi-axes stay on their directions whichever is longer.
    EXPECT_EQ(*ellipse, Curve(Ellipse{frame, 20.0, 30.0}));
}

TEST(ReadCurve, UnwrapsOneLevelOfSurfaceCurves) {
    for (const char* keyword : {"SEAM_CURVE", "SURFACE_CURVE", "INTERSECTION_CURVE"}) {
        SCOPED_TRACE(keyword);
        // The pcurve #2 refers to #3 and #4, which are defined nowhere. Reading succeeds all the
        // same, so the curve must come from the first reference alone, without following the
        // pcurves.
        const auto curve = read(std::string("#1=") + keyword + "('',#108,(#2,#2),.PCURVE_S1.);\n#2=PCURVE('',#3,#4);");
        ASSERT_TRUE(curve.has_value()) << curve.error().display();
        EXPECT_EQ(*curve, Curve(Circle{Plane{Frame{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 5.0}));
    }
}

// A uniform cubic over 0..7: unclamped, so its domain is [3, 4].
constexpr const char* periodic =
    "#1=B_SPLINE_CURVE_WITH_KNOTS('',3,(#104,#105,#106,#107),.UNSPECIFIED.,.F.,.F.,(1,1,1,1,1,1,1,1),"
    "(0.,1.,2.,3.,4.,5.,6.,7.),.UNSPECIFIED.);";

// Clamping replaces the knots and control points but must leave the domain and the points at equal
// parameters as they were.
TEST(ReadCurve, ClampsAnUnclampedBSplineWithoutChangingIt) {
    const auto curve = read(periodic);
    ASSERT_TRUE(curve.has_value()) << curve.error().display();
    const NurbsCurve* read_nurbs = std::get_if<NurbsCurve>(&curve->value);
    ASSERT_NE(read_nurbs, nullptr);
    const auto& knots = read_nurbs->knots();
    // Knots never decrease, so if the first equals the fourth, the four are equal, which is what
    // clamped means for degree 3. The next check does the same for the last four.
    EXPECT_EQ(knots.front(), knots[3]);
    EXPECT_EQ(knots.back(), knots[knots.size() - 4]);
    const NurbsCurve unclamped = nurbs(3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 1, 1, 1},
                                       {0, 1, 2, 3, 4, 5, 6, 7});
    // This has to stop the test on failure: the comparison below samples both curves over the
    // first one's domain.
    ASSERT_EQ(read_nurbs->domain(), unclamped.domain());
    expect_same_points(Curve(unclamped), *curve, 1e-12);
}

// The position in this list matters, as tests pick records by index: 2 holds the knots and 5 the
// weights. The middle weight is written as the integer 2 on purpose, to be read as a real.
// Together the records give a degree 2 curve with the knots 0, 0, 0, 1, 1, 1.
constexpr const char* rational_records[] = {
    "BOUNDED_CURVE()",
    "B_SPLINE_CURVE(2,(#104,#105,#106),.UNSPECIFIED.,.F.,.F.)",
    "B_SPLINE_CURVE_WITH_KNOTS((3,3),(0.,1.),.UNSPECIFIED.)",
    "CURVE()",
    "GEOMETRIC_REPRESENTATION_ITEM()",
    "RATIONAL_B_SPLINE_CURVE((1.,2,1.))",
    "REPRESENTATION_ITEM('')",
};

// Joins the chosen records into one complex instance #1, in the order given. An index left out
// leaves its record out, which is how the error rows below get incomplete instances; each index
// must lie in 0 to 6.
std::string complex_of(const std::vector<int>& order) {
    std::string out = "#1=(";
    for (const int i : order) out += rational_records[i];
    return out + ");";
}

TEST(ReadCurve, ReadsTheRationalComplexInAnyRecordOrder) {
    // The knots are clamped already, so the read curve can be compared exactly instead of by
    // sampled points.
    const NurbsCurve expected = nurbs(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {1, 2, 1}, {0, 0, 0, 1, 1, 1});
    for (const auto& order : {std::vector<int>{0, 1, 2, 3, 4, 5, 6}, std::vector<int>{6, 5, 4, 3, 2, 1, 0},
                              std::vector<int>{5, 2, 0, 6, 1, 4, 3}}) {
        const std::string data = complex_of(order);
        SCOPED_TRACE(data);
        const auto curve = read(data);
        ASSERT_TRUE(curve.has_value()) << curve.error().display();
        EXPECT_EQ(*curve, Curve(expected));
    }
}

// Many rows pin which check speaks first when several would fail, so reordering the reader's
// checks changes the expected texts even where it still refuses the same input.
TEST(ReadCurve, ReportsCurvesItCannotMap) {
    struct Row {
        const char* name;
        std::string data;
        // The whole displayed message, compared exactly. Attributes are counted from 0 with the
        // name first, so the radius of a circle is attribute 2.
        std::string error;
    };
    // Some rows rest on arithmetic. Next to 1.E20 a step of 1.E-10 is lost in rounding, so the
    // line's two points coincide. Multiplicities (4,3) make 7 knots where 4 points of degree 3
    // need 8. A multiplicity of 4611686018427387904, or 2^62, could never be stored as a list, so
    // the count must be refused before the knots are expanded. The largest degree is the greatest
    // signed 64-bit integer, to which adding the number of points would overflow.
    const Row rows[] = {
        {"zero magnitude", "#1=LINE('',#100,#2);\n#2=VECTOR('',#101,0.);",
         "STEP geometry: a line with no extent has no STEP representation"},
        {"magnitude lost next to a far point",
         "#1=LINE('',#2,#3);\n#2=CARTESIAN_POINT('',(1.E20,0.,0.));\n"
         "#3=VECTOR('',#102,1.E-10);",
         "STEP geometry: a line with no extent has no STEP representation"},
        {"line direction not a vector", "#1=LINE('',#100,#101);",
         "STEP schema: #101 on line 7 is a DIRECTION, but VECTOR was expected"},
        {"line without direction", "#1=LINE('',#100);",
         "STEP schema: #1 on line 5: LINE attribute 2 is not a reference"},
        {"vector magnitude unset", "#1=LINE('',#100,#2);\n#2=VECTOR('',#101,$);",
         "STEP schema: #2 on line 6: VECTOR attribute 2 is not a real"},
        {"circle radius a text", "#1=CIRCLE('',#103,'5');",
         "STEP schema: #1 on line 5: CIRCLE attribute 2 is not a real"},
        {"ellipse checks its numbers before the placement", "#1=ELLIPSE('',#99,1.);",
         "STEP schema: #1 on line 5: ELLIPSE attribute 3 is not a real"},
        {"no attributes", "#1=CIRCLE();", "STEP schema: #1 on line 5: CIRCLE attribute 0 is not a name"},
        {"undefined", "#2=CIRCLE('',#103,1.);", "STEP schema: #0 on line 0 refers to #1, which is not defined"},
        {"trimmed curve", "#1=TRIMMED_CURVE('',#108,(0.),(1.),.T.,.PARAMETER.);",
         "STEP geometry: #1 on line 5: curve entity `TRIMMED_CURVE` has no mapping in this build"},
        {"surface curve of a surface curve",
         "#1=SEAM_CURVE('',#2,(),.CURVE_3D.);\n#2=SURFACE_CURVE('',#108,(),.CURVE_3D.);",
         "STEP geometry: #2 on line 6: curve entity `SURFACE_CURVE` has no mapping in this build"},
        {"surface curve without master", "#1=SEAM_CURVE('',#108,());",
         "STEP schema: #1 on line 5: SEAM_CURVE attribute 3 is not an enumeration"},
        {"surface curve of nothing", "#1=SEAM_CURVE('',#99,(),.CURVE_3D.);",
         "STEP schema: #1 on line 5 refers to #99, which is not defined"},
        {"complex without rational record", complex_of({0, 1, 2, 3, 4, 6}),
         "STEP schema: #1 on line 5: a complex instance with no RATIONAL_B_SPLINE_CURVE record"},
        {"complex without knots", complex_of({0, 1, 3, 4, 5, 6}),
         "STEP geometry: #1 on line 5: curve entity `BOUNDED_CURVE B_SPLINE_CURVE CURVE "
         "GEOMETRIC_REPRESENTATION_ITEM RATIONAL_B_SPLINE_CURVE REPRESENTATION_ITEM` has no mapping in this build"},
        {"three weights for four points",
         "#1=(B_SPLINE_CURVE(2,(#104,#105,#106,#107),.UNSPECIFIED.,.F.,.F.)"
         "B_SPLINE_CURVE_WITH_KNOTS((3,1,3),(0.,0.5,1.),.UNSPECIFIED.)RATIONAL_B_SPLINE_CURVE((1.,1.,1.)));",
         "STEP schema: #1 on line 5: 3 weights for 4 control points"},
        {"seven knots for a cubic of four points",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',3,(#104,#105,#106,#107),.UNSPECIFIED.,.F.,.F.,(4,3),(0.,1.),"
         ".UNSPECIFIED.);",
         "STEP geometry: a B-spline the NURBS types refuse: knot count mismatch: expected 8 (= n + p + 1), got 7"},
        {"huge multiplicity",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',1,(#104,#105),.UNSPECIFIED.,.F.,.F.,(4611686018427387904),(0.),"
         ".UNSPECIFIED.);",
         "STEP geometry: a B-spline the NURBS types refuse: knot count mismatch: expected 4 (= n + p + 1), got "
         "4611686018427387904"},
        // The list checks of the knots come before the degree.
        {"knot lists differ before degree zero",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',0,(#104,#105),.UNSPECIFIED.,.F.,.F.,(1,1),(0.),.UNSPECIFIED.);",
         "STEP schema: #1 on line 5: 2 knot multiplicities for 1 knots"},
        {"degree zero",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',0,(#104,#105),.UNSPECIFIED.,.F.,.F.,(1,1),(0.,1.),"
         ".UNSPECIFIED.);",
         "STEP geometry: a B-spline the NURBS types refuse: NURBS degree must be >= 1"},
        {"largest degree",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',9223372036854775807,(#104,#105),.UNSPECIFIED.,.F.,.F.,"
         "(2,2),(0.,1.),.UNSPECIFIED.);",
         "STEP schema: #1 on line 5: a degree of 9223372036854775807"},
        {"degree as high as the points",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',2,(#104,#105),.UNSPECIFIED.,.F.,.F.,"
         "(2,2),(0.,1.),.UNSPECIFIED.);",
         "STEP schema: #1 on line 5: a degree of 2"},
        {"decreasing knots",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',1,(#104,#105),.UNSPECIFIED.,.F.,.F.,(2,2),(1.,0.),"
         ".UNSPECIFIED.);",
         "STEP geometry: a B-spline the NURBS types refuse: knot vector must be non-decreasing"},
        // The knot vector's own checks come before its count is compared.
        {"no knot used",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',1,(#104,#105),.UNSPECIFIED.,.F.,.F.,(0,0),(0.,1.),"
         ".UNSPECIFIED.);",
         "STEP geometry: a B-spline the NURBS types refuse: knot vector is empty"},
        {"decreasing knots and a wrong count",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',1,(#104,#105),.UNSPECIFIED.,.F.,.F.,"
         "(1,1),(1.,0.),.UNSPECIFIED.);",
         "STEP geometry: a B-spline the NURBS types refuse: knot vector must be non-decreasing"},
        {"control point a direction",
         "#1=B_SPLINE_CURVE_WITH_KNOTS('',1,(#104,#101),.UNSPECIFIED.,.F.,.F.,(2,2),"
         "(0.,1.),.UNSPECIFIED.);",
         "STEP schema: #101 on line 7 is a DIRECTION, but CARTESIAN_POINT was expected"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto curve = read(row.data);
        // A failed assertion here leaves the whole test, not just this row, because `error()` may
        // not be asked of a curve that was read. A mismatch in the text below lets the remaining
        // rows run.
        ASSERT_FALSE(curve.has_value());
        EXPECT_EQ(curve.error().display(), row.error);
    }
}

// The records of the instance `id` of a finished builder.
const std::vector<part21::Record>& records_of(const InstanceBuilder& builder, EntityId id) {
    return builder.instances().at(id.value - 1).instance.records;
}

TEST(WriteCurve, WritesEqualWeightsWithoutTheRationalRecord) {
    InstanceBuilder builder;
    // Equal weights cancel out of a rational curve whatever their value, so 2, 2, 2 describes the
    // same curve as 1, 1, 1 and needs no weights in the file.
    const NurbsCurve curve = nurbs(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {2, 2, 2}, {0, 0, 0, 1, 1, 1});
    const auto id = write_curve(builder, curve);
    ASSERT_TRUE(id.has_value());
    const auto& records = records_of(builder, *id);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].keyword, "B_SPLINE_CURVE_WITH_KNOTS");
    EXPECT_EQ(records[0].params[0], part21::Value::text(""));
    // The six knots 0, 0, 0, 1, 1, 1 are written as two distinct values with their multiplicities.
    // Parameter 6 follows the name, degree, points, form and the two flags.
    EXPECT_EQ(records[0].params[6], part21::Value::list({part21::Value::integer(3), part21::Value::integer(3)}));
}

TEST(WriteCurve, WritesTheRationalComplexInItsRecordOrder) {
    InstanceBuilder builder;
    // One differing weight is enough to need the rational form. The last point repeats the first,
    // which serves both the closed flag and the count of instances below.
    const NurbsCurve curve = nurbs(2, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {1, 1.5, 1}, {0, 0, 0, 1, 1, 1});
    const auto id = write_curve(builder, curve);
    ASSERT_TRUE(id.has_value());
    std::vector<std::string> keywords;
    for (const auto& record : records_of(builder, *id)) keywords.push_back(record.keyword);
    // The order is alphabetical, and the indices 1 and 5 used below depend on it.
    EXPECT_EQ(keywords, (std::vector<std::string>{"BOUNDED_CURVE", "B_SPLINE_CURVE", "B_SPLINE_CURVE_WITH_KNOTS",
                                                  "CURVE", "GEOMETRIC_REPRESENTATION_ITEM", "RATIONAL_B_SPLINE_CURVE",
                                                  "REPRESENTATION_ITEM"}));
    const auto& records = records_of(builder, *id);
    // The first and last points coincide: the closed flag is set.
    EXPECT_EQ(records[1].params[3], part21::Value::enumeration("T"));
    EXPECT_EQ(records[5].params[0],
              part21::Value::list({part21::Value::real(1), part21::Value::real(1.5), part21::Value::real(1)}));
    // Three control points, two of them equal: two point instances.
    EXPECT_EQ(builder.instances().size(), 3u);
}

// An equal circle written twice gives back the first instance's id, while a B-spline gets a new
// instance each time.
TEST(WriteCurve, SharesAnalyticCurvesButNeverBSplines) {
    InstanceBuilder builder;
    const Circle circle{Plane{Frame{{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, 4.0};
    const auto first = write_curve(builder, circle);
    const auto second = write_curve(builder, circle);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    const NurbsCurve curve = nurbs(1, {{0, 0, 0}, {1, 0, 0}}, {1, 1}, {0, 0, 1, 1});
    const auto a = write_curve(builder, curve);
    const auto b = write_curve(builder, curve);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // The two B-spline instances differ, yet their point lists hold the same references: the
    // points themselves are shared.
    EXPECT_EQ(records_of(builder, *a)[0].params[2], records_of(builder, *b)[0].params[2]);
}

TEST(WriteCurve, RefusesBeforeAddingAnything) {
    struct Row {
        const char* name;
        Curve curve;
        // The writer's message carries no `STEP geometry:` prefix, unlike the reader's for the
        // same line without extent.
        std::string error;
    };
    const Row rows[] = {
        {"helix", geometry::dim3::Helix{Frame::xyz(), 1.0, 2.0}, "curve kind `Helix` has no STEP entity in this build"},
        {"line without extent", Line{{{1, 2, 3}, {1, 0, 0}}, 0.0}, "a line with no extent has no STEP representation"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a builder of its own, or records from an earlier row could hide or fake a
        // leftover of this one.
        InstanceBuilder builder;
        const auto id = write_curve(builder, row.curve);
        ASSERT_FALSE(id.has_value());
        EXPECT_EQ(id.error().display(), row.error);
        // The line's point and direction are valid by themselves, so this fails if the writer adds
        // them before it has looked at the scale.
        EXPECT_TRUE(builder.instances().empty());
    }
}

TEST(WriteCurve, WrittenCurvesReadBackAlike) {
    // The two directions are perpendicular, as -1 + 1 + 0 = 0, but not of unit length. Their
    // normalised components are not exact in binary, which is why the curves are compared by
    // points and not for equality.
    const Frame tilted = Frame::from_xz({1, -2, 3}, Vector3{1, 1, 0}, Vector3{-1, 1, 2});
    struct Row {
        const char* name;
        Curve curve;
    };
    // The rational row has a single inner knot at 0.4 and the unequal spans it makes: 4 points of
    // degree 2 take 4 + 2 + 1 = 7 knots.
    const Row rows[] = {
        {"line", Line{{{1, 2, 3}, Vector3{1, 2, 2} / 3.0}, 7.5}},
        {"circle", Circle{Plane{tilted}, 2.5}},
        {"ellipse", Ellipse{tilted, 4.0, 1.5}},
        {"rational", nurbs(2, {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 0, 0}}, {1, 0.5, 2, 1}, {0, 0, 0, 0.4, 1, 1, 1})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InstanceBuilder builder;
        const auto id = write_curve(builder, row.curve);
        ASSERT_TRUE(id.has_value()) << id.error().display();
        // Finishing consumes the builder, so everything must be written before this; the id stays
        // valid as a number in the exchange.
        const part21::StepExchange exchange = std::move(builder).finish({});
        const auto curve = read_curve(ReadContext{exchange, 1.0, 1.0, 1e-6}, referrer, *id);
        ASSERT_TRUE(curve.has_value()) << curve.error().display();
        // The index tells the kind of curve held. Without this check a circle that came back as a
        // B-spline would be told apart only by its parametrisation.
        EXPECT_EQ(curve->value.index(), row.curve.value.index());
        // Points are compared at equal parameters, so the parametrisation must survive as well as
        // the shape: a line that lost its scale of 7.5 would still lie on itself but fail here.
        expect_same_points(row.curve, *curve, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::exchange::step::convert
