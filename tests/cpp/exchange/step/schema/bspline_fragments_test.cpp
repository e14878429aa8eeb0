/*
 * Tests how the attribute groups of B-spline curves and surfaces are read from records and written
 * back. A group reader takes its attributes from a cursor and leaves it just behind them, so in a
 * simple instance the knot group is read straight after the spline group, on the same cursor. In a
 * complex instance the groups lie in separate records, and each gets a cursor of its own starting
 * at 0. Weight grids are read from a parameter list directly, without moving a cursor.
 */
#include "exchange/step/schema/bspline_fragments.h"

#include <gtest/gtest.h>

#include <string>

#include "exchange/step/part21/part21_text.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/schema/first_instance.h"

namespace vorel::exchange::step::schema {
namespace {

using part21::EntityId;

// A cursor over the record of `keyword` in instance #1 of `data`.
struct Fragment {
    // Must stay declared before `attributes`: members are initialized in declaration order, and
    // the cursor is made from the parsed instance held here.
    testing::FirstInstance first;
    Attributes attributes;
    Fragment(const std::string& data, const char* keyword, std::size_t at)
        : first(data), attributes(first.at(at, keyword)) {}
};

std::string written(const std::vector<part21::Value>& params) {
    std::string out;
    EXPECT_TRUE(part21::write_params(out, params).has_value());
    return out;
}

TEST(BSplineFragments, ReadsTheGroupsOfOneRecord) {
    // The cursor starts at 1, past the name 'c'. The spline group takes five attributes (degree,
    // points, form, closed, self-intersection) and ends at 6; the knot group takes three more and
    // ends at 9, where 'after' stands. The numbers fit together as a cubic: the multiplicities
    // 4+1+4 give 9, which is 5 points plus degree 3 plus 1.
    Fragment
        f("#1=B_SPLINE_CURVE_WITH_KNOTS('c',3,(#2,#3,#4,#5,#6),.UNSPECIFIED.,.F.,.F.,(4,1,4),(0,0.5,1.),"
          ".UNSPECIFIED.,'after');",
          "B_SPLINE_CURVE_WITH_KNOTS", 1);
    const auto spline = CurveSpline::read(f.attributes);
    ASSERT_TRUE(spline.has_value()) << spline.error().display();
    EXPECT_EQ(*spline, (CurveSpline{3, {EntityId{2}, EntityId{3}, EntityId{4}, EntityId{5}, EntityId{6}}, false}));
    EXPECT_EQ(f.attributes.cursor(), 6u);
    const auto knots = CurveKnots::read(f.attributes);
    ASSERT_TRUE(knots.has_value()) << knots.error().display();
    EXPECT_EQ(*knots, (CurveKnots{{4, 1, 4}, {0.0, 0.5, 1.0}}));
    // Attributes after the group are not looked at.
    EXPECT_EQ(f.attributes.cursor(), 9u);
}

TEST(BSplineFragments, ReadsTheGroupsOfAComplexInstance) {
    const std::string data =
        "#1=(BOUNDED_SURFACE()B_SPLINE_SURFACE(1,1,((#2,#3),(#4,#5)),.PLANE_SURF.,.F.,.t.,.F.)"
        "B_SPLINE_SURFACE_WITH_KNOTS((2),(2),(0.,1.),(0,2),.UNSPECIFIED.)"
        "RATIONAL_B_SPLINE_SURFACE(((1.,0.5),(0.5,1.)))REPRESENTATION_ITEM(''));";
    // The part records carry no name attribute, unlike the simple form, so reading starts at 0
    // instead of 1.
    Fragment spline_part(data, "B_SPLINE_SURFACE", 0);
    const auto spline = SurfaceSpline::read(spline_part.attributes);
    ASSERT_TRUE(spline.has_value()) << spline.error().display();
    EXPECT_EQ(*spline, (SurfaceSpline{1, 1, {{EntityId{2}, EntityId{3}}, {EntityId{4}, EntityId{5}}}, false, true}));
    Fragment knot_part(data, "B_SPLINE_SURFACE_WITH_KNOTS", 0);
    const auto knots = SurfaceKnots::read(knot_part.attributes);
    ASSERT_TRUE(knots.has_value()) << knots.error().display();
    // A single multiplicity beside two knots still reads, so the group does not compare the
    // lengths of its lists. The integers in (0,2) widen to reals.
    EXPECT_EQ(*knots, (SurfaceKnots{{2}, {2}, {0.0, 1.0}, {0.0, 2.0}}));
    Fragment weight_part(data, "RATIONAL_B_SPLINE_SURFACE", 0);
    // The parameter has to be a list, since the result of as_list() is dereferenced unchecked.
    const auto weights = real_grid(*weight_part.attributes.record().params[0].as_list(),
                                   weight_part.attributes.origin());
    ASSERT_TRUE(weights.has_value());
    EXPECT_EQ(weights->rows, (std::vector<std::vector<double>>{{1.0, 0.5}, {0.5, 1.0}}));
}

// The closedness and self-intersection flags are LOGICAL: `.U.` (unknown)
// reads like `.F.`, closedness then coming from the data.
TEST(BSplineFragments, ReadsUnknownLogicalFlagsAsNotClosed) {
    // The result holds degree, points and the closed flag. An unknown self-intersection therefore
    // leaves no trace: with .T.,.U. the curve is still closed.
    const struct {
        const char* name;
        const char* data;
        bool closed;
    } curves[] = {
        {"closed_unknown", "#1=B_SPLINE_CURVE('',1,(#2,#3),.POLYLINE_FORM.,.U.,.F.);", false},
        {"self_intersect_unknown", "#1=B_SPLINE_CURVE('',1,(#2,#3),.POLYLINE_FORM.,.T.,.U.);", true},
        {"both_unknown_lower_case", "#1=B_SPLINE_CURVE('',1,(#2,#3),.POLYLINE_FORM.,.u.,.u.);", false},
    };
    for (const auto& row : curves) {
        SCOPED_TRACE(row.name);
        Fragment f(row.data, "B_SPLINE_CURVE", 1);
        const auto spline = CurveSpline::read(f.attributes);
        ASSERT_TRUE(spline.has_value()) << spline.error().display();
        EXPECT_EQ(*spline, (CurveSpline{1, {EntityId{2}, EntityId{3}}, row.closed}));
    }
    // The two closed flags are read independently: .U. gives false for the first while .T. gives
    // true for the second.
    Fragment surface("#1=B_SPLINE_SURFACE('',1,1,((#2,#3),(#4,#5)),.UNSPECIFIED.,.U.,.T.,.U.);", "B_SPLINE_SURFACE", 1);
    const auto spline = SurfaceSpline::read(surface.attributes);
    ASSERT_TRUE(spline.has_value()) << spline.error().display();
    EXPECT_EQ(*spline, (SurfaceSpline{1, 1, {{EntityId{2}, EntityId{3}}, {EntityId{4}, EntityId{5}}}, false, true}));
}

TEST(BSplineFragments, RefusesMalformedGroups) {
    // Supplies valid attributes after the degree, so that the degree is the one flaw in the cases
    // that use it.
    const std::string curve_tail = ",(#2,#3),.UNSPECIFIED.,.F.,.F.);";
    // A wrong type is reported with its attribute index, whereas -1 is a proper integer and is
    // refused for its value, with a text of its own. The form must be an enumeration, but its word
    // is not checked: .ANY_NAME_AT_ALL. passes and the error falls on the missing attribute 5.
    const struct {
        const char* name;
        std::string data;
        const char* keyword;
        const char* error;
    } cases[] = {
        {"real_degree", "#1=B_SPLINE_CURVE('',3." + curve_tail, "B_SPLINE_CURVE",
         "#1 on line 5: B_SPLINE_CURVE attribute 1 is not an integer"},
        {"negative_degree", "#1=B_SPLINE_CURVE('',-1" + curve_tail, "B_SPLINE_CURVE", "#1 on line 5: a degree of -1"},
        {"control_points_not_references", "#1=B_SPLINE_CURVE('',1,(#2,3),.UNSPECIFIED.,.F.,.F.);", "B_SPLINE_CURVE",
         "#1 on line 5: B_SPLINE_CURVE attribute 2 is not a list of references"},
        {"form_as_string", "#1=B_SPLINE_CURVE('',1,(#2,#3),'UNSPECIFIED',.F.,.F.);", "B_SPLINE_CURVE",
         "#1 on line 5: B_SPLINE_CURVE attribute 3 is not an enumeration"},
        {"closed_not_logical", "#1=B_SPLINE_CURVE('',1,(#2,#3),.POLYLINE_FORM.,.X.,.F.);", "B_SPLINE_CURVE",
         "#1 on line 5: B_SPLINE_CURVE attribute 4 is not .T., .F. or .U."},
        {"self_intersect_not_logical", "#1=B_SPLINE_CURVE('',1,(#2,#3),.POLYLINE_FORM.,.F.,.UNKNOWN.);",
         "B_SPLINE_CURVE", "#1 on line 5: B_SPLINE_CURVE attribute 5 is not .T., .F. or .U."},
        {"self_intersect_missing", "#1=B_SPLINE_CURVE('',1,(#2,#3),.ANY_NAME_AT_ALL.,.T.);", "B_SPLINE_CURVE",
         "#1 on line 5: B_SPLINE_CURVE attribute 5 is not an enumeration"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Fragment f(row.data, row.keyword, 1);
        const auto spline = CurveSpline::read(f.attributes);
        ASSERT_FALSE(spline.has_value());
        EXPECT_EQ(spline.error().display(), row.error);
    }

    // K is no real entity name: the knot reader takes whatever record its cursor is on and uses
    // the keyword in the message. The last attribute must be present although CurveKnots does not
    // keep it.
    const struct {
        const char* name;
        std::string data;
        const char* error;
    } knot_cases[] = {
        {"multiplicities_of_reals", "#1=K((1.,2.),(0.,1.),.UNSPECIFIED.);",
         "#1 on line 5: K attribute 0 is not a list of integers"},
        {"knots_of_text", "#1=K((1,1),(0.,'1'),.UNSPECIFIED.);", "#1 on line 5: K attribute 1 is not a list of reals"},
        {"spec_missing", "#1=K((1,1),(0.,1.));", "#1 on line 5: K attribute 2 is not an enumeration"},
    };
    for (const auto& row : knot_cases) {
        SCOPED_TRACE(row.name);
        Fragment f(row.data, "K", 0);
        const auto knots = CurveKnots::read(f.attributes);
        ASSERT_FALSE(knots.has_value());
        EXPECT_EQ(knots.error().display(), row.error);
    }
}

TEST(BSplineFragments, RefusesMalformedGrids) {
    // A grid that is no list at all is an attribute error with index 2, as two degrees come before
    // it. Faults further inside give a general text without an index.
    const struct {
        const char* name;
        const char* grid;
        const char* error;
    } cases[] = {
        {"row_not_a_list", "((#1,#2),#3)", "#1 on line 5: a control-point list of lists of references"},
        {"element_not_a_reference", "((#1,#2),(#3,$))", "#1 on line 5: a control-point list of lists of references"},
        {"not_a_list", "#3", "#1 on line 5: S attribute 2 is not a list"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Fragment f(std::string("#1=S(1,1,") + row.grid + ",.PLANE_SURF.,.F.,.F.,.F.);", "S", 0);
        const auto spline = SurfaceSpline::read(f.attributes);
        ASSERT_FALSE(spline.has_value());
        EXPECT_EQ(spline.error().display(), row.error);
    }
    // Empty and ragged rows are left to the surface reader.
    Fragment ragged("#1=S(1,1,((#1),(),(#2,#3)),.PLANE_SURF.,.F.,.F.,.F.);", "S", 0);
    EXPECT_TRUE(SurfaceSpline::read(ragged.attributes).has_value());

    // Weights must be written as reals. The integer 1 is refused here, although knots accept it
    // and widen it. Rows of unequal length pass, as they do for control points.
    const struct {
        const char* name;
        const char* weights;
        bool accepted;
    } weight_cases[] = {
        {"integers", "((1,0.5),(0.5,1))", false},
        {"reals", "((1.,0.5),(0.5,1.))", true},
        {"row_not_a_list", "((1.,0.5),0.5)", false},
        {"ragged", "((1.),())", true},
    };
    for (const auto& row : weight_cases) {
        SCOPED_TRACE(row.name);
        Fragment f(std::string("#1=W(") + row.weights + ");", "W", 0);
        const auto grid = real_grid(*f.attributes.record().params[0].as_list(), f.attributes.origin());
        EXPECT_EQ(grid.has_value(), row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(grid.error().display(), "#1 on line 5: a weight list of lists of reals");
        }
    }
}

TEST(BSplineFragments, WritesGroupsInTheirFixedForms) {
    // Form and self-intersection are not stored, so they are written as the constants
    // .UNSPECIFIED. and .F.; the closed flags come from the value.
    const CurveSpline closed_cubic{3, {EntityId{5}, EntityId{6}, EntityId{7}, EntityId{8}}, true};
    EXPECT_EQ(written(closed_cubic.params()), "(3,(#5,#6,#7,#8),.UNSPECIFIED.,.T.,.F.)");
    EXPECT_EQ(written(CurveKnots{{4, 4}, {0.0, 1.0}}.params()), "((4,4),(0.0,1.0),.UNSPECIFIED.)");
    const SurfaceSpline surface{2, 1, {{EntityId{1}, EntityId{2}}, {EntityId{3}, EntityId{4}}}, false, true};
    EXPECT_EQ(written(surface.params()), "(2,1,((#1,#2),(#3,#4)),.UNSPECIFIED.,.F.,.T.,.F.)");
    EXPECT_EQ(written(SurfaceKnots{{2}, {3}, {0.0, 1.0}, {0.5}}.params()), "((2),(3),(0.0,1.0),(0.5),.UNSPECIFIED.)");
    EXPECT_EQ(representation_item(), (part21::Record{"REPRESENTATION_ITEM", {part21::Value::text("")}}));

    // Written groups read back to the same values.
    const part21::Record record{"S", surface.params()};
    Attributes attributes(record, Origin{EntityId{1}, 0});
    EXPECT_EQ(SurfaceSpline::read(attributes), surface);
}

}  // namespace
}  // namespace vorel::exchange::step::schema
