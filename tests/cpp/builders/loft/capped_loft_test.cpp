#include "builders/loft/capped_loft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "builders/loft/loft_fixtures.h"
#include "builders/wall_gap_fixtures.h"
#include "geometry/dim3/nurbs/surface.h"
#include "measure/shell_orientation.h"
#include "measure/solid_properties.h"
#include "model/incident_cells.h"
#include "model/views/solid.h"
#include "topology/gmap_fixtures.h"

namespace vorel::builders::loft {
namespace {

using namespace fixtures;

std::vector<CappedSection> sections_of(const Run& run) {
    std::vector<CappedSection> sections;
    for (const auto key : run.faces) sections.push_back(CappedSection{key});
    return sections;
}

Shape<FaceTag> rotated_disc(double z) {
    auto shape = modeling::circle_with(dim3::Frame::from_xz({0, 0, z}, geometry::Vector3{0, 1, 0},
                                                            geometry::Vector3{0, 0, 1}),
                                       1.0);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

TEST(LoftSolid, DiscsWhoseCirclesStartApartLoftTheSolidOfDiscsInOneFrame) {
    // The second disc's circle starts a quarter turn away from where the
    // wall, aligned to the first, meets it: that cap takes a vertex there,
    // and the solid is the unit cylinder.
    auto run = one_model({}, {disc(1.0, 0.0), rotated_disc(1.0)});
    const auto solid = add_loft(run.model, sections_of(run), std::nullopt);
    ASSERT_TRUE(solid.has_value()) << solid.error().display();
    EXPECT_TRUE(measure::validate_solid_orientation(run.model, *solid).has_value());
    // The wall and the two caps; the two circles and the wall's seam between
    // their vertices at the angle 0.
    EXPECT_EQ(run.model.faces().size(), 3u);
    EXPECT_EQ(run.model.edges().size(), 3u);
    ASSERT_EQ(run.model.vertices().size(), 2u);
    std::vector<double> heights;
    for (const auto& [key, attr] : run.model.vertices()) {
        EXPECT_NEAR(attr.point.x, 1.0, 1e-12);
        EXPECT_NEAR(attr.point.y, 0.0, 1e-12);
        heights.push_back(attr.point.z);
    }
    std::ranges::sort(heights);
    EXPECT_EQ(heights, (std::vector<double>{0.0, 1.0}));
    const auto volume =
        measure::solid_volume_properties(run.model, model::views::Solid(run.model, *solid,
                                                                        run.model.solids().get(*solid)->outer_shell));
    ASSERT_TRUE(volume.has_value());
    EXPECT_NEAR(volume->amount, std::numbers::pi, 1e-9);
}

TEST(LoftSolid, TheWallThroughDiscsClosesOnOneSeamEdge) {
    // Each circle runs between two faces, the wall and a cap; the seam runs
    // along the wall on both sides, from the first circle's vertex to the
    // last one's, on the line through the angle 0 of the circles.
    auto run = one_model({}, {disc(1.0, 0.0), disc(2.0, 1.0)});
    const auto solid = add_loft(run.model, sections_of(run), std::nullopt);
    ASSERT_TRUE(solid.has_value()) << solid.error().display();
    EXPECT_TRUE(measure::validate_solid_orientation(run.model, *solid).has_value());
    ASSERT_EQ(run.model.edges().size(), 3u);
    ASSERT_EQ(run.model.vertices().size(), 2u);
    std::size_t seams = 0;
    for (const auto& [key, attr] : run.model.edges()) {
        const auto faces = model::edge_faces(run.model, attr.dart);
        if (faces.size() == 2) continue;
        ASSERT_EQ(faces.size(), 1u);
        ++seams;
        EXPECT_TRUE(run.model.faces().get(faces.front().key)->surface.is<dim3::nurbs::NurbsSurface>());
        std::vector<Point3> ends;
        for (const auto& vertex : model::edge_vertices(run.model, attr.dart)) {
            ends.push_back(run.model.vertices().get(vertex.key)->point);
        }
        ASSERT_EQ(ends.size(), 2u);
        std::ranges::sort(ends, {}, &Point3::z);
        EXPECT_NEAR(distance(ends[0], Point3{1.0, 0.0, 0.0}), 0.0, 1e-12);
        EXPECT_NEAR(distance(ends[1], Point3{2.0, 0.0, 1.0}), 0.0, 1e-12);
    }
    EXPECT_EQ(seams, 1u);
}

TEST(LoftSolid, ACapThatCannotBeSplitIsRefusedWithThePoint) {
    // The square cap must be cut at the triangle's corners, but without its
    // pcurves no split of its edges can keep the face consistent.
    auto run = one_model({}, {polygon_face(square_points(2, 0)), polygon_face({{-1, -1, 1}, {1, -1, 1}, {0, 1, 1}})});
    run.model.edit_faces().get(run.faces[0])->pcurves.clear();
    const std::string before = text_of(run.model);
    const auto solid = add_loft(run.model, sections_of(run), std::nullopt);
    ASSERT_FALSE(solid.has_value());
    const auto* failed = solid.error().get_if<LoftError::CapCutFailed>();
    ASSERT_NE(failed, nullptr) << solid.error().display();
    EXPECT_EQ(failed->section, 0u);
    // A point of the square's boundary that is none of its corners.
    EXPECT_EQ(failed->point.z, 0.0);
    EXPECT_NEAR(std::max(std::fabs(failed->point.x), std::fabs(failed->point.y)), 1.0, 1e-12);
    EXPECT_LT(std::min(std::fabs(failed->point.x), std::fabs(failed->point.y)), 1.0 - 1e-6);
    EXPECT_EQ(text_of(run.model), before);
}

TEST(LoftSolid, ACornerNextToACapCornerIsMatchedWithIt) {
    // The rectangle's corners lie about 1.1e-9 mm along the square's edges
    // from the square's corners, and the square's first corner 1e-8 off
    // the rectangle's: too close for a cap to be cut there, so each corner
    // is matched with the other's. The wall is ruled between the matched
    // corners, and the solid's volume is the prismatoid's, h / 6 times
    // A0 + 4 Am + A1.
    struct Row {
        const char* name;
        std::vector<Point3> bottom;
        std::vector<Point3> top;
        double volume;
    };
    const double wide = 1.0 + 2.2e-9;
    const double e = 1e-8;
    const std::vector<Row> rows = {
        {"a wider top",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{0, 0, 1}, {wide, 0, 1}, {wide, 1, 1}, {0, 1, 1}},
         (1.0 + 4.0 * (1.0 + wide) / 2.0 + wide) / 6.0},
        // The middle section's first corner lies e / 2 above the axis, so
        // its area falls short of 1 by e / 4 as the bottom's does by e / 2.
        {"the bottom's first corner raised",
         {{0, e, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
         (1.0 - e / 2.0 + 4.0 * (1.0 - e / 4.0) + 1.0) / 6.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = one_model({}, {polygon_face(row.bottom), polygon_face(row.top)});
        const auto solid = add_loft(run.model, sections_of(run), std::nullopt);
        ASSERT_TRUE(solid.has_value()) << solid.error().display();
        EXPECT_TRUE(measure::validate_solid_orientation(run.model, *solid).has_value());
        topology::fixtures::expect_valid_with_cells(run.model.topology(), {8, 12, 6, 1});
        const auto volume = measure::solid_volume_properties(
            run.model, model::views::Solid(run.model, *solid, run.model.solids().get(*solid)->outer_shell));
        ASSERT_TRUE(volume.has_value());
        EXPECT_NEAR(volume->amount, row.volume, 1e-14);
    }
}

TEST(LoftSolid, TheMiddleSectionsStayOutsideTheSolid) {
    auto run = one_model({}, {polygon_face(square_points(2, 0)), polygon_face(square_points(1, 1)),
                              polygon_face(square_points(2, 2))});
    const auto solid = add_loft(run.model, sections_of(run), std::nullopt);
    ASSERT_TRUE(solid.has_value()) << solid.error().display();
    EXPECT_TRUE(measure::validate_solid_orientation(run.model, *solid).has_value());
    // The middle face keeps its 3-cell; the solid's is the other one.
    topology::fixtures::expect_valid_with_cells(run.model.topology(), {12, 16, 7, 2});
    EXPECT_EQ(run.model.solids().size(), 1u);
    EXPECT_EQ(run.model.sheets().size(), 1u);
}

TEST(LoftSolid, NeighbouringWallFacesMeetAlongTheirWholeCommonEdge) {
    // Each face of the wall is skinned across one column of pieces, and the
    // columns' pieces differ: arcs against the square's sides, one arc in
    // two parts where it crosses the circles' seam, sides that lean out more
    // on one side of the shifted squares than on the other. The faces still
    // meet along every edge between them, from the bottom section to the
    // top, within the length tolerance (1e-9 mm). The shifted squares slice
    // into squares of side 2 + z about (0, z (2 - z) / 2), so their volume
    // is the integral of (2 + z)^2 over [0, 2].
    struct Row {
        const char* name;
        std::vector<Shape<FaceTag>> sections;
        std::size_t wall_edges;
        std::array<std::size_t, 4> cells;
        std::optional<double> volume;
    };
    const auto shifted_square = [](double side, double y, double z) {
        auto points = square_points(side, z);
        for (auto& p : points) p.y += y;
        return polygon_face(points);
    };
    std::vector<Row> rows;
    // The circles' seam at the angle 0 is a fifth corner of theirs, so the
    // wall has five faces and each circle five edges; the middle face keeps
    // its own cells outside the solid.
    rows.push_back({"circle, square, circle",
                    {disc(5.0, 0.0), polygon_face(square_points(8.0, 10.0)), disc(3.0, 20.0)},
                    5,
                    {14, 19, 8, 2},
                    std::nullopt});
    rows.push_back({"squares shifted sideways",
                    {shifted_square(2.0, 0.0, 0.0), shifted_square(3.0, 0.5, 1.0), shifted_square(4.0, 0.0, 2.0)},
                    4,
                    {12, 16, 7, 2},
                    56.0 / 3.0});
    // The middle circle keeps its one edge and vertex.
    rows.push_back({"square, circle, square",
                    {polygon_face(square_points(8.0, 0.0)), disc(5.0, 10.0), polygon_face(square_points(6.0, 20.0))},
                    4,
                    {9, 13, 7, 2},
                    std::nullopt});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = one_model({}, row.sections);
        const auto solid = add_loft(run.model, sections_of(run), std::nullopt);
        ASSERT_TRUE(solid.has_value()) << solid.error().display();
        EXPECT_TRUE(measure::validate_solid_orientation(run.model, *solid).has_value());
        const auto [widest, shared] = builders::fixtures::widest_gap_along_wall_edges(run.model);
        EXPECT_EQ(shared, row.wall_edges);
        EXPECT_LE(widest, 1e-9);
        topology::fixtures::expect_valid_with_cells(run.model.topology(), row.cells);
        if (!row.volume) continue;
        const auto volume = measure::solid_volume_properties(
            run.model, model::views::Solid(run.model, *solid, run.model.solids().get(*solid)->outer_shell));
        ASSERT_TRUE(volume.has_value());
        EXPECT_NEAR(volume->amount, *row.volume, 1e-12);
    }
}

TEST(LoftSolid, TooFewFacesAreRefusedBeforeAnythingIsRead) {
    Model model;
    EXPECT_EQ(add_loft(model, {}, std::nullopt).error(), LoftError(LoftError::TooFewSections{0}));
    EXPECT_EQ(add_loft(model, {CappedSection{{5, 5}}}, std::nullopt).error(), LoftError(LoftError::TooFewSections{1}));
    EXPECT_EQ(add_loft(model, {CappedSection{{5, 5}}, CappedSection{{6, 5}}}, std::nullopt).error(),
              LoftError(LoftError::UnregisteredSection{0}));
}

}  // namespace
}  // namespace vorel::builders::loft
