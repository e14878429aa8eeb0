/*
 * Checks lofting a run of profiles into a sheet, the uncapped counterpart of lofting faces. Open
 * polylines, closed polygons and circles go through ProfileLoft::loft_sections, and the result is
 * judged by its cell counts and by an area worked out by hand. The result's topology also holds
 * copies of the input wires beside the new sheet, so the expected cell counts are larger than
 * those of the sheet alone. Refused runs are checked for their exact message and for input models
 * that stay unchanged.
 */
#include "modeling/loft/loft_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/surface.h"
#include "measure/integrate/face_integrals.h"
#include "model/model_json.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "topology/gmap_fixtures.h"

namespace vorel::modeling::loft {
namespace {

using geometry::Point3;
using model::Model;
using model::views::ProfileTag;
using model::views::Shape;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

Shape<ProfileTag> polyline(std::vector<Point3> points) {
    auto shape = polyline_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

Shape<ProfileTag> closed_polygon(const std::vector<Point3>& points) {
    auto shape = polygon_profile_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The corners run counter-clockwise seen from +z, so all squares in these tests wind alike and
// start at the same corner.
std::vector<Point3> square_points(double side, double z) {
    const double h = side / 2.0;
    return {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
}

dim3::Frame frame_at(double z) {
    return dim3::Frame::from_xz({0.0, 0.0, z}, geometry::Vector3{1.0, 0.0, 0.0}, geometry::Vector3{0.0, 0.0, 1.0});
}

// A circle is first built as a disc, then the disc's outer loop is looked up as a profile. The
// returned shape therefore names the loop, while its model still contains the disc face.
Shape<ProfileTag> circle_profile(double radius, double z) {
    auto face = circle_with(frame_at(z), radius);
    EXPECT_TRUE(face.has_value());
    // The key has to be found before the next statement moves the model away.
    const auto key = face->model.profile_key(face->model.faces().get(face->key)->outer_unchecked());
    return {std::move(face->model), *key};
}

std::string text_of(const Model& model) { return *model::serialize_model(model); }

std::vector<model::views::Face> faces_of(const Model& model) {
    std::vector<model::views::Face> faces;
    for (const auto& [key, attr] : model.faces()) faces.emplace_back(model, key, false);
    return faces;
}

using ProfileLoft = LoftInput<ProfileTag>;

// Rows cover three kinds of refusal: too few sections, open and closed profiles in one run, and a
// degree that the sections cannot carry.
TEST(LoftProfiles, RefusesShortRunsAndMixedClosedness) {
    struct Row {
        const char* name;
        std::vector<Shape<ProfileTag>> profiles;
        std::optional<std::size_t> v_degree;
        std::string text;
    };
    std::vector<Row> rows;
    rows.push_back({"none", {}, std::nullopt, "a loft needs at least 2 sections, got 0"});
    rows.push_back(
        {"one", {closed_polygon(square_points(1, 0))}, std::nullopt, "a loft needs at least 2 sections, got 1"});
    rows.push_back({"closed then open",
                    {closed_polygon(square_points(1, 0)), polyline({{0, 0, 1}, {1, 0, 1}})},
                    std::nullopt,
                    "profile 1 is not closed the way the run's first profile is"});
    // Closedness is compared with the first profile and the first mismatch is reported: profiles 1
    // and 2 both differ here, yet the message names 1.
    rows.push_back(
        {"open then closed",
         {polyline({{0, 0, 0}, {1, 0, 0}}), closed_polygon(square_points(1, 1)), closed_polygon(square_points(1, 2))},
         std::nullopt,
         "profile 1 is not closed the way the run's first profile is"});
    // Degree 3 needs 4 points per column and three sections give only 3.
    rows.push_back({"degree too high",
                    {closed_polygon(square_points(1, 0)), closed_polygon(square_points(2, 1)),
                     closed_polygon(square_points(1, 2))},
                    3,
                    "column 0 of 3 sections could not be skinned"});
    // Degree 0 is refused as well, with the same message as a degree that is too high.
    rows.push_back({"degree zero",
                    {closed_polygon(square_points(1, 0)), closed_polygon(square_points(2, 1))},
                    0,
                    "column 0 of 2 sections could not be skinned"});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> before;
        // The texts are taken before the loft so that the comparison at the end covers anything
        // the failed attempt might have done to its input.
        for (const auto& p : row.profiles) before.push_back(text_of(p.model));
        const auto sheet = ProfileLoft::loft_sections(row.profiles, row.v_degree);
        ASSERT_FALSE(sheet.has_value());
        EXPECT_EQ(sheet.error().display(), row.text);
        for (std::size_t i = 0; i < row.profiles.size(); ++i) EXPECT_EQ(text_of(row.profiles[i].model), before[i]);
    }
}

TEST(LoftProfiles, TwoCirclesGiveOneBandWithoutVertices) {
    // A disc's loop profile is copied alone: its circle, without the disc.
    const std::vector<Shape<ProfileTag>> profiles{circle_profile(1.0, 0.0), circle_profile(1.0, 2.0)};
    const auto sheet = ProfileLoft::loft_sections(profiles, std::nullopt);
    ASSERT_TRUE(sheet.has_value()) << sheet.error().display();
    const Model& model = sheet->model;
    std::vector<model::views::Face> bands;
    for (const auto& face : faces_of(model)) {
        // The band is recognised by its NURBS surface. Together with the total of one face below,
        // this shows that neither disc face came along with its circle.
        if (model.faces().get(face.key())->surface.is<dim3::nurbs::NurbsSurface>()) bands.push_back(face);
    }
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(model.faces().size(), 1u);
    EXPECT_EQ(model.vertices().size(), 0u);
    // Two copied circles and the band's two loops give 4 edges, and 4 profiles in the same way.
    // The topology counts 5 edge cells because the cut across the band is a cell without a model
    // edge, just as its 4 vertex cells have no model vertices.
    EXPECT_EQ(model.edges().size(), 4u);
    EXPECT_EQ(model.profiles().size(), 4u);
    // The copied discs, then the band with its two loops and its cut.
    topology::fixtures::expect_valid_with_cells(model.topology(), {4, 5, 3, 3});
    // A band of radius 1 and height 2 between coaxial circles.
    const auto area = measure::integrate::sheet_faces_surface_properties(bands);
    ASSERT_TRUE(area.has_value());
    // The lateral area is 2 * pi * r * h = 2 * pi * 1 * 2 = 4 * pi.
    EXPECT_NEAR(area->amount, 4.0 * pi, 4.0 * pi * 1e-6);
}

// Four sides lofted between two closed squares must close up into a ring, with the last quad sewn
// back to the first.
TEST(LoftProfiles, ClosedPolygonsGiveQuadsSewnInARing) {
    const std::vector<Shape<ProfileTag>> profiles{closed_polygon(square_points(2, 0)),
                                                  closed_polygon(square_points(1, 1))};
    const auto sheet = ProfileLoft::loft_sections(profiles, std::nullopt);
    ASSERT_TRUE(sheet.has_value()) << sheet.error().display();
    const Model& model = sheet->model;
    EXPECT_EQ(model.faces().size(), 4u);
    // Wires of 4 + 4 edges, the sheet of 4 + 4 section edges and 4 sides.
    topology::fixtures::expect_valid_with_cells(model.topology(), {16, 20, 6, 3});
    EXPECT_EQ(model.sheets().size(), 1u);
    // Every side edge is shared by two quads.
    std::size_t free_sides = 0;
    for (const auto& face : faces_of(model)) {
        for (const auto& edge : face.edges()) {
            // An edge free in dimension two has no second face attached. The four quads visit 16
            // edges; the 4 slanted sides are met twice and are joined, which takes away 8 and
            // leaves the 4 lower and 4 upper section edges.
            if (model.topology().is_free(topology::Dim::Two, edge.core().dart())) ++free_sides;
        }
    }
    EXPECT_EQ(free_sides, 8u);
    // The frustum's slanted walls: four trapezia of height sqrt(1 + 1/4).
    const auto area = measure::integrate::sheet_faces_surface_properties(faces_of(model));
    ASSERT_TRUE(area.has_value());
    // The parallel sides are 2 and 1, so the mean width is 1.5. Each wall leans in by 1/2 over a
    // rise of 1, which gives the height sqrt(1.25).
    EXPECT_NEAR(area->amount, 4.0 * 1.5 * std::sqrt(1.25), 1e-9);
}

// An open run must not be sewn end to end: three segments give three quads and the outer two sides
// stay free.
TEST(LoftProfiles, OpenPolylinesGiveAStripWithFreeSides) {
    const std::vector<Shape<ProfileTag>> profiles{polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}),
                                                  polyline({{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}})};
    const auto sheet = ProfileLoft::loft_sections(profiles, std::nullopt);
    ASSERT_TRUE(sheet.has_value()) << sheet.error().display();
    const Model& model = sheet->model;
    EXPECT_EQ(model.faces().size(), 3u);
    // The two wires bring 8 vertices and 6 edges. The strip adds 8 vertices and 3 + 3 section
    // edges with 4 sides, making 16 and 16. Faces are 2 wires plus 3 quads, and there are three
    // separate pieces.
    topology::fixtures::expect_valid_with_cells(model.topology(), {16, 16, 5, 3});
    const auto area = measure::integrate::sheet_faces_surface_properties(faces_of(model));
    ASSERT_TRUE(area.has_value());
    // The strip is 3 long and rises by 1 while moving 1 in y, so its width is sqrt(2).
    EXPECT_NEAR(area->amount, 3.0 * std::sqrt(2.0), 1e-9);
}

// With no degree given, three sections are skinned at degree 2, the highest that three points per
// column allow. The v direction is the one that runs from section to section.
TEST(LoftProfiles, ThreeProfilesSkinAtDegreeTwo) {
    const std::vector<Shape<ProfileTag>> profiles{closed_polygon(square_points(1, 0)),
                                                  closed_polygon(square_points(2, 1)),
                                                  closed_polygon(square_points(1, 2))};
    const auto sheet = ProfileLoft::loft_sections(profiles, std::nullopt);
    ASSERT_TRUE(sheet.has_value()) << sheet.error().display();
    ASSERT_EQ(sheet->model.faces().size(), 4u);
    for (const auto& [key, attr] : sheet->model.faces()) {
        const auto* surface = attr.surface.get_if<dim3::nurbs::NurbsSurface>();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->degree_v(), 2u);
    }
}

// Identical sections give quads of no height. The loft may refuse them or return a sheet, but it
// must not throw.
TEST(LoftProfiles, TheSameProfileTwiceNeverEndsInAnInternalFailure) {
    const auto square = closed_polygon(square_points(1, 0));
    const std::vector<Shape<ProfileTag>> profiles{square, square};
    EXPECT_NO_THROW({
        const auto sheet = ProfileLoft::loft_sections(profiles, std::nullopt);
        if (sheet) {
            // If a sheet does come back, it still has one quad per side of the square.
            EXPECT_EQ(sheet->model.faces().size(), 4u);
        }
    });
}

}  // namespace
}  // namespace vorel::modeling::loft
