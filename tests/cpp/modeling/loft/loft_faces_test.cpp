/*
 * Checks lofting a run of faces into a solid: planar sections stacked along z go through
 * FaceLoft::loft_sections, which gives back either a solid or an error. The helpers build each
 * section in a model of its own and measure the result, so a test builds, lofts, then counts
 * cells, checks orientation or compares the volume with a figure worked out by hand. A degree of
 * std::nullopt leaves the choice to the loft. The last tests turn to refused input, where the
 * error text and the untouched input models matter, and to two sections that coincide.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "measure/shell_orientation.h"
#include "measure/solid_properties.h"
#include "model/model_json.h"
#include "model/views/face.h"
#include "model/views/solid.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/loft/loft_input.h"
#include "modeling/profiles.h"
#include "modeling/solids.h"
#include "topology/gmap_fixtures.h"

namespace vorel::modeling::loft {
namespace {

using geometry::Point3;
using geometry::Vector3;
using model::Model;
using model::views::FaceTag;
using model::views::Shape;
namespace dim3 = geometry::dim3;

using FaceLoft = LoftInput<FaceTag>;

constexpr double pi = std::numbers::pi;

// The square of `side` centred on (cx, cy, z), counter-clockwise from +z
// unless `clockwise`.
std::vector<Point3> square_points(double side, double z, bool clockwise = false, double cx = 0.0, double cy = 0.0) {
    const double h = side / 2.0;
    std::vector<Point3> points{{cx - h, cy - h, z}, {cx + h, cy - h, z}, {cx + h, cy + h, z}, {cx - h, cy + h, z}};
    // Swapping corners 1 and 3 reverses the winding but keeps corner 0 in place, so both windings
    // start at (cx - h, cy - h). For side 2 at the origin the order becomes (-1,-1), (-1,1),
    // (1,1), (1,-1).
    if (clockwise) std::swap(points[1], points[3]);
    return points;
}

// The points must describe a face that can be built. The check is an EXPECT because gtest's ASSERT
// macros return without a value and so cannot be used in a function that returns one.
Shape<FaceTag> polygon_face(const std::vector<Point3>& points) {
    auto shape = polygon_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The disc lies in the plane at height z with its normal along +z; `x` only turns the frame about
// that normal.
Shape<FaceTag> disc(double radius, double z, const Vector3& x = {1, 0, 0}) {
    auto shape = circle_with(dim3::Frame::from_xz({0, 0, z}, x, Vector3{0, 0, 1}), radius);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The serialized text stands in for the whole model, so comparing two texts shows whether a model
// changed between them.
std::string text_of(const Model& model) { return *model::serialize_model(model); }

// The measure works on a view, so the solid's key is first resolved to its outer shell. If
// measuring fails the result is NaN, which no EXPECT_NEAR accepts, so the caller's volume check
// fails too instead of reading an empty result.
double volume_of(const LoftResult<topology::SolidKey>& solid) {
    const auto properties = measure::solid_volume_properties(
        solid.model, model::views::Solid(solid.model, solid.key, solid.model.solids().get(solid.key)->outer_shell));
    EXPECT_TRUE(properties.has_value());
    return properties ? properties->amount : std::nan("");
}

// The planar faces of the result: the two caps.
std::vector<model::views::Face> caps_of(const Model& model) {
    std::vector<model::views::Face> caps;
    for (const auto& [key, attr] : model.faces()) {
        // The surface type is what tells a cap from a wall: the walls carry another surface type
        // even where they are geometrically flat, as in a box.
        if (attr.surface.is<dim3::Plane>()) caps.emplace_back(model, key, false);
    }
    return caps;
}

void expect_valid_solid(const LoftResult<topology::SolidKey>& solid) {
    const auto valid = measure::validate_solid_orientation(solid.model, solid.key);
    // The streamed message is evaluated only when the expectation fails, so error() is not touched
    // on a valid solid.
    EXPECT_TRUE(valid.has_value()) << static_cast<int>(valid.error().kind);
}

// Two sections may wind in opposite directions and still have to give the same box. If the loft
// paired corners without evening out the winding, the walls would cross and the volume would not
// be 1.
TEST(LoftFaces, TwoSquaresGiveAUnitBoxWithOutwardCaps) {
    struct Row {
        const char* name;
        bool lower_clockwise;
        bool upper_clockwise;
    };
    const Row rows[] = {{"both counter-clockwise", false, false},
                        {"lower reversed", true, false},
                        {"upper reversed", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Shape<FaceTag>> faces{polygon_face(square_points(1, 0, row.lower_clockwise)),
                                                polygon_face(square_points(1, 1, row.upper_clockwise))};
        const auto solid = FaceLoft::loft_sections(faces, std::nullopt);
        ASSERT_TRUE(solid.has_value()) << solid.error().display();
        // Four walls and two caps make 6 faces, 4 + 4 corners make 8 vertices, and 4 + 4 section
        // edges with 4 uprights make 12 edges.
        EXPECT_EQ(solid->model.faces().size(), 6u);
        EXPECT_EQ(solid->model.vertices().size(), 8u);
        EXPECT_EQ(solid->model.edges().size(), 12u);
        // The same numbers are counted again on the bare topology, by dimension from vertices to
        // volumes. The single 3-cell shows that walls and caps are sewn into one piece.
        topology::fixtures::expect_valid_with_cells(solid->model.topology(), {8, 12, 6, 1});
        expect_valid_solid(*solid);
        EXPECT_NEAR(volume_of(*solid), 1.0, 1e-9);
        for (const auto& cap : caps_of(solid->model)) {
            const auto* attr = solid->model.faces().get(cap.key());
            const double z = attr->surface.get_if<dim3::Plane>()->frame.origin.z;
            const Vector3 normal = cap.normal_at(0.0, 0.0);
            EXPECT_NEAR(std::fabs(normal.z), 1.0, 1e-12);
            // An outward normal points up on the cap at z = 1 and down on the cap at z = 0, so its
            // sign must agree with which side of 0.5 the cap lies on. This has to hold whichever
            // input was reversed.
            EXPECT_EQ(normal.z > 0.0, z > 0.5) << z;
        }
    }
}

// A square has four corners and a triangle three, so corners cannot simply be paired one to one.
// The loft cuts each section where the other has a corner, and the caps have to take over those
// cuts or they would not match the walls edge for edge.
TEST(LoftFaces, CapsAreCutAtTheOtherSectionsCorners) {
    const std::vector<Shape<FaceTag>> faces{polygon_face(square_points(2, 0)),
                                            polygon_face({{-1, -1, 1}, {1, -1, 1}, {0, 1, 1}})};
    const auto solid = FaceLoft::loft_sections(faces, std::nullopt);
    ASSERT_TRUE(solid.has_value()) << solid.error().display();
    // Taking away the two caps leaves the number of walls. More than 4 means that the triangle's
    // corners added cuts beyond the square's own.
    const std::size_t columns = solid->model.faces().size() - 2;
    EXPECT_GT(columns, 4u);
    const auto caps = caps_of(solid->model);
    ASSERT_EQ(caps.size(), 2u);
    // One cap edge per wall is what lets the whole rim be sewn.
    for (const auto& cap : caps) EXPECT_EQ(cap.edges().size(), columns);
    expect_valid_solid(*solid);
    const auto& map = solid->model.topology();
    EXPECT_TRUE(topology::validate_gmap(map).has_value());
    EXPECT_EQ(map.cells(topology::Dim::Two).size(), columns + 2);
    EXPECT_EQ(map.cells(topology::Dim::Three).size(), 1u);
}

TEST(LoftFaces, TwoDiscsGiveABandAndTwoCaps) {
    const std::vector<Shape<FaceTag>> faces{disc(1.0, 0.0), disc(1.0, 1.0)};
    const auto solid = FaceLoft::loft_sections(faces, std::nullopt);
    ASSERT_TRUE(solid.has_value()) << solid.error().display();
    EXPECT_EQ(solid->model.faces().size(), 3u);
    expect_valid_solid(*solid);
    // A cylinder of radius 1 and height 1 has volume pi * 1 * 1 = pi. The tolerance is relative,
    // one part in a million.
    EXPECT_NEAR(volume_of(*solid), pi, pi * 1e-6);
}

// Unlike the plain discs, these circles carry a vertex, made by splitting both at the same place.
// The vertices must line up in a single column, so there is still one band and only one vertex per
// section.
TEST(LoftFaces, DiscsWithAVertexAtTheSameAngle) {
    std::vector<Shape<FaceTag>> faces;
    for (const double z : {0.0, 1.0}) {
        auto circle = circle_edge_with(dim3::Frame::from_xz({0, 0, z}, Vector3{1, 0, 0}, Vector3{0, 0, 1}), 1.0);
        ASSERT_TRUE(circle.has_value());
        auto split = split_with(std::move(*circle), 0.25);
        ASSERT_TRUE(split.has_value());
        // The split result has several alternatives; only Placed carries the edge that the profile
        // is built from.
        const auto* placed = split->split.get_if<builders::edges::EdgeSplit::Placed>();
        ASSERT_NE(placed, nullptr);
        // Moving the model out leaves the split record alone, so `placed` still points at a
        // readable edge key.
        const std::vector<Shape<model::views::EdgeTag>> edges{{std::move(split->model), placed->edge}};
        auto wire = profile_from_edges_with(edges);
        ASSERT_TRUE(wire.has_value());
        auto face = from_profile_with(*wire);
        ASSERT_TRUE(face.has_value());
        faces.push_back(std::move(*face));
    }
    const auto solid = FaceLoft::loft_sections(faces, std::nullopt);
    ASSERT_TRUE(solid.has_value()) << solid.error().display();
    EXPECT_EQ(solid->model.faces().size(), 3u);
    EXPECT_EQ(solid->model.vertices().size(), 2u);
    expect_valid_solid(*solid);
    EXPECT_NEAR(volume_of(*solid), pi, pi * 1e-6);
}

TEST(LoftFaces, VolumesOfPrismsFrustaAndSkinnedDiscs) {
    const auto box = FaceLoft::loft_sections(std::vector<Shape<FaceTag>>{polygon_face(square_points(1, 0)),
                                                                         polygon_face(square_points(1, 1))},
                                             std::nullopt);
    ASSERT_TRUE(box.has_value()) << box.error().display();
    EXPECT_NEAR(volume_of(*box), 1.0, 1e-9);

    const auto frustum = FaceLoft::loft_sections(std::vector<Shape<FaceTag>>{polygon_face(square_points(2, 0)),
                                                                             polygon_face(square_points(1, 1))},
                                                 std::nullopt);
    ASSERT_TRUE(frustum.has_value()) << frustum.error().display();
    expect_valid_solid(*frustum);
    // Areas 4 and 1 at distance 1 give (4 + 1 + sqrt(4 * 1)) / 3 = 7/3.
    EXPECT_NEAR(volume_of(*frustum), 7.0 / 3.0, 1e-9);

    // Radii 1, 2, 1 skinned at degree 2 through v = 0, 1/2, 1: r = 1 + 2z - z^2.
    const auto vase = FaceLoft::loft_sections(std::vector<Shape<FaceTag>>{disc(1.0, 0.0), disc(2.0, 1.0),
                                                                          disc(1.0, 2.0)},
                                              std::nullopt);
    ASSERT_TRUE(vase.has_value()) << vase.error().display();
    expect_valid_solid(*vase);
    // The volume is pi times the integral of r^2 = 1 + 4z + 2z^2 - 4z^3 + z^4 from 0 to 2, that is
    // 2 + 8 + 16/3 - 16 + 32/5 = 86/15. The literal in the tolerance is the same volume as a
    // decimal, so the margin is again one part in a million.
    EXPECT_NEAR(volume_of(*vase), 86.0 * pi / 15.0, 18.01179788058148 * 1e-6);
}

// Corners computed along different routes must still be recognised as the same point when
// coordinates or sizes are large. Near 1e5 neighbouring doubles are about 1.5e-11 apart, so
// rounding errors there are far bigger than at the origin.
TEST(LoftFaces, FarAndLargeLoftsStillMatchTheirCorners) {
    struct Row {
        const char* name;
        double scale;
        double offset;
    };
    const Row rows[] = {{"unit", 1.0, 0.0}, {"far from the origin", 1.0, 1e5}, {"scaled by 1e3", 1e3, 0.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The scale applies to both side and height, while the offset moves only x and y. At 1e3
        // the sides are 2000, 1000 and 2000 at heights 0, 1000 and 2000.
        const double s = row.scale;
        const std::vector<Shape<FaceTag>> faces{polygon_face(square_points(2 * s, 0, false, row.offset, row.offset)),
                                                polygon_face(
                                                    square_points(1 * s, 1 * s, false, row.offset, row.offset)),
                                                polygon_face(
                                                    square_points(2 * s, 2 * s, false, row.offset, row.offset))};
        const auto solid = FaceLoft::loft_sections(faces, std::nullopt);
        ASSERT_TRUE(solid.has_value()) << solid.error().display();
        EXPECT_EQ(solid->model.faces().size(), 7u);
        expect_valid_solid(*solid);
    }
}

// Each row must fail with exactly its own message and leave the input models as they were.
TEST(LoftFaces, RefusesFacesThatNameNoSection) {
    const std::vector<Point3> outer{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const std::vector<std::vector<Point3>> holes{{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}};
    auto holed = polygon_with_holes_with(dim3::Frame::xyz(), outer, holes);
    ASSERT_TRUE(holed.has_value());
    const auto sphere = sphere_at_with(dim3::Frame::xyz(), 1.0);
    ASSERT_TRUE(sphere.has_value());
    // The sphere is built as a solid, so its face is picked out of the model by key. It is bounded
    // by no outer loop, which leaves the loft no curve to start from.
    const Shape<FaceTag> sphere_face{sphere->model, (*sphere->model.faces().begin()).first};
    const auto square = polygon_face(square_points(1, 5));
    struct Row {
        const char* name;
        std::vector<Shape<FaceTag>> faces;
        std::string text;
    };
    std::vector<Row> rows;
    rows.push_back({"hole", {*holed, square}, "a face with 1 inner loops has holes a loft cannot correspond"});
    // The holed face is tried in second place as well, so checking only the first section would
    // not be enough.
    rows.push_back({"hole second", {square, *holed}, "a face with 1 inner loops has holes a loft cannot correspond"});
    rows.push_back({"sphere", {sphere_face, square}, "a face with no outer loop names no section"});
    rows.push_back({"one face", {square}, "a loft needs at least 2 sections, got 1"});
    rows.push_back({"no face", {}, "a loft needs at least 2 sections, got 0"});
    // A curve of degree 2 needs at least 3 points to pass through, and two sections supply only 2
    // per column. The refusal therefore comes from skinning, not from the count of sections.
    rows.push_back({"degree too high",
                    {square, polygon_face(square_points(1, 6))},
                    "column 0 of 2 sections could not be skinned"});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> before;
        for (const auto& face : row.faces) before.push_back(text_of(face.model));
        // The degree hangs on the row's name, so renaming that row would silently lower its degree
        // to 1, which two sections can satisfy.
        const auto solid = FaceLoft::loft_sections(row.faces, std::string(row.name) == "degree too high" ? 2 : 1);
        ASSERT_FALSE(solid.has_value());
        EXPECT_EQ(solid.error().display(), row.text);
        for (std::size_t i = 0; i < row.faces.size(); ++i) EXPECT_EQ(text_of(row.faces[i].model), before[i]);
    }
}

// Coincident sections enclose no volume. Either a solid or an ordinary error is accepted here;
// only an exception fails the test.
TEST(LoftFaces, TheSameFaceTwiceNeverEndsInAnInternalFailure) {
    const auto square = polygon_face(square_points(1, 0));
    EXPECT_NO_THROW({
        const auto solid = FaceLoft::loft_sections(std::vector<Shape<FaceTag>>{square, square}, std::nullopt);
        static_cast<void>(solid);
    });
}

}  // namespace
}  // namespace vorel::modeling::loft
