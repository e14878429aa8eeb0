/*
 * Extrudes profiles along a vector and checks the resulting sheet: its face surfaces, how the
 * faces are glued, its root and its cell counts. Each test builds a profile in an edit session,
 * commits it, and hands a view of the cloned model to extrude_profile, which returns a separate
 * model with the new sheet's key. The source profile is still present in that model, so the
 * expected cell counts cover both the profile and the sheet.
 */
#include "builders/solids/profile_extrusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "builders/profiles/polyline.h"
#include "builders/profiles/profile_from_edges.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/ruled_surface.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/profile.h"
#include "model/views/sheet.h"

namespace vorel::builders::solids {
namespace {

using builders::fixtures::EditSession;
using builders::fixtures::free_edge;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using topology::Dart;
using topology::Dim;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

// A committed model holding the profile that `build` makes.
template <class Build>
std::pair<model::Model, topology::ProfileKey> profile_model(Build&& build) {
    // The session ends with this function, so the caller gets a clone. The commit has to come
    // first, so that the clone is taken with no transaction open.
    EditSession session;
    const topology::ProfileKey profile = build(session.edit());
    EXPECT_TRUE(session.model().commit_active_transaction().has_value());
    return {session.model().clone(), profile};
}

// The key must belong to `model`, since the lookup is dereferenced unchecked. The view starts at
// the registered dart, which also fixes the sense in which the profile is read.
model::views::Profile view_of(const model::Model& model, topology::ProfileKey profile) {
    return {model, model.profiles().get(profile)->dart};
}

// The side edges of the sheet: registered lines along the vector, and how
// many of them bound one face only.
std::pair<std::size_t, std::size_t> side_edges(const model::Model& model, topology::SheetKey sheet,
                                               const Vector3& vector) {
    std::size_t sides = 0;
    std::size_t free = 0;
    const model::views::Sheet view(model, sheet, model.sheets().get(sheet)->root);
    for (const auto& edge : view.edges()) {
        const auto* line = model.edges().get(edge.core().key())->curve.get_if<dim3::Line>();
        // The cross product vanishes for parallel and opposite directions alike, so a side counts
        // whichever way its line runs. Circles give a null line and are skipped, as are profile
        // lines that cross the vector.
        if (line == nullptr || cross(line->axis.direction, vector).length() > 1e-12) continue;
        ++sides;
        // A dart that is free in dimension two has no neighbour face across its edge, which marks
        // the open end of a chain.
        if (model.topology().is_free(Dim::Two, edge.core().dart())) ++free;
    }
    return {sides, free};
}

TEST(ExtrudeProfile, GluesNeighbourFacesAlongTheirSideEdges) {
    struct Case {
        const char* name;
        std::vector<Point3> points;
        Vector3 vector;
        std::size_t faces;
        std::size_t sides;
        std::size_t free_sides;
        std::array<std::size_t, 4> cells;
    };
    // Cells are listed as vertices, edges, faces and volumes, with the source wire counting as one
    // face and one volume. For the rectangle the sheet has 8, 12, 4 and 1 and the wire 4, 4, 1 and
    // 1, giving 12, 16, 5 and 2. The open chain's sheet has 3 + 3 + 4 = 10 edges, and the wire
    // adds 3 to make 13.
    const Case cases[] = {
        {"closed rectangle",
         {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}},
         {0, 0, 1},
         4,
         4,
         0,
         {12, 16, 5, 2}},
        {"open chain of three lines",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 1}},
         {0.2, -0.1, 3},
         3,
         4,
         2,
         {12, 13, 4, 2}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto [start, profile] = profile_model(
            [&](model::edit::ModelEdit& edit) { return *profiles::add_polyline_edit(edit, row.points); });
        const auto revision = start.revision();
        const auto extruded = extrude_profile(view_of(start, profile), row.vector);
        ASSERT_TRUE(extruded.has_value()) << extruded.error().display();
        // An unchanged revision shows that the extrusion left the input model alone and worked on
        // its own copy.
        EXPECT_EQ(start.revision(), revision);
        const auto& model = extruded->model;
        const model::views::Sheet sheet(model, extruded->sheet, model.sheets().get(extruded->sheet)->root);
        const auto faces = sheet.faces();
        EXPECT_EQ(faces.size(), row.faces);
        for (const auto& face : faces) EXPECT_TRUE(model.faces().get(face.key())->surface.is<dim3::Plane>());
        EXPECT_EQ(side_edges(model, extruded->sheet, row.vector), std::pair(row.sides, row.free_sides));
        model::fixtures::expect_valid_with_cells(model.topology(), row.cells);
    }
}

