/*
 * Tests building a planar face from an outer polygon and any number of holes given in a frame. The
 * corners are projected onto the frame's plane, each hole is wound against the outer loop, and an
 * extra edge joins it to that loop so that the face stays one connected cell. Successful cases
 * read the result back through face and loop views and through the measured surface area; refused
 * ones look at the error and, for short polygons, at the empty map.
 */
#include "builders/faces/polygon_with_holes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/polygon.h"
#include "measure/integrate/face_integrals.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/vertex.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using geometry::Point3;
using geometry::dim3::Frame;
using model::edit::EditOrigin;

// The outer rectangle has area 4 * 3 = 12 and the hole inside it area 1, so the finished face must
// measure 11.
const std::vector<Point3> outer_ccw{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
const std::vector<Point3> hole_ccw{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};

// Takes its argument by value, so the shared corner lists stay as they are.
std::vector<Point3> reversed(std::vector<Point3> points) {
    std::ranges::reverse(points);
    return points;
}

// The signed area of the loop's corners in the frame, in walk order.
double walked_area(const model::views::Loop& loop, const Frame& frame) {
    std::vector<Point3> corners;
    for (const auto& vertex : loop.vertices()) corners.push_back(vertex.model().vertices().get(vertex.key())->point);
    return signed_loop_area(frame, corners);
}

TEST(AddPolygonWithHolesEdit, WindsEveryHoleAgainstTheOuterLoop) {
    struct Row {
        const char* name;
        std::vector<Point3> outer;
        std::vector<Point3> hole;
    };
    const Row rows[] = {
        {"both counter-clockwise", outer_ccw, hole_ccw},
        {"hole clockwise", outer_ccw, reversed(hole_ccw)},
        {"both clockwise", reversed(outer_ccw), reversed(hole_ccw)},
        {"outer clockwise", reversed(outer_ccw), hole_ccw},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const std::vector<std::vector<Point3>> holes{row.hole};
        const auto face = add_polygon_with_holes_edit(session.edit(), Frame::xyz(), row.outer, holes);
        ASSERT_TRUE(face.has_value()) << face.error().display();
        // Eight corners, eight sides and the one edge that joins the hole to the outer loop, which
        // makes 9 edges.
        session.commit_and_expect_cells({8, 9, 1, 1});
        const auto loops = model::views::Face(session.model(), *face, false).loops();
        ASSERT_EQ(loops.size(), 2u);
        EXPECT_TRUE(loops[0].kind().is_outer());
        const double outer = walked_area(loops[0], Frame::xyz());
        const double inner = walked_area(loops[1], Frame::xyz());
        EXPECT_NEAR(std::abs(outer), 12.0, 1e-12);
        EXPECT_NEAR(std::abs(inner), 1.0, 1e-12);
        // Only the relation of the two windings is fixed: the outer loop may run either way,
        // depending on the row, but the product of opposite signs is always negative.
        EXPECT_LT(outer * inner, 0.0);
        const model::views::Face faces[] = {model::views::Face(session.model(), *face, false)};
        const auto properties = measure::integrate::sheet_faces_surface_properties(faces);
        ASSERT_TRUE(properties.has_value());
        // The integral runs over the face itself, not over its corner list, so it shows that the
        // hole is really left out: 12 - 1 = 11.
        EXPECT_NEAR(properties->amount, 11.0, 1e-9);
    }
}

TEST(AddPolygonWithHolesEdit, ProjectsEveryPointOntoThePlane) {
    const auto frame = Frame::from_xy({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    std::vector<Point3> outer;
    // The outer corners lie 0.5 above the plane z = 1 and the hole's corners 0.5 below it, so
    // neither polygon passes unless it is projected.
    for (const auto& p : outer_ccw) outer.push_back({p.x, p.y, 1.5});
    std::vector<Point3> hole;
    for (const auto& p : hole_ccw) hole.push_back({p.x, p.y, 0.5});
    EditSession session;
    const std::vector<std::vector<Point3>> holes{hole};
    const auto face = add_polygon_with_holes_edit(session.edit(), frame, outer, holes);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    const auto& model = session.model();
    for (const auto& [key, vertex] : model.vertices()) EXPECT_EQ(vertex.point.z, 1.0);
    for (const auto& [key, edge] : model.edges()) {
        // Sampling both ends and the middle of every edge covers the joining edge as well, which
        // no input polygon describes.
        for (const double t : {0.0, 0.5, 1.0}) EXPECT_NEAR(edge.curve.point_at(t).z, 1.0, 1e-15);
    }
    session.commit_and_expect_cells({8, 9, 1, 1});
}

TEST(AddPolygonWithHolesEdit, CutsEachHoleToTheOuterLoopAndNamesTheProfiles) {
    EditSession session;
    const std::vector<std::vector<Point3>> holes{hole_ccw, {{3, 1, 0}, {3.5, 1, 0}, {3.5, 2, 0}}};
    const auto face = add_polygon_with_holes_edit(session.edit(), Frame::xyz(), outer_ccw, holes);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    const auto& model = session.model();
    // The face's origin must name the profiles it was made from, one for the outer polygon and one
    // for each of the two holes.
    std::vector<topology::edit::EditKey> profiles;
    for (const auto& [key, attr] : model.profiles()) profiles.emplace_back(key);
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(session.origin_of(*face), EditOrigin::from_many(profiles));
    // One pcurve for each polygon side, 4 + 4 + 3 = 11. The two joining edges carry none, though
    // they do count among the 13 edges below.
    EXPECT_EQ(model.faces().get(*face)->pcurves.size(), 11u);
    session.commit_and_expect_cells({11, 13, 1, 1});
    EXPECT_EQ(model::views::Face(session.model(), *face, false).loops().size(), 3u);
}

TEST(AddPolygonWithHolesEdit, CountsPointsBeforeAnyDart) {
    using E = FaceCreationError;
    const std::vector<Point3> two{{0, 0, 0}, {1, 0, 0}};
    struct Row {
        const char* name;
        std::vector<Point3> outer;
        std::vector<std::vector<Point3>> holes;
        FaceCreationError error;
    };
    // The error carries the point count of the first polygon that is too short, the outer one
    // being looked at before the holes. In the second row the outer has 2 points and the hole 1,
    // and 2 is reported; in the last row the good hole passes and the empty one gives 0.
    const Row rows[] = {
        {"outer of two", two, {}, E::InvalidPolygon{2}},
        {"outer first", two, {{{0, 0, 0}}}, E::InvalidPolygon{2}},
        {"hole of two", outer_ccw, {two}, E::InvalidPolygon{2}},
        {"second hole", outer_ccw, {hole_ccw, {}}, E::InvalidPolygon{0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto face = add_polygon_with_holes_edit(session.edit(), Frame::xyz(), row.outer, row.holes);
        ASSERT_FALSE(face.has_value());
        EXPECT_EQ(face.error(), row.error);
        // All polygons are counted before anything is built, so a short second hole leaves no
        // darts of the valid outer loop behind.
        EXPECT_EQ(session.map().dart_count(), 0u);
    }
}

TEST(AddPolygonWithHolesEdit, RefusesARepeatedHoleCorner) {
    EditSession session;
    // Four points pass the count check; it is the side between the two equal corners, without
    // length, that makes the hole's profile fail.
    const std::vector<std::vector<Point3>> holes{{{1, 1, 0}, {2, 1, 0}, {2, 1, 0}, {1, 2, 0}}};
    const auto face = add_polygon_with_holes_edit(session.edit(), Frame::xyz(), outer_ccw, holes);
    ASSERT_FALSE(face.has_value());
    EXPECT_EQ(face.error().display(), "failed to create face profile");
}

}  // namespace
}  // namespace vorel::builders::faces
