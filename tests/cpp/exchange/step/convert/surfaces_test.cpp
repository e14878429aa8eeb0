/*
 * Checks how STEP surface records become geometry surfaces: analytic ones, surfaces of revolution,
 * and plain and rational B-splines. The tests build a short text in which the surface is #1,
 * append the `shared` records, and pass it through `read`, which parses it and reads that one
 * instance. Successful reads are compared with surfaces or values worked out by hand. Failures are
 * compared by their whole text, where "STEP schema" marks a record that is malformed or refers
 * wrongly, and "STEP geometry" a surface, curve or B-spline that cannot be represented. Several
 * rows hold two mistakes at once to fix the order of the checks.
 */
#include "exchange/step/convert/surfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/step/convert/read_text.h"

namespace vorel::exchange::step::convert {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Cone;
using geometry::dim3::Cylinder;
using geometry::dim3::Frame;
using geometry::dim3::Plane;
using geometry::dim3::Sphere;
using geometry::dim3::Surface;
using geometry::dim3::SurfaceOfRevolution;
using geometry::dim3::Torus;
using geometry::dim3::nurbs::NurbsSurface;
using part21::EntityId;
using testing::expect_near;
using testing::ReadText;
using testing::referrer;

// The records the surfaces below refer to, from #100 on (line 6 on when
// the surface takes one line).
constexpr const char* shared =
    "#100=CARTESIAN_POINT('',(1.,2.,3.));\n"
    "#101=DIRECTION('',(0.,0.,1.));\n"
    "#102=DIRECTION('',(1.,0.,0.));\n"
    "#103=AXIS2_PLACEMENT_3D('',#100,#101,#102);\n"
    "#104=CIRCLE('',#103,1.);\n";

std::expected<Surface, StepError> read(const std::string& data, double length_scale = 1.0, double angle_scale = 1.0) {
    const ReadText text(data + "\n" + shared, length_scale, angle_scale);
    return read_surface(text.context, referrer, EntityId{1});
}

// A rectangular grid of points #(200 + 10 i + j) at (i, j, i j), nu by nv,
// and the grid text of their references, one row per i.
struct Grid {
    // Each record starts with a line break, so the text can be appended directly to the line that
    // holds the surface.
    std::string points;
    std::string rows;
};

// The two texts are built together so that their ids agree. For grid(3, 4), the entry i = 2, j = 3
// is #223 at (2, 3, 6), the last reference of the last row.
Grid grid(int nu, int nv) {
    Grid out;
    out.rows = "(";
    for (int i = 0; i < nu; ++i) {
        out.rows += i == 0 ? "(" : ",(";
        for (int j = 0; j < nv; ++j) {
            // Ids stay distinct only while nv is at most 10; with j = 10 an id would equal the
            // first one of the next row.
            const int id = 200 + 10 * i + j;
            out.points += "\n#" + std::to_string(id) + "=CARTESIAN_POINT('',(" + std::to_string(i) + "," +
                          std::to_string(j) + "," + std::to_string(i * j) + "));";
            out.rows += (j == 0 ? "#" : ",#") + std::to_string(id);
        }
        out.rows += ")";
    }
    out.rows += ")";
    return out;
}

// The frame that #103 stands for when the length scale is 1.
const Frame placed{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST(ReadSurface, ReadsAnalyticSurfacesWithUnits) {
    // The same placement read with 1000 mm to the unit: only the origin grows.
    const Frame metres{{1000, 2000, 3000}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Row {
        const char* name;
        std::string data;
        double length_scale;
        double angle_scale;
        Surface expected;
    };
    // Lengths take the length scale and the half angle takes the angle scale. The factor 0.5 is
    // not the real size of a degree but has no rounding: -30 * 0.5 = -15, so the exact comparison
    // holds and the sign is seen to survive. The torus keeps a minor radius larger than its major
    // one: 1 and 3 become 2 and 6.
    const Row rows[] = {
        {"plane", "#1=PLANE('',#103);", 1.0, 1.0, Plane{placed}},
        {"cylinder in metres", "#1=CYLINDRICAL_SURFACE('',#103,2);", 1000.0, 1.0, Cylinder{metres, 2000.0}},
        {"sphere", "#1=SPHERICAL_SURFACE('',#103,2.5);", 1.0, 1.0, Sphere{placed, 2.5}},
        {"cone in radians", "#1=CONICAL_SURFACE('',#103,1.5,0.5);", 1.0, 1.0, Cone{placed, 1.5, 0.5}},
        {"cone in degrees", "#1=CONICAL_SURFACE('',#103,1.5,-30.);", 1.0, 0.5, Cone{placed, 1.5, -15.0}},
        {"torus with its tube across the axis", "#1=TOROIDAL_SURFACE('',#103,1.,3.);", 2.0, 1.0,
         Torus{Frame{{2, 4, 6}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0, 6.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto surface = read(row.data, row.length_scale, row.angle_scale);
        ASSERT_TRUE(surface.has_value()) << surface.error().display();
        EXPECT_EQ(*surface, row.expected);
    }
}

TEST(ReadSurface, RevolvesItsCurveAboutAnAxisPlacement) {
    // What #104 stands for: a circle of radius 1 in the plane of #103.
    const Circle profile{Plane{placed}, 1.0};
    struct Row {
        const char* name;
        std::string axis;
        Vector3 direction;
    };
    // The direction may be unset or left out altogether, and both give z. The given one, (0, 3,
    // 4), has length 5 and is normalised to (0, 0.6, 0.8).
    const Row rows[] = {
        {"axis unset", "#2=AXIS1_PLACEMENT('',#3,$);", {0, 0, 1}},
        {"location only", "#2=AXIS1_PLACEMENT('',#3);", {0, 0, 1}},
        {"axis given", "#2=AXIS1_PLACEMENT('',#3,#4);", {0, 0.6, 0.8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto surface = read("#1=SURFACE_OF_REVOLUTION('',#104,#2);\n" + row.axis +
                                  "\n#3=CARTESIAN_POINT('',(5.,0.,0.));\n#4=DIRECTION('',(0.,3.,4.));");
        ASSERT_TRUE(surface.has_value()) << surface.error().display();
        const auto* revolution = std::get_if<SurfaceOfRevolution>(&surface->value);
        // Stops the test here if another surface type came back, before the pointer is used.
        ASSERT_NE(revolution, nullptr);
        EXPECT_EQ(revolution->curve, geometry::dim3::Curve(profile));
        EXPECT_EQ(revolution->axis.origin, (Point3{5, 0, 0}));
        expect_near(revolution->axis.direction, row.direction);
    }
}

TEST(ReadSurface, StoresTheNetWithUFastest) {
    // Different counts in u and v make a swap of the two show up. The knot totals fit them: 3 + 2
    // + 1 = 6 = 3 + 3 in u, and 4 + 1 + 1 = 6 = 2 + 1 + 1 + 2 in v.
    const Grid g = grid(3, 4);
    const auto surface =
        read("#1=B_SPLINE_SURFACE_WITH_KNOTS('',2,1," + g.rows +
                 ",.UNSPECIFIED.,.F.,.F.,.F.,(3,3),(2,1,1,2),(0.,1.),(0.,0.25,0.5,1.),.UNSPECIFIED.);" + g.points,
             2.0);
    ASSERT_TRUE(surface.has_value()) << surface.error().display();
    const auto* nurbs = std::get_if<NurbsSurface>(&surface->value);
    ASSERT_NE(nurbs, nullptr);
    ASSERT_EQ(nurbs->control_points().nu(), 3u);
    ASSERT_EQ(nurbs->control_points().nv(), 4u);
    const auto points = nurbs->control_points().points();
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
            // The file lists v fastest within each row, whereas the net stores u fastest, so the
            // grid has to be transposed. Point #213 (i = 1, j = 3) is entry 1 * 4 + 3 = 7 in the
            // file but 3 * 3 + 1 = 10 here, and the length scale 2 turns (1, 3, 3) into (2, 6, 6).
            EXPECT_EQ(points[j * 3 + i].cartesian(), (Point3{2.0 * i, 2.0 * j, 2.0 * i * j}));
        }
    }
    // The corner (i, j) = (2, 0) of the clamped surface is its control point.
    expect_near(nurbs->point_at(1.0, 0.0), Point3{4, 0, 0});
}

TEST(ReadSurface, ReadsRationalSurfacesAndIgnoresExtraWeightRows) {
    const Grid g = grid(4, 2);
    // One row per u index, like the points, and one row more than the 4 the grid has. The last row
    // (7, 7) must be dropped without an error.
    const std::string weights = "((1.,2.),(1.,1.),(0.5,1.),(1.,1.),(7.,7.))";
    // In the complex form the attributes are split over several records: degrees and grid in one,
    // knots in the next, weights in a third. The degree is therefore the first attribute of its
    // record, with no name before it.
    const auto surface = read(
        "#1=(BOUNDED_SURFACE()B_SPLINE_SURFACE(3,1," + g.rows +
        ",.UNSPECIFIED.,.F.,.F.,.F.)B_SPLINE_SURFACE_WITH_KNOTS((4,4),(2,2),(0.,1.),(0.,1.),.UNSPECIFIED.)"
        "RATIONAL_B_SPLINE_SURFACE(" +
        weights + ")REPRESENTATION_ITEM('')SURFACE());" + g.points);
    ASSERT_TRUE(surface.has_value()) << surface.error().display();
    const auto* nurbs = std::get_if<NurbsSurface>(&surface->value);
    ASSERT_NE(nurbs, nullptr);
    const auto& net = nurbs->control_points();
    // The weights that differ from 1 sit at places that tell the indices apart: row 0, column 1
    // holds 2 and row 2, column 0 holds 0.5. Row 3 still reads 1, so the extra row has not shifted
    // into it.
    EXPECT_EQ(net.at(0, 1).weight(), 2.0);
    EXPECT_EQ(net.at(2, 0).weight(), 0.5);
    EXPECT_EQ(net.at(3, 1).weight(), 1.0);
}

TEST(ReadSurface, ReportsSurfacesItCannotMap) {
    const Grid g34 = grid(3, 4);
    const Grid g22 = grid(2, 2);
    // All the points are defined, and only the reference to #213 is left out of the middle row, so
    // the shape of the grid is the one thing wrong.
    const Grid ragged{g34.points, "((#200,#201,#202,#203),(#210,#211,#212),(#220,#221,#222,#223))"};
    // Right for 3 by 4 points of degree 2 and 1. The row that raises the u degree to 3 would need
    // 3 + 3 + 1 = 7 knots instead of these 6, yet it must report the degree, which is checked
    // before the knot counts.
    const std::string knots34 = ",.UNSPECIFIED.,.F.,.F.,.F.,(3,3),(2,1,1,2),(0.,1.),(0.,0.25,0.5,1.),.UNSPECIFIED.);";
    // The knots fit the 4 by 2 grid, so the missing fourth weight row is the only mistake. Too few
    // weight rows are an error, although extra ones are ignored.
    const std::string rational4x2 =
        "#1=(B_SPLINE_SURFACE(1,1," + grid(4, 2).rows +
        ",.UNSPECIFIED.,.F.,.F.,.F.)B_SPLINE_SURFACE_WITH_KNOTS((2,1,1,2),(2,2),(0.,0.3,0.6,1.),(0.,1.),"
        ".UNSPECIFIED.)RATIONAL_B_SPLINE_SURFACE(((1.,1.),(1.,1.),(1.,1.))));" +
        grid(4, 2).points;
    struct Row {
        const char* name;
        std::string data;
        std::string error;
    };
    const Row rows[] = {
        {"cone of 90 degrees", "#1=CONICAL_SURFACE('',#103,1.,90.);",
         "STEP geometry: a cone of half angle 1.5707963267948966 radians is not a `CONICAL_SURFACE`"},
        {"complex plane", "#1=(GEOMETRIC_REPRESENTATION_ITEM()PLANE('',#103)SURFACE());",
         "STEP geometry: #1 on line 5: surface entity `GEOMETRIC_REPRESENTATION_ITEM PLANE SURFACE` has no mapping "
         "in this build"},
        {"linear extrusion", "#1=SURFACE_OF_LINEAR_EXTRUSION('',#104,#2);",
         "STEP geometry: #1 on line 5: surface entity `SURFACE_OF_LINEAR_EXTRUSION` has no mapping in this build"},
        {"no attributes", "#1=PLANE();", "STEP schema: #1 on line 5: PLANE attribute 0 is not a name"},
        {"name only", "#1=SPHERICAL_SURFACE('');",
         "STEP schema: #1 on line 5: SPHERICAL_SURFACE attribute 1 is not a reference"},
        // Numbers are checked before the placement is followed.
        {"radius missing", "#1=CYLINDRICAL_SURFACE('',#99);",
         "STEP schema: #1 on line 5: CYLINDRICAL_SURFACE attribute 2 is not a real"},
        {"minor radius a text", "#1=TOROIDAL_SURFACE('',#99,1.,'x');",
         "STEP schema: #1 on line 5: TOROIDAL_SURFACE attribute 3 is not a real"},
        {"placement undefined", "#1=PLANE('',#99);", "STEP schema: #1 on line 5 refers to #99, which is not defined"},
        {"revolution without axis", "#1=SURFACE_OF_REVOLUTION('',#104);",
         "STEP schema: #1 on line 5: SURFACE_OF_REVOLUTION attribute 2 is not a reference"},
        {"revolution of a trimmed curve",
         "#1=SURFACE_OF_REVOLUTION('',#2,#3);\n#2=TRIMMED_CURVE('',#104,(0.),(1.),"
         ".T.,.PARAMETER.);\n#3=AXIS1_PLACEMENT('',#100,$);",
         "STEP geometry: #2 on line 6: curve entity `TRIMMED_CURVE` has no mapping in this build"},
        {"revolution about an axis2 placement", "#1=SURFACE_OF_REVOLUTION('',#104,#103);",
         "STEP schema: #103 on line 9 is a AXIS2_PLACEMENT_3D, but AXIS1_PLACEMENT was expected"},
        {"axis a number", "#1=SURFACE_OF_REVOLUTION('',#104,#2);\n#2=AXIS1_PLACEMENT('',#100,1.);",
         "STEP schema: #2 on line 6: AXIS1_PLACEMENT attribute 2 is not a reference or $"},
        {"ragged grid", "#1=B_SPLINE_SURFACE_WITH_KNOTS('',2,1," + ragged.rows + knots34 + ragged.points,
         "STEP schema: #1 on line 5: a control-point grid whose rows are not all the same length"},
        {"three weight rows for four", rational4x2,
         "STEP schema: #1 on line 5: a control-point grid whose rows are not all the same length"},
        {"u degree zero",
         "#1=B_SPLINE_SURFACE_WITH_KNOTS('',0,1," + g22.rows +
             ",.UNSPECIFIED.,.F.,.F.,.F.,(1,1),(2,2),(0.,1.),(0.,1.),.UNSPECIFIED.);" + g22.points,
         "STEP geometry: a B-spline the NURBS types refuse: NURBS degree must be >= 1"},
        {"v degree zero before u degree too high",
         "#1=B_SPLINE_SURFACE_WITH_KNOTS('',5,0," + g22.rows +
             ",.UNSPECIFIED.,.F.,.F.,.F.,(1,1),(2,2),(0.,1.),(0.,1.),.UNSPECIFIED.);" + g22.points,
         "STEP geometry: a B-spline the NURBS types refuse: NURBS degree must be >= 1"},
        {"u degree as high as the rows", "#1=B_SPLINE_SURFACE_WITH_KNOTS('',3,1," + g34.rows + knots34 + g34.points,
         "STEP schema: #1 on line 5: a degree of 3"},
        {"largest v degree",
         "#1=B_SPLINE_SURFACE_WITH_KNOTS('',1,9223372036854775807," + g22.rows +
             ",.UNSPECIFIED.,.F.,.F.,.F.,(2,2),(2,2),(0.,1.),(0.,1.),.UNSPECIFIED.);" + g22.points,
         "STEP schema: #1 on line 5: a degree of 9223372036854775807"},
        {"huge v multiplicity",
         "#1=B_SPLINE_SURFACE_WITH_KNOTS('',1,1," + g22.rows +
             ",.UNSPECIFIED.,.F.,.F.,.F.,(2,2),(4611686018427387904),(0.,1.),(0.),"
             ".UNSPECIFIED.);" +
             g22.points,
         "STEP geometry: a B-spline the NURBS types refuse: knot count mismatch: expected 4 (= n + p + 1), got "
         "4611686018427387904"},
        // Both directions' lists are checked before either count.
        {"u count wrong, v lists differ",
         "#1=B_SPLINE_SURFACE_WITH_KNOTS('',1,1," + g22.rows +
             ",.UNSPECIFIED.,.F.,.F.,.F.,(3,2),(2,2),(0.,1.),(0.),.UNSPECIFIED.);" + g22.points,
         "STEP schema: #1 on line 5: 2 knot multiplicities for 1 knots"},
        {"v knots decrease",
         "#1=B_SPLINE_SURFACE_WITH_KNOTS('',1,1," + g22.rows +
             ",.UNSPECIFIED.,.F.,.F.,.F.,(2,2),(2,2),(0.,1.),(1.,0.),.UNSPECIFIED.);" + g22.points,
         "STEP geometry: a B-spline the NURBS types refuse: knot vector must be non-decreasing"},
        {"complex without rational record",
         "#1=(B_SPLINE_SURFACE(1,1," + g22.rows +
             ",.UNSPECIFIED.,.F.,.F.,.F.)B_SPLINE_SURFACE_WITH_KNOTS((2,2),"
             "(2,2),(0.,1.),(0.,1.),.UNSPECIFIED.));" +
             g22.points,
         "STEP schema: #1 on line 5: a complex instance with no RATIONAL_B_SPLINE_SURFACE record"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The angle scale is pi / 180, so the 90 in the cone row becomes the 1.5707963267948966
        // radians that its message shows.
        const auto surface = read(row.data, 1.0, 0.017453292519943295);
        ASSERT_FALSE(surface.has_value());
        EXPECT_EQ(surface.error().display(), row.error);
    }
    // An angle unit large enough to overflow the half angle gives no cone.
    const auto overflowing = read("#1=CONICAL_SURFACE('',#103,1.,1.E308);", 1.0, 10.0);
    // 1.E308 * 10 exceeds the largest double, about 1.8E308, and becomes infinity. The half angle
    // is therefore checked after scaling, and the message prints it as "inf".
    ASSERT_FALSE(overflowing.has_value());
    EXPECT_EQ(overflowing.error().display(),
              "STEP geometry: a cone of half angle inf radians is not a `CONICAL_SURFACE`");
}

}  // namespace
}  // namespace vorel::exchange::step::convert