TEST(ExtrudeProfile, FullCircleSweepsOneRuledFaceGluedToItself) {
    const auto [start, profile] = profile_model([](model::edit::ModelEdit& edit) {
        const auto edge = edges::add_circle_edit(edit, Frame::xyz(), 1.0);
        return edit.add_profile_with_origin(edit.model().edges().get(*edge)->dart, model::edit::EditOrigin::fresh());
    });
    const auto extruded = extrude_profile(view_of(start, profile), {0, 0, 2});
    ASSERT_TRUE(extruded.has_value()) << extruded.error().display();
    const auto& model = extruded->model;
    const model::views::Sheet sheet(model, extruded->sheet, model.sheets().get(extruded->sheet)->root);
    const auto faces = sheet.faces();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(model.faces().get(faces[0].key())->surface.is<dim3::RuledSurface>());
    const auto sides = side_edges(model, extruded->sheet, Vector3{0, 0, 2});
    // The single side edge is the seam where the face meets itself, so it is not free even though
    // the sheet has one face.
    EXPECT_EQ(sides, (std::pair<std::size_t, std::size_t>(1, 0)));
    // The sheet has 2 vertices, 3 edges (two circles and the seam), 1 face and 1 volume; the
    // source circle adds one cell in each dimension.
    model::fixtures::expect_valid_with_cells(model.topology(), {3, 4, 2, 2});
}

TEST(ExtrudeProfile, QuarterArcKeepsItsArcWhicheverWayItIsRead) {
    const dim3::Circle circle{{Frame::xyz()}, 1.0};
    struct Case {
        const char* name;
        bool against;
    };
    for (const auto& row : {Case{"with its curve", false}, Case{"against its curve", true}}) {
        SCOPED_TRACE(row.name);
        topology::EdgeKey arc;
        const auto [start, profile] = profile_model([&](model::edit::ModelEdit& edit) {
            arc = free_edge(edit, {1, 0, 0}, {0, 1, 0}, circle);
            // A line after the arc's end, or before it: the chain then
            // starts at the line and reads the arc from its end.
            const auto line = row.against ? free_edge(edit, {0, 2, 0}, {0, 1, 0})
                                          : free_edge(edit, {0, 1, 0}, {0, 2, 0});
            const std::vector order = row.against ? std::vector{line, arc} : std::vector{arc, line};
            return *profiles::add_profile_from_edges_edit(edit, order);
        });
        const auto extruded = extrude_profile(view_of(start, profile), {0, 0, 1});
        ASSERT_TRUE(extruded.has_value()) << extruded.error().display();
        const auto& model = extruded->model;
        const model::views::Sheet sheet(model, extruded->sheet, model.sheets().get(extruded->sheet)->root);
        std::size_t curved = 0;
        for (const auto& face : sheet.faces()) {
            const auto& attr = *model.faces().get(face.key());
            if (!attr.surface.is<dim3::RuledSurface>()) continue;
            ++curved;
            for (const auto& edge : model::views::Face(model, face.key(), false).edges()) {
                const auto* curve = model.edges().get(edge.core().key())->curve.get_if<dim3::Circle>();
                if (curve == nullptr) continue;
                // Both the bottom and the top arc must keep the quarter turn; taking the rest of
                // the circle instead would give 3 pi / 2.
                EXPECT_NEAR(edge.core().trimmed_curve().length(), pi / 2, 1e-12);
            }
            for (const auto& [dart, pcurve] : attr.pcurves) {
                const auto a = pcurve.curve.point_at(0.0);
                const auto b = pcurve.curve.point_at(1.0);
                // Only the pcurves of the two arcs keep a constant second parameter; those of the
                // sides run between bottom and top and are skipped.
                if (std::fabs(a.y - b.y) > 1e-12) continue;
                const auto mid = pcurve.curve.point_at(0.5);
                const Point3 on = attr.surface.point_at(mid.x, mid.y);
                // The middle of the quarter arc lies at 45 degrees in either reading direction, so
                // one expected point serves both rows. The second parameter serves as the height
                // because the vector is (0, 0, 1), with the bottom at 0 and the top at 1.
                const Point3 expected{std::sqrt(0.5), std::sqrt(0.5), a.y};
                EXPECT_NEAR(std::sqrt(distance_squared(on, expected)), 0.0, 1e-12) << a.y;
            }
        }
        // Only the arc may sweep a ruled surface, not the line. This count also keeps the checks
        // in the loop from passing because no curved face was found.
        EXPECT_EQ(curved, 1u);
        // The sheet has 6 vertices, 2 + 2 + 3 = 7 edges and 2 faces; the source wire adds 3
        // vertices, 2 edges and one cell in each higher dimension.
        model::fixtures::expect_valid_with_cells(model.topology(), {9, 9, 3, 2});
    }
}

