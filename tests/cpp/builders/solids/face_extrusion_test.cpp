/*
 * Checks the sweep of a planar face along a vector into a solid made of the face itself, a moved
 * copy and one wall per boundary edge. add_extruded_face_edit works inside an edit that the caller
 * holds open, while add_extruded_face opens and commits a transaction of its own. The cases go
 * from straight edges over holes and full circles to arcs and free-form curves, and end with the
 * inputs that are refused. Successful results are judged by their cell counts, by how neighbouring
 * walls share side edges, and by the signed volume, which also reveals a shell turned inside out.
 */
#include "builders/solids/face_extrusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/circle.h"
#include "builders/faces/face.h"
#include "builders/faces/face_fixtures.h"
#include "builders/profiles/planar_pcurves.h"
#include "builders/profiles/profile_from_edges.h"
#include "builders/scaffold.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"
#include "measure/integrate/face_integrals.h"
#include "measure/shell_orientation.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/profile.h"

namespace vorel::builders::solids {
namespace {

using builders::fixtures::EditSession;
using faces::fixtures::polygon_face;
using faces::fixtures::unit_square;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using topology::Dart;
using topology::Dim;
using topology::FaceKey;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

// The solid passes the manifold and orientation checks and encloses
// `volume` (mm^3).
void expect_oriented_solid(const model::Model& model, topology::SolidKey solid, double volume) {
    const auto oriented = measure::validate_solid_orientation(model, solid);
    EXPECT_TRUE(oriented.has_value());
    const auto* attr = model.solids().get(solid);
    ASSERT_NE(attr, nullptr);
    const auto measured = measure::integrate::signed_shell_volume(model, attr->outer_shell);
    ASSERT_TRUE(measured.has_value());
    // The volume is signed, so a shell facing inwards fails although its size is right. The
    // tolerance grows with volumes above 1 and stays at 1e-9 below: a volume of 24 may be off by
    // 2.4e-8.
    EXPECT_NEAR(*measured, volume, 1e-9 * std::max(1.0, volume));
}

Vector3 normal_of(const model::Model& model, FaceKey face) {
    // Sampling at (0, 0) is enough for the flat caps, whose normal is the same everywhere. On a
    // curved wall the result would hold for that one point only.
    return model::views::Face(model, face, false).normal_at(0.0, 0.0);
}

// The edge and both corners of a free closed curve without vertex, the
// edge owning its one corner, as the circle edge builder makes it.
topology::EdgeKey vertexless_edge(model::edit::ModelEdit& edit, dim3::Curve curve) {
    const Dart d0 = edit.add_dart();
    const Dart d1 = edit.add_dart();
    // alpha_0 and alpha_1 join the same two darts, so the edge ends where it starts and its loop
    // has a single corner.
    EXPECT_TRUE(edit.link(Dim::Zero, d0, d1).has_value());
    EXPECT_TRUE(edit.link(Dim::One, d0, d1).has_value());
    const auto key = edit.add_edge_with_origin({d0, std::move(curve), {}}, model::edit::EditOrigin::fresh());
    // The corner has no vertex record, so the edge has to claim it. This comes last because the
    // key exists only once the edge has been added.
    edit.own_cell(Dim::Zero, d0, topology::embedding::EntityOwner::edge(key));
    return key;
}

// The planar face on the closed profile of one vertexless edge.
FaceKey face_on_edge(EditSession& session, topology::EdgeKey edge) {
    const Dart dart = session.model().edges().get(edge)->dart;
    const auto profile = session.edit().add_profile_with_origin(dart, model::edit::EditOrigin::fresh());
    const auto face = faces::add_face_edit(session.edit(), profile);
    EXPECT_TRUE(face.has_value());
    return *face;
}

TEST(FaceExtrusion, SquareTurnsEachCapOutOfTheSolid) {
    struct Case {
        const char* name;
        double height;
    };
    // The input face becomes the bottom cap either way, so its normal has to end up against the
    // vector: -z for height 5 and +z for height -5. The volume is +5 in both rows.
    for (const auto& row : {Case{"along the normal", 5.0}, Case{"against the normal", -5.0}}) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const FaceKey square = polygon_face(session, unit_square());
        const auto extrusion = add_extruded_face_edit(session.edit(), square, {0, 0, row.height});
        ASSERT_TRUE(extrusion.has_value()) << extrusion.error().display();
        const auto& model = session.model();
        EXPECT_EQ(extrusion->bottom, square);
        // A revision belongs to a commit, and the edit is still open here.
        EXPECT_FALSE(extrusion->revision.has_value());
        EXPECT_NEAR(normal_of(model, extrusion->bottom).z, row.height > 0 ? -1.0 : 1.0, 1e-12);
        EXPECT_NEAR(normal_of(model, extrusion->top).z, row.height > 0 ? 1.0 : -1.0, 1e-12);
        ASSERT_EQ(extrusion->laterals.size(), 4u);
        const auto& laterals = extrusion->laterals;
        for (std::size_t l = 0; l < 4; ++l) {
            // Neighbouring walls share their side edge, and the ring closes: for l = 0 the index
            // (0 + 3) % 4 = 3 picks the last wall.
            EXPECT_EQ(laterals[l].start_side, laterals[(l + 3) % 4].end_side);
            EXPECT_TRUE(model.faces().get(laterals[l].face)->surface.is<dim3::Plane>());
        }
        EXPECT_EQ(model.faces().size(), 6u);
        EXPECT_EQ(model.edges().size(), 12u);
        EXPECT_EQ(model.vertices().size(), 8u);
        session.commit_and_expect_cells({8, 12, 6, 1});
        expect_oriented_solid(model, extrusion->solid, 5.0);
    }
}

// A face on the square with a square hole, the hole's loop running
// clockwise about +z.
FaceKey square_with_hole(EditSession& session) {
    auto& edit = session.edit();
    const auto outer = faces::add_polygon_edit(edit, std::vector<Point3>{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    // Listed clockwise, against the counterclockwise outer square, so that the face lies on the
    // same side of both loops.
    const auto inner = faces::add_polygon_edit(edit, std::vector<Point3>{{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}});
    EXPECT_TRUE(outer.has_value() && inner.has_value());
    const auto& model = session.model();
    const Dart outer_dart = model.profiles().get(*outer)->dart;
    const Dart inner_dart = model.profiles().get(*inner)->dart;
    // Both loops are projected into the frame that the plane below is built on; with another frame
    // the pcurves wouldn't fit the surface. The maps are keyed by dart and the loops share none,
    // so merging loses no entry.
    auto pcurves = *profiles::profile_pcurves(model::views::Profile(model, outer_dart), Frame::xyz());
    pcurves.merge(*profiles::profile_pcurves(model::views::Profile(model, inner_dart), Frame::xyz()));
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(dim3::Plane{Frame::xyz()}, outer_dart,
                                                                                 {inner_dart}, std::move(pcurves)),
                                                model::edit::EditOrigin::fresh());
    // Without the cut the two loops would be two separate 2-cells under one face record. It needs
    // the face key for its ownership record, so it can only follow the face.
    EXPECT_TRUE(scaffold::cut_between_loops(edit, face, outer_dart, inner_dart).has_value());
    return face;
}

TEST(FaceExtrusion, FaceWithAHoleSweepsOneRingPerLoopOuterFirst) {
    EditSession session;
    const FaceKey face = square_with_hole(session);
    const auto& model = session.model();
    std::vector<topology::EdgeKey> outer_edges;
    // The outer edges are noted before the extrusion, so that each wall can later be assigned to a
    // loop through its source edge.
    for (const auto& edge : model::views::Face(model, face, false).outer_loop()->edges()) {
        outer_edges.push_back(edge.core().key());
    }
    const auto extrusion = add_extruded_face_edit(session.edit(), face, {0, 0, 2});
    ASSERT_TRUE(extrusion.has_value()) << extrusion.error().display();
    ASSERT_EQ(extrusion->laterals.size(), 8u);
    for (std::size_t l = 0; l < 8; ++l) {
        const bool outer = std::ranges::find(outer_edges, extrusion->laterals[l].source) != outer_edges.end();
        EXPECT_EQ(outer, l < 4) << l;
        // Integer division gives the first wall of the ring: 0 for l = 0 to 3 and 4 for l = 4 to
        // 7. The predecessor is then taken within that ring; for l = 4 it is 4 + 7 % 4 = 7, not
        // wall 3 of the outer ring.
        const std::size_t ring = l / 4 * 4;
        EXPECT_EQ(extrusion->laterals[l].start_side, extrusion->laterals[ring + (l + 3) % 4].end_side);
    }
    // Eight edges at the bottom, eight at the top and eight upright. The cuts don't count here, as
    // they have no edge record.
    EXPECT_EQ(model.edges().size(), 24u);
    EXPECT_EQ(model.vertices().size(), 16u);
    // Each cap keeps the cut that joins its hole to its outer loop.
    session.commit_and_expect_cells({16, 26, 10, 1});
    expect_oriented_solid(model, extrusion->solid, (16.0 - 4.0) * 2.0);
}

// The corners of the wrapping face, read from its two pcurves.
std::vector<Point2> pcurve_ends(const topology::FaceAttr& face) {
    std::vector<Point2> ends;
    // The ends come in dart order, which says nothing about their place around the wall, so they
    // are searched for corners and not compared by position.
    for (const auto& [dart, pcurve] : face.pcurves) {
        ends.push_back(pcurve.curve.point_at(pcurve.interval.start.value));
        ends.push_back(pcurve.curve.point_at(pcurve.interval.end.value));
    }
    return ends;
}

bool holds_corner(const std::vector<Point2>& ends, Point2 corner) {
    return std::ranges::any_of(ends, [&](Point2 p) { return std::hypot(p.x - corner.x, p.y - corner.y) <= 1e-9; });
}

TEST(FaceExtrusion, DiscWrapsOneLateralAroundItsCircle) {
    struct Case {
        const char* name;
        Vector3 vector;
        bool cylinder;
        // Expected second surface parameter at the top circle. On the cylinder it's the signed
        // length along the axis, 3 or -3; on the ruled wall of the tilted row it runs from 0 to 1
        // whatever the vector's length.
        double height;
    };
    const Case cases[] = {
        {"along the axis", {0, 0, 3}, true, 3.0},
        {"against the axis", {0, 0, -3}, true, -3.0},
        {"tilted", {1, 0.5, 3}, false, 1.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto disc = faces::add_circle_edit(session.edit(), Frame::xyz(), 2.0);
        ASSERT_TRUE(disc.has_value());
        // Must be read before the extrusion, while the circle is still the only edge in the model.
        const auto bottom_edge = (*session.model().edges().begin()).first;
        const auto extrusion = add_extruded_face_edit(session.edit(), *disc, row.vector);
        ASSERT_TRUE(extrusion.has_value()) << extrusion.error().display();
        const auto& model = session.model();
        ASSERT_EQ(extrusion->laterals.size(), 1u);
        const auto& lateral = extrusion->laterals[0];
        EXPECT_EQ(lateral.source, bottom_edge);
        // A wall that wraps has no upright side edges, so the two fields hold its rims instead:
        // the source circle as start and the new top circle as end.
        EXPECT_EQ(lateral.start_side, bottom_edge);
        EXPECT_NE(lateral.end_side, bottom_edge);
        EXPECT_TRUE(model.edges().get(lateral.end_side)->curve.is<dim3::Circle>());
        EXPECT_EQ(model.edges().size(), 2u);
        const auto& wall = *model.faces().get(lateral.face);
        EXPECT_EQ(wall.surface.is<dim3::Cylinder>(), row.cylinder);
        EXPECT_EQ(wall.surface.is<dim3::RuledSurface>(), !row.cylinder);
        const auto ends = pcurve_ends(wall);
        // The edge's own start and a signed whole turn from it.
        const double u0 = std::ranges::min(ends, {}, &Point2::x).x;
        for (const Point2 corner :
             {Point2{u0, 0}, Point2{u0 + 2 * pi, 0}, Point2{u0 + 2 * pi, row.height}, Point2{u0, row.height}}) {
            EXPECT_TRUE(holds_corner(ends, corner)) << corner.x << " " << corner.y;
        }
        // The seam: the wall's own 1-cell, owned by the wall.
        const auto seams = std::ranges::count_if(model.embedding().cells[1], [&](const auto& record) {
            return record.second == topology::embedding::EntityOwner::face(lateral.face);
        });
        // Exactly one record: the seam is a cell of the map without being an edge of the model,
        // which is why there are three 1-cells but just two edges.
        EXPECT_EQ(seams, 1);
        session.commit_and_expect_cells({2, 3, 3, 1});
        // Base area times the height across the base, pi * 2^2 * 3. The tilted row has the same
        // volume, since only the z part of its vector counts.
        expect_oriented_solid(model, extrusion->solid, pi * 4.0 * 3.0);
    }
}

TEST(FaceExtrusion, ClosedNurbsEdgeGainsACornerAndSewsItsSideEdgesTogether) {
    EditSession session;
    // The NURBS form of the circle is a closed curve that is no longer a Circle, so the wall takes
    // another path than in the disc test, and the edge starts out without a vertex.
    const auto edge = vertexless_edge(session.edit(), *dim3::Circle{{Frame::xyz()}, 1.0}.to_nurbs());
    const FaceKey disc = face_on_edge(session, edge);
    const auto extrusion = add_extruded_face_edit(session.edit(), disc, {0, 0, 2});
    ASSERT_TRUE(extrusion.has_value()) << extrusion.error().display();
    const auto& model = session.model();
    ASSERT_EQ(extrusion->laterals.size(), 1u);
    const auto& lateral = extrusion->laterals[0];
    // One source edge makes one wall, whose two upright sides are the same edge. Here the upright
    // line is a real edge record, unlike the seam that a circle's wall owns.
    EXPECT_EQ(lateral.start_side, lateral.end_side);
    EXPECT_TRUE(model.faces().get(lateral.face)->surface.is<dim3::RuledSurface>());
    // The corner made on the source edge and its moved copy; the model had no vertex before.
    EXPECT_EQ(model.vertices().size(), 2u);
    // Bottom curve, top curve and the one upright edge.
    EXPECT_EQ(model.edges().size(), 3u);
    session.commit_and_expect_cells({2, 3, 3, 1});
    expect_oriented_solid(model, extrusion->solid, pi * 2.0);
}

TEST(FaceExtrusion, ArcRunAgainstItsCircleKeepsItsOwnSpan) {
    struct Case {
        const char* name;
        dim3::Circle circle;
        Point3 start;
        Point3 end;
    };
    // Going clockwise from (-1, 0, 0) to (1, 0, 0) passes (0, 1, 0), the same half circle that the
    // second row covers counterclockwise. Both rows therefore describe one half disc, and only the
    // stored direction of the arc differs.
    const auto clockwise = dim3::Circle{{Frame::xyz()}, 1.0}.reversed();
    const Case cases[] = {
        {"stored against the loop", clockwise, {-1, 0, 0}, {1, 0, 0}},
        {"stored with the loop", dim3::Circle{{Frame::xyz()}, 1.0}, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        auto& edit = session.edit();
        const auto segment = builders::fixtures::free_edge(edit, {-1, 0, 0}, {1, 0, 0});
        const auto arc = builders::fixtures::free_edge(edit, row.start, row.end, row.circle);
        const auto profile = profiles::add_profile_from_edges_edit(edit, std::vector{segment, arc});
        ASSERT_TRUE(profile.has_value());
        const auto face = faces::add_face_edit(edit, *profile);
        ASSERT_TRUE(face.has_value());
        const auto extrusion = add_extruded_face_edit(edit, *face, {0, 0, 1});
        ASSERT_TRUE(extrusion.has_value()) << extrusion.error().display();
        const auto& model = session.model();
        // The wall is looked up by its source edge, so the test doesn't depend on which of the two
        // edges the loop starts with.
        const auto curved = std::ranges::find_if(extrusion->laterals,
                                                 [&](const Lateral& l) { return l.source == arc; });
        ASSERT_NE(curved, extrusion->laterals.end());
        const auto& wall = *model.faces().get(curved->face);
        bool found_bottom = false;
        for (const auto& [dart, pcurve] : wall.pcurves) {
            const Point2 a = pcurve.curve.point_at(pcurve.interval.start.value);
            const Point2 b = pcurve.curve.point_at(pcurve.interval.end.value);
            // Leaves just the pcurve of the bottom arc: the top one lies off y = 0, and the
            // upright sides don't change in x.
            if (std::fabs(a.y) > 1e-12 || std::fabs(b.y) > 1e-12 || std::fabs(a.x - b.x) < 1e-9) continue;
            found_bottom = true;
            // The width alone can't tell the two halves of the circle apart, as both span pi. The
            // midpoint checked next can: it must lie at (0, 1, 0), while the wrong half would put
            // it at (0, -1, 0).
            EXPECT_NEAR(std::fabs(a.x - b.x), pi, 1e-12);
            const Point2 mid = pcurve.curve.point_at(pcurve.interval.at({0.5}).value);
            // The distance is squared, so 1e-20 allows the point to be 1e-10 away.
            EXPECT_NEAR(distance_squared(wall.surface.point_at(mid.x, mid.y), Point3{0, 1, 0}), 0.0, 1e-20);
        }
        EXPECT_TRUE(found_bottom);
        // Two caps, one flat wall and one curved wall on a base with two corners: 2 * 2 vertices
        // and 2 + 2 + 2 edges.
        session.commit_and_expect_cells({4, 6, 4, 1});
        expect_oriented_solid(model, extrusion->solid, pi / 2.0);
    }
}

TEST(FaceExtrusion, RefusesBadFacesAndVectorsInOrder) {
    EditSession session;
    const FaceKey square = polygon_face(session, unit_square());
    const auto disc = faces::add_circle_edit(session.edit(), Frame::xyz(), 1.0);
    ASSERT_TRUE(disc.has_value());
    // The index exists, but the version doesn't match it, so the key must be refused even though
    // its slot is in use.
    const FaceKey stale{square.index, square.version + 2};
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        FaceKey face;
        Vector3 vector;
        ExtrudeError error;
    };
    // The first row breaks two rules at once and so fixes the order: the face is looked up before
    // the vector is judged. A sweep along the face's own plane is reported with the face's seed
    // dart, and a rise of 1e-10 over a run of 1 still counts as lying in the plane.
    const Case cases[] = {
        {"stale key before a zero vector", stale, {0, 0, 0}, ExtrudeError::MissingFace{stale}},
        {"squared length 1e-18", square, {1e-9, 0, 0}, ExtrudeError::ZeroDirection{}},
        {"NaN component", square, {nan, 0, 1}, ExtrudeError::NonFiniteDirection{}},
        {"infinite component", square, {inf, 0, 0}, ExtrudeError::NonFiniteDirection{}},
        {"vector in the disc's plane",
         *disc,
         {1, 0, 0},
         ExtrudeError::DegenerateSweep{session.model().faces().get(*disc)->seed()}},
        {"vector barely out of the plane",
         square,
         {1, 0, 1e-10},
         ExtrudeError::DegenerateSweep{session.model().faces().get(square)->seed()}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row works on its own copy, so one attempt can't influence the next, and the
        // session's keys remain usable on the copy.
        EditSession attempt(session.model().clone());
        const auto extrusion = add_extruded_face_edit(attempt.edit(), row.face, row.vector);
        ASSERT_FALSE(extrusion.has_value());
        EXPECT_EQ(extrusion.error(), row.error);
        EXPECT_EQ(attempt.map().dart_count(), session.map().dart_count());
    }
    // The session itself is still fit to commit: 4 + 1 vertices, 4 + 1 edges, and two faces that
    // aren't joined.
    session.commit_and_expect_cells({5, 5, 2, 2});
}

TEST(FaceExtrusion, RefusesFacesWithoutOuterLoopAndLeavesTheModel) {
    // A whole sphere, bounded by nothing.
    model::Model model;
    // Declared outside the block below because the key has to outlive the session; it's used later
    // on the clone of that session's model.
    FaceKey sphere;
    {
        EditSession session;
        const dim3::Sphere surface{Frame::xyz(), 1.0};
        const auto cell = scaffold::add_closed_face_cell(session.edit(), surface);
        ASSERT_TRUE(cell.has_value());
        sphere = session.edit().add_face_with_origin(topology::FaceAttr::closed(surface, cell->seed),
                                                     model::edit::EditOrigin::fresh());
        // The sphere has no edge or vertex records, so its seam and both poles must be owned by
        // the face before the commit that follows.
        cell->own(session.edit(), sphere);
        static_cast<void>(session.edit().add_sheet_with_origin(cell->seed, model::edit::EditOrigin::fresh()));
        static_cast<void>(
            session.edit().add_solid_with_origin({{}, cell->seed, std::nullopt}, model::edit::EditOrigin::fresh()));
        session.commit_and_expect_cells({2, 1, 1, 1});
        model = session.model().clone();
    }
    // The wall of an extruded disc, bounded by two wrapping loops.
    const auto disc = model.run_transaction([](model::edit::ModelEdit& edit) {
        return faces::add_circle_edit(edit, Frame::from_xy({5, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1.0);
    });
    ASSERT_TRUE(disc.has_value());
    const auto cylinder = add_extruded_face(model, *disc, {0, 0, 1});
    ASSERT_TRUE(cylinder.has_value());
    const FaceKey wall = cylinder->laterals.at(0).face;

    // Taken after the cylinder has been committed, so that they describe the state each refused
    // call has to leave untouched.
    const auto revision = model.revision();
    const auto darts = model.topology().dart_count();
    struct Case {
        const char* name;
        FaceKey face;
        Vector3 vector;
        ExtrudeError error;
    };
    // The last two rows break two rules each. Together they show that the key is checked first,
    // then the vector, and only then whether the face has an outer loop.
    const Case cases[] = {
        {"sphere", sphere, {0, 0, 1}, ExtrudeError::MissingOuterLoop{}},
        {"wrapping wall", wall, {0, 0, 1}, ExtrudeError::MissingOuterLoop{}},
        {"zero vector first", sphere, {0, 0, 0}, ExtrudeError::ZeroDirection{}},
        {"stale key first",
         FaceKey{wall.index, wall.version + 2},
         {0, 0, 1},
         ExtrudeError::MissingFace{{wall.index, wall.version + 2}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto refused = add_extruded_face(model, row.face, row.vector);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), row.error);
        EXPECT_EQ(model.revision(), revision);
        EXPECT_EQ(model.topology().dart_count(), darts);
        // A refused call has to close the transaction it opened, or the next row couldn't start
        // its own.
        EXPECT_FALSE(model.has_active_transaction());
    }
    EXPECT_EQ(ExtrudeError(ExtrudeError::MissingOuterLoop{}).display(), "face has no outer loop to extrude");
    // The sphere gives {2, 1, 1, 1} and the extruded disc {2, 3, 3, 1}; their sum is unchanged by
    // the refused calls.
    model::fixtures::expect_valid_with_cells(model.topology(), {4, 4, 4, 2});
}

TEST(FaceExtrusion, CommitsInItsOwnTransaction) {
    model::Model model;
    const auto square = model.run_transaction([](model::edit::ModelEdit& edit) {
        const auto profile = faces::add_polygon_edit(edit, unit_square());
        return faces::add_face_edit(edit, *profile);
    });
    ASSERT_TRUE(square.has_value());
    const auto revision = model.revision();
    // The vector leans sideways by 0.5, which shifts the top without changing the volume: area 1
    // times height 2.
    const auto extrusion = add_extruded_face(model, *square, {0.5, 0, 2});
    ASSERT_TRUE(extrusion.has_value()) << extrusion.error().display();
    // The whole extrusion is one commit, so the revision rises by exactly one, and the result
    // reports the revision it produced.
    EXPECT_EQ(extrusion->revision, revision + 1);
    EXPECT_EQ(model.revision(), revision + 1);
    EXPECT_FALSE(model.has_active_transaction());
    model::fixtures::expect_valid_with_cells(model.topology(), {8, 12, 6, 1});
    expect_oriented_solid(model, extrusion->solid, 2.0);
}

}  // namespace
}  // namespace vorel::builders::solids
