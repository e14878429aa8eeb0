/*
 * Holds the JSON text of surfaces to an exact form and checks how the reader and the writer refuse
 * bad ones. A surface is an object with one member, whose name tells the kind and whose value is
 * the record; curves nested in a surface follow the same pattern. Small builders supply values
 * that several tests share, so the object form, the array form and a text with an extra member can
 * be held against the same expected surface.
 */
#include "geometry/json/surface_json.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "geometry/json/json_text.h"

namespace vorel::geometry::json {
namespace {

using dim3::Cone;
using dim3::Cylinder;
using dim3::Frame;
using dim3::Line;
using dim3::Plane;
using dim3::RuledSurface;
using dim3::Sphere;
using dim3::Surface;
using dim3::SurfaceOfRevolution;
using dim3::Torus;
using dim3::nurbs::ControlNet;
using dim3::nurbs::ControlPolygon;
using dim3::nurbs::KnotVector;
using dim3::nurbs::NurbsCurve;
using dim3::nurbs::NurbsSurface;
using testing::read_error;
using testing::read_text;
using testing::write_text;

// Must stay the exact text of Frame::xyz(), since it is spliced into the expected texts below.
const std::string world_frame =
    R"({"origin":[0.0,0.0,0.0],"x_dir":[1.0,0.0,0.0],"y_dir":[0.0,1.0,0.0],"z_dir":[0.0,0.0,1.0]})";

// Degree 1 both ways on a net of 2 by 2 points, so each direction needs 2 + 1 + 1 = 4 knots. The
// knots serve both directions and are therefore not moved, unlike the net.
NurbsSurface bilinear_patch() {
    auto net = ControlNet::from_homogeneous({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}, 2, 2);
    auto knots = KnotVector::create({0, 0, 1, 1});
    return NurbsSurface::create(1, 1, std::move(net).value(), knots.value(), knots.value()).value();
}

SurfaceOfRevolution revolved_line() { return {Line{{{5, 0, 0}, {0, 0, 1}}, 10.0}, {{0, 0, 0}, {0, 0, 1}}}; }

TEST(SurfaceJson, WritesEachKindByteForByteAndReadsItBack) {
    // Degrees and net sizes are written as plain integers, while lengths, angles, knots and
    // coordinates get a decimal point even when whole, as in 2.0.
    const std::pair<const char*, std::pair<Surface, std::string>> rows[] = {
        {"plane", {Plane{Frame::xyz()}, R"({"Plane":{"frame":)" + world_frame + "}}"}},
        {"cylinder", {Cylinder{Frame::xyz(), 2.0}, R"({"Cylinder":{"frame":)" + world_frame + R"(,"radius":2.0}})"}},
        {"sphere", {Sphere{Frame::xyz(), 3.0}, R"({"Sphere":{"frame":)" + world_frame + R"(,"radius":3.0}})"}},
        {"cone",
         {Cone{Frame::xyz(), 1.0, 0.25},
          R"({"Cone":{"frame":)" + world_frame + R"(,"reference_radius":1.0,"half_angle":0.25}})"}},
        {"torus",
         {Torus{Frame::xyz(), 4.0, 1.0},
          R"({"Torus":{"frame":)" + world_frame + R"(,"major_radius":4.0,"minor_radius":1.0}})"}},
        {"ruled",
         {RuledSurface{Line{{{0, 0, 0}, {1, 0, 0}}, 2.0}, {0.0, 0.0, 3.0}},
          R"({"Ruled":{"curve":{"Line":{"axis":{"origin":[0.0,0.0,0.0],"direction":[1.0,0.0,0.0]},"scale":2.0}},)"
          R"("direction":[0.0,0.0,3.0]}})"}},
        {"revolution",
         {revolved_line(),
          R"({"Revolution":{"curve":{"Line":{"axis":{"origin":[5.0,0.0,0.0],"direction":[0.0,0.0,1.0]},)"
          R"("scale":10.0}},"axis":{"origin":[0.0,0.0,0.0],"direction":[0.0,0.0,1.0]}}})"}},
        {"nurbs",
         {bilinear_patch(),
          R"({"Nurbs":{"degree_u":1,"degree_v":1,"control_points":{"points":[[0.0,0.0,0.0,1.0],[1.0,0.0,0.0,1.0],)"
          R"([0.0,1.0,0.0,1.0],[1.0,1.0,0.0,1.0]],"nu":2,"nv":2},"knots_u":[0.0,0.0,1.0,1.0],)"
          R"("knots_v":[0.0,0.0,1.0,1.0]}})"}},
    };
    for (const auto& [name, row] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(write_text(row.first), row.second);
        // Reads the expected text, not the written one, so the reader is tested even when the
        // writer is wrong.
        const auto back = read_text<Surface>(row.second);
        ASSERT_TRUE(back.has_value()) << back.error().display();
        EXPECT_EQ(*back, row.first);
    }
}

TEST(SurfaceJson, ReadsNestedRecordsInArrayForm) {
    // The records are arrays here, but each tag keeps its object. The elements follow the field
    // order of the object form: curve then axis, and inside the line, axis then scale.
    const auto surface = read_text<Surface>(R"({"Revolution":[{"Line":[[[5,0,0],[0,0,1]],10]},[[0,0,0],[0,0,1]]]})");
    ASSERT_TRUE(surface.has_value()) << surface.error().display();
    EXPECT_EQ(*surface, Surface(revolved_line()));

    const auto patch = read_text<Surface>(
        R"({"Nurbs":[1,1,[[[0,0,0,1],[1,0,0,1],[0,1,0,1],[1,1,0,1]],2,2],[0,0,1,1],[0,0,1,1]]})");
    ASSERT_TRUE(patch.has_value()) << patch.error().display();
    EXPECT_EQ(*patch, Surface(bilinear_patch()));
}

TEST(SurfaceJson, RefusesValuesThatAreNotOneTaggedRecord) {
    const std::string cylinder = "{\"frame\":" + world_frame + ",\"radius\":1.0}";
    struct Row {
        const char* name;
        std::string text;
        const char* error;
    };
    // The cylinder record is 113 characters long and its tag takes 12 more, so the first member
    // ends at column 125 and the comma at 126 is refused. Unknown tags are reported at the colon
    // behind the name, and the missing axis at the brace that closes the revolution record, column
    // 55.
    const Row rows[] = {
        {"bare_tag", R"("Cylinder")", "invalid type: string \"Cylinder\", expected enum Surface at line 1 column 10"},
        {"two_tags", "{\"Cylinder\":" + cylinder + ",\"Sphere\":" + cylinder + "}",
         "expected `}` at line 1 column 126"},
        {"unknown_tag", "{\"Cylinderx\":" + cylinder + "}",
         "unknown variant `Cylinderx`, expected one of `Plane`, `Cylinder`, `Sphere`, `Cone`, `Torus`, `Ruled`, "
         "`Revolution`, `Nurbs` at line 1 column 13"},
        {"surface_for_profile",
         R"({"Ruled":{"curve":{"Plane":[[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]]},"direction":[0,0,1]}})",
         "unknown variant `Plane`, expected one of `Line`, `Circle`, `Ellipse`, `Helix`, `Nurbs` at line 1 column 27"},
        {"missing_axis", R"({"Revolution":{"curve":{"Line":[[[5,0,0],[0,0,1]],10]}}})",
         "missing field `axis` at line 1 column 55"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read_error<Surface>(row.text), row.error);
    }
}

// A surface of revolution whose profile line's axis carries an unknown
// member holding `depth` nested arrays, five levels below the top.
constexpr std::string_view nested_extra_prefix =
    R"({"Revolution":{"curve":{"Line":{"axis":{"origin":[5,0,0],"direction":[0,0,1],"extra":)";

// The brackets pair up into one value, [[]] for a depth of 2. The depth must be at least 1,
// because 0 would leave the member without a value.
std::string revolution_with_nested_extra(std::size_t depth) {
    return std::string(nested_extra_prefix) + std::string(depth, '[') + std::string(depth, ']') +
           R"(},"scale":10}},"axis":[[0,0,0],[0,0,1]]}})";
}

TEST(SurfaceJson, SkippedMembersCountAgainstTheNestingLimit) {
    // The prefix leaves five objects open: the surface, the revolution, the curve, the line and
    // the axis.
    constexpr std::size_t levels_above = 5;
    const std::size_t deepest = support::JsonReader::max_depth - levels_above;

    const auto within = read_text<Surface>(revolution_with_nested_extra(deepest));
    ASSERT_TRUE(within.has_value()) << within.error().display();
    EXPECT_EQ(*within, Surface(revolved_line()));

    // Reading stops at the bracket that would open one level too many.
    const std::size_t stop = nested_extra_prefix.size() + deepest + 1;
    EXPECT_EQ(read_error<Surface>(revolution_with_nested_extra(deepest + 1)),
              "recursion limit exceeded at line 1 column " + std::to_string(stop));
}

TEST(SurfaceJson, RefusesAProfileTheReaderWouldReject) {
    // A stored curve taken without checks, with knots running backwards.
    const auto profile = NurbsCurve::create(1, ControlPolygon::from_homogeneous({{0, 0, 0, 1}, {1, 0, 0, 1}}).value(),
                                            KnotVector::unchecked({1, 1, 0, 0}));
    // Creation succeeds although the knots fall from 1 to 0: their count fits, 2 + 1 + 1 = 4, and
    // their order is not examined at this point.
    ASSERT_TRUE(profile.has_value());
    const auto written = write_text(Surface(RuledSurface{*profile, {0, 0, 1}}));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, GeometryWriteError::Kind::invalid_value);
    // The message names the curve that breaks the rule, not the ruled surface around it.
    EXPECT_EQ(written.error().display(), "cannot write struct NurbsCurve as JSON: knot vector must be non-decreasing");
}

}  // namespace
}  // namespace vorel::geometry::json