TEST(ExtrudeProfile, RefusesBadVectorsAndLinesAlongThem) {
    const auto [start, profile] = profile_model([](model::edit::ModelEdit& edit) {
        return *profiles::add_polyline_edit(edit, std::vector<Point3>{{0, 0, 0}, {0, 0, 2}, {1, 0, 2}});
    });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 vector;
        ExtrudeError error;
    };
    // The profile's own dart lies on the first line, from (0, 0, 0) to (0, 0, 2), so it is the one
    // a degenerate sweep must name. The vector (0, 0, -1) runs against that line, which is refused
    // just like running with it.
    const Dart seed = start.profiles().get(profile)->dart;
    const Case cases[] = {
        {"zero", {0, 0, 0}, ExtrudeError::ZeroDirection{}},
        {"NaN", {nan, 0, 1}, ExtrudeError::NonFiniteDirection{}},
        {"along the first line", {0, 0, -1}, ExtrudeError::DegenerateSweep{seed}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto refused = extrude_profile(view_of(start, profile), row.vector);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), row.error);
    }
    // After all the refusals the source still holds just its wire: 3 vertices, 2 edges and one
    // cell in each higher dimension.
    model::fixtures::expect_valid_with_cells(start.topology(), {3, 2, 1, 1});
}

TEST(ExtrudeProfile, RootsTheSheetAboveTheSeedsEnd) {
    // The copied profile keeps the seed's sense: a profile registered on the
    // far dart of its one edge reads the edge backwards.
    for (const bool far : {false, true}) {
        SCOPED_TRACE(far);
        const auto [start, profile] = profile_model([&](model::edit::ModelEdit& edit) {
            const auto edge = free_edge(edit, {0, 0, 0}, {1, 0, 0});
            const Dart dart = edit.model().edges().get(edge)->dart;
            // Alpha zero leads to the dart at the other end of the same edge, so the far case
            // starts the profile at (1, 0, 0) without changing the edge.
            return edit.add_profile_with_origin(far ? edit.model().topology().alpha(Dim::Zero, dart) : dart,
                                                model::edit::EditOrigin::fresh());
        });
        const auto extruded = extrude_profile(view_of(start, profile), {0, 1, 0});
        ASSERT_TRUE(extruded.has_value());
        const auto& model = extruded->model;
        const Dart root = model.sheets().get(extruded->sheet)->root;
        // Above the seed's own start corner: (0, 1, 0), or (1, 1, 0) read
        // from the far end.
        const Point3 expected = far ? Point3{1, 1, 0} : Point3{0, 1, 0};
        EXPECT_EQ(*model.point_at_dart(root), expected);
        // The result holds the source profile and the copy made for the sheet.
        EXPECT_EQ(model.profiles().size(), 2u);
        // One quad with 4 vertices, 4 edges and 1 face, plus the source edge with its 2 vertices,
        // makes 6, 5, 2 and 2.
        model::fixtures::expect_valid_with_cells(model.topology(), {6, 5, 2, 2});
    }
}

}  // namespace
}  // namespace vorel::builders::solids
