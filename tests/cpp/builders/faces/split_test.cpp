/*
 * These tests cut an edge of a face at a fraction of its length, on fixtures of planar squares, a
 * long cylinder wall, a polyline triangle and discs bounded by one circle. Most of them build a
 * committed model, move it into an EditSession, call split_face_edge_edit there, then check the
 * result's kind and the edited records before committing with expected cell counts. The shared
 * helper expect_pcurves_follow_edges compares each boundary pcurve, lifted through the face's
 * surface, with its edge's 3D curve. A cut gives either two edges or, on a circle without vertex,
 * the same edge restarted at the new point. Refused cuts must leave the model as it was.
 */
#include "builders/faces/split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "builders/faces/circle.h"
#include "builders/faces/edge_uses.h"
#include "builders/faces/face_fixtures.h"
#include "builders/faces/polygon.h"
#include "builders/profiles/profile_from_edges.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/dim2/intersections/intersect_curves.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using geometry::Point3;
using topology::Dart;
using topology::Dim;

constexpr double pi = std::numbers::pi;

// Returns the area with its sign, so callers can multiply the values before and after a cut and
// see whether the boundary kept its direction. A missing area fails the test here and yields 0,
// which no check for a positive product accepts.
double boundary_area(const model::Model& model, topology::FaceKey face) {
    const auto area = model::views::Face(model, face, false).boundary_signed_area();
    EXPECT_TRUE(area.has_value());
    return area.value_or(0.0);
}

// Every edge use of the face agrees with its pcurve: the pcurve starts at
// the use's start, ends at its end and passes over the edge between.
void expect_pcurves_follow_edges(const model::Model& model, topology::FaceKey face) {
    const auto& map = model.topology();
    const auto* attr = model.faces().get(face);
    // A failed ASSERT leaves only this helper, not the calling test, which carries on with its own
    // checks.
    ASSERT_NE(attr, nullptr);
    const auto view = model::views::Face(model, face, false);
    for (const Dart dart : face_edge_darts(model, face)) {
        SCOPED_TRACE(dart.debug());
        const auto pcurve = view.pcurve(dart);
        ASSERT_TRUE(pcurve.has_value());
        // Lifts the pcurve to 3D. The argument is the normalized parameter of the pcurve, 0 at its
        // start and 1 at its end, whatever its own interval is.
        const auto on_surface = [&](double s) {
            const auto uv = pcurve->point_at(s);
            return attr->surface.point_at(uv.x, uv.y);
        };
        const auto start = model.point_at_dart(dart);
        const auto end = model.point_at_dart(map.alpha(Dim::Zero, dart));
        ASSERT_TRUE(start && end);
        EXPECT_LE(distance(on_surface(0.0), *start), 1e-9);
        EXPECT_LE(distance(on_surface(1.0), *end), 1e-9);
        // The edge is viewed from this dart, so its curve is expected to run the way the face uses
        // it, and equal fractions of curve and pcurve must give the same point. A pcurve of the
        // same shape but run backwards or at another pace fails here even if its ends fit.
        const auto edge = model::views::edge_at(model, dart);
        ASSERT_TRUE(edge.has_value());
        const auto piece = model::views::EdgeCore(model, *edge, dart).trimmed_curve();
        for (const double s : {0.25, 0.5, 0.75}) {
            const auto expected = piece.curve.point_at(piece.interval.at(geometry::NormalizedParam{s}).value);
            EXPECT_LE(distance(on_surface(s), expected), 1e-9) << "at " << s;
        }
    }
}

TEST(SplitFaceEdgeEdit, CutsAnEdgeSharedByTwoPlanarFacesOnBoth) {
    auto squares = fixtures::sewn_squares();
    const double left_area = boundary_area(squares.model, squares.left);
    const double right_area = boundary_area(squares.model, squares.right);
    // The uses are listed before the cut because their darts serve afterwards as handles: each one
    // still names the first piece of the edge in its face.
    const auto occurrences = edge_face_occurrences(squares.model, squares.edge);
    ASSERT_TRUE(occurrences.has_value());
    ASSERT_EQ(occurrences->size(), 2u);
    // The model moves into the session here, so the areas had to be measured before, and all later
    // reads go through session.model().
    EditSession session(std::move(squares.model));
    const auto split = split_face_edge_edit(session.edit(), squares.left, squares.edge, 0.5);
    ASSERT_TRUE(split.has_value()) << int(split.error().code());
    ASSERT_TRUE(split->is_separated());
    const auto& model = session.model();
    const Point3 middle = model.vertices().get(split->vertex())->point;
    EXPECT_LE(distance(middle, Point3{1.0, 0.5, 0.0}), 1e-12);
    for (const auto face : {squares.left, squares.right}) {
        SCOPED_TRACE(face.debug());
        // Four sides of the square plus the one gained by the cut. Both faces must show it, though
        // only the left one was named in the call.
        EXPECT_EQ(model::views::Face(model, face, false).edges().size(), 5u);
        // The face's two pieces meet at the split point's (u, v); the second
        // is stored under alpha_1 of alpha_0 of the first.
        const auto* attr = model.faces().get(face);
        const auto uv = *attr->surface.param_at(middle);
        for (const auto& [owner, dart] : *occurrences) {
            if (owner != face) continue;
            // Since the cut, alpha_0 leads from the dart to the new vertex instead of the old far
            // end, and alpha_1 then steps to the neighbouring piece in the same face.
            const Dart second = model.topology().alpha(Dim::One, model.topology().alpha(Dim::Zero, dart));
            ASSERT_TRUE(attr->pcurves.contains(dart));
            ASSERT_TRUE(attr->pcurves.contains(second));
            EXPECT_LE(distance(attr->pcurves.at(dart).point_at(1.0), uv), 1e-12);
            EXPECT_LE(distance(attr->pcurves.at(second).point_at(0.0), uv), 1e-12);
        }
        expect_pcurves_follow_edges(model, face);
    }
    // The sewn squares have 6 vertices and 7 edges. The cut adds one of each, and leaves the 2
    // faces and the volume cell alone.
    session.commit_and_expect_cells({7, 8, 2, 1});
    // A positive product means that the sign is unchanged and neither area is zero, so it holds
    // for a boundary of either direction.
    EXPECT_GT(boundary_area(session.model(), squares.left) * left_area, 0.0);
    EXPECT_GT(boundary_area(session.model(), squares.right) * right_area, 0.0);
}

// The wall of a turned cylinder 3e7 mm long: its heights are lengths of up
// to 3e7, which round by a few times 1e-9, so a point of an edge mapped into
// the wall's parameters lies on the edge's pcurve only within that rounding.
TEST(SplitFaceEdgeEdit, CutsTheEdgesOfALongWallAnywhere) {
    // Between 2^24 and 2^25 neighbouring doubles lie 2^-28, about 3.7e-9, apart, so a height of
    // 3e7 cannot even be stored to within 1e-9.
    const double length = 3e7;
    // The two directions are unit vectors, as 4 + 1 + 4 = 9 and 1 + 4 = 5, and perpendicular, as 2
    // - 2 + 0 = 0. The tilt and the distant origin make rounding reach every coordinate.
    const auto frame = geometry::dim3::Frame::from_xz({1e6, -2e6, 3e5}, geometry::Vector3{2, -1, 2} / 3.0,
                                                      geometry::Vector3{1, 2, 0} / std::sqrt(5.0));
    for (const double fraction : {0.1, 0.3, 0.55, 0.7, 0.9}) {
        SCOPED_TRACE(fraction);
        model::Model model;
        const auto disc = model.run_transaction(
            [&](model::edit::ModelEdit& edit) { return add_circle_edit(edit, frame, 1e6); });
        ASSERT_TRUE(disc.has_value());
        const auto cylinder = solids::add_extruded_face(model, *disc, length * frame.z_dir);
        ASSERT_TRUE(cylinder.has_value());
        const auto wall = cylinder->laterals.at(0).face;
        // The keys are gathered first, so the cuts below do not change the edge records while they
        // are being iterated.
        std::vector<topology::EdgeKey> edges;
        for (const auto& [key, attr] : model.edges()) {
            const auto uses = edge_face_occurrences(model, key);
            ASSERT_TRUE(uses.has_value());
            if (std::ranges::any_of(*uses, [&](const auto& use) { return use.first == wall; })) edges.push_back(key);
        }
        // The two circles, the far one at the height 3e7, without vertex:
        // each receives one on its 0-cell and stays one edge.
        ASSERT_EQ(edges.size(), 2u);
        const auto& map = model.topology();
        // Counted before the model moves into the session. The same counts are expected after both
        // cuts, since a vertex placed on an existing 0-cell adds no cell.
        const std::array<std::size_t, 4> cells = {map.cells(Dim::Zero).size(), map.cells(Dim::One).size(),
                                                  map.cells(Dim::Two).size(), map.cells(Dim::Three).size()};
        EditSession session(std::move(model));
        // Both circles are cut in one session, so the second cut meets a wall whose other circle
        // already has its vertex.
        for (const auto edge : edges) {
            const auto split = split_face_edge_edit(session.edit(), wall, edge, fraction);
            ASSERT_TRUE(split.has_value()) << int(split.error().code());
            const Point3 made = session.model().vertices().get(split->vertex())->point;
            // The offset from the frame's origin is split into a height along the axis and a
            // remainder across it. The remainder must have the radius 1e6 as its length.
            const auto d = made - frame.origin;
            const double height = dot(d, frame.z_dir);
            EXPECT_FALSE(split->is_separated());
            EXPECT_NEAR((d - height * frame.z_dir).length(), 1e6, 1e-8);
            // The loop does not know which circle it holds, so the nearer of the two heights, 0
            // and 3e7, counts. The bound 1e-8 leaves room for a few roundings of 3.7e-9.
            EXPECT_NEAR(std::fmin(std::abs(height), std::abs(height - length)), 0.0, 1e-8);
        }
        session.commit_and_expect_cells(cells);
    }
}

// The triangle (0, 0, 0), (1, 0, 0), (1, 1, 0) whose first two sides are one
// edge on a polyline (degree 1, the corner at the knot 1/2) and whose face
// keeps that edge's pcurve with its corner moved by `corner_shift` in the
// chart: a pcurve that follows its edge only within rounding, as the
// polyline of a chained section does far from the origin.
struct PolylineTriangle {
    topology::FaceKey face;
    // The edge that carries two sides of the triangle, from (0, 0, 0) over the corner (1, 0, 0) to
    // (1, 1, 0).
    topology::EdgeKey polyline;
};

PolylineTriangle polyline_triangle(EditSession& session, double corner_shift) {
    namespace nurbs = geometry::dim3::nurbs;
    const std::vector<double> weights(3, 1.0);
    auto polygon = nurbs::ControlPolygon::from_cartesian({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, weights);
    // Degree 1 with three control points needs 3 + 1 + 1 = 5 knots. The single inner knot 0.5
    // belongs to the middle point, the corner.
    auto curve = nurbs::NurbsCurve::create(1, std::move(*polygon), *nurbs::KnotVector::create({0, 0, 0.5, 1, 1}));
    EXPECT_TRUE(curve.has_value());
    const auto polyline = builders::fixtures::free_edge(session.edit(), {0, 0, 0}, {1, 1, 0}, std::move(*curve));
    // Runs from the polyline's end back to its start, so the two edges close into a profile with
    // only two vertices; the corner is not one of them.
    const auto closing = builders::fixtures::free_edge(session.edit(), {1, 1, 0}, {0, 0, 0});
    const std::vector<topology::EdgeKey> edges{polyline, closing};
    const auto profile = profiles::add_profile_from_edges_edit(session.edit(), edges);
    EXPECT_TRUE(profile.has_value());
    const auto face = add_face_edit(session.edit(), *profile);
    EXPECT_TRUE(face.has_value());
    auto* attr = session.edit().model().edit_faces().get(*face);
    for (auto& [dart, pcurve] : attr->pcurves) {
        const auto* stored = pcurve.curve.get_if<geometry::dim2::NurbsCurve2>();
        // Only pcurves held as NURBS have a corner to move; any other is left as the face builder
        // made it.
        if (stored == nullptr) continue;
        // The points are copied because the stored curve is read only. Its knots are reused
        // further down, so the pcurve must not be replaced until the new curve is complete.
        std::vector<geometry::dim3::nurbs::HPoint2> points(stored->control_points().begin(),
                                                           stored->control_points().end());
        // The corner is the middle of the three points whichever way the pcurve runs, so index 1
        // fits both directions. A shift of 3e-13 in u and v moves it by about 4.2e-13, far below
        // the 1e-9 that expect_pcurves_follow_edges allows.
        points[1] = geometry::dim3::nurbs::HPoint2::from_cartesian(points[1].cartesian() +
                                                                       geometry::Vector2{corner_shift, corner_shift},
                                                                   1.0);
        auto moved = geometry::dim2::NurbsCurve2::create(1,
                                                         *geometry::dim2::ControlPolygon2::from_homogeneous(
                                                             std::move(points)),
                                                         stored->knots());
        EXPECT_TRUE(moved.has_value());
        pcurve = geometry::dim2::TrimmedCurve2{std::move(*moved), pcurve.interval};
    }
    return {*face, polyline};
}

// Cut a hair beside the polyline's corner, each piece's pcurve keeps no span
// narrower than the parameter tolerance: every pcurve of the face still
// splits into Bezier pieces for the curve searches, and follows its edge.
TEST(SplitFaceEdgeEdit, CutsAPolylineBesideItsCornerAtTheCorner) {
    // Each distance is tried on both sides of the corner. The polyline covers a length of 2 over
    // its domain from 0 to 1, so a step of 4e-10 is a length of 8e-10, still under 1e-9, while
    // 3e-15 is only some tens of roundings at 0.5.
    for (const double beside : {3e-15, -3e-15, 4e-10, -4e-10}) {
        for (const double corner_shift : {0.0, 3e-13}) {
            SCOPED_TRACE(beside);
            SCOPED_TRACE(corner_shift);
            EditSession session;
            const auto triangle = polyline_triangle(session, corner_shift);
            const auto split = split_face_edge_edit(session.edit(), triangle.face, triangle.polyline, 0.5 + beside);
            ASSERT_TRUE(split.has_value()) << int(split.error().code());
            const auto& model = session.model();
            for (const auto& [dart, pcurve] : model.faces().get(triangle.face)->pcurves) {
                const auto prepared = geometry::dim2::intersections::PreparedCurve2::of(pcurve);
                EXPECT_TRUE(prepared.has_value()) << prepared.error().debug();
            }
            expect_pcurves_follow_edges(model, triangle.face);
            // Two vertices and two edges before, three of each after: the cut adds its own vertex
            // at or beside the corner.
            session.commit_and_expect_cells({3, 3, 1, 1});
        }
    }
}

// Each row spoils the fixture or passes an unfit argument, and expects the exact error, its
// numeric code and an unchanged model.
TEST(SplitFaceEdgeEdit, RefusesBeforeAnyChange) {
    struct Row {
        std::string name;
        // Spoils the fixture, then names the face, edge and fraction to split.
        std::function<std::tuple<topology::FaceKey, topology::EdgeKey, double>(fixtures::SewnSquares&)> setup;
        // Builds the expected error from the fixture after setup has run, because the keys and
        // darts it names are looked up there.
        std::function<FaceEdgeSplitError(const fixtures::SewnSquares&)> error;
        std::uint8_t code;
    };
    // The right face's dart on the shared edge, as its loop meets it.
    const auto right_use = [](const fixtures::SewnSquares& squares) {
        const auto occurrences = edge_face_occurrences(squares.model, squares.edge);
        for (const auto& [face, dart] : *occurrences) {
            if (face == squares.right) return dart;
        }
        // Reached only when the right face has no use of the shared edge.
        return Dart{};
    };
    // The face may keep its pcurve under either dart of the edge, so both are returned. Erasing an
    // absent key does nothing, and the row that moves the pcurve asks contains first.
    const auto right_pcurve_darts = [](fixtures::SewnSquares& squares) {
        const auto& map = squares.model.topology();
        return std::vector<Dart>{squares.right_dart, map.alpha(Dim::Zero, squares.right_dart)};
    };
    const std::vector<Row> rows = {
        {"at an end", [](auto& s) { return std::tuple{s.left, s.edge, 0.0}; },
         [](const auto&) {
             return FaceEdgeSplitError::BoundaryEdgeSplitFailed{edges::EdgeSplitError::TooCloseToBoundary{0.0}};
         },
         25},
        {"dead face", [](auto& s) { return std::tuple{topology::FaceKey{s.right.index + 7, 1}, s.edge, 0.5}; },
         [](const auto& s) { return FaceEdgeSplitError::MissingFace{topology::FaceKey{s.right.index + 7, 1}}; }, 28},
        {"dead edge", [](auto& s) { return std::tuple{s.left, topology::EdgeKey{40, 1}, 0.5}; },
         [](const auto&) {
             return FaceEdgeSplitError::BoundaryEdgeSplitFailed{
                 edges::EdgeSplitError::MissingEdge{topology::EdgeKey{40, 1}}};
         },
         20},
        {"edge of the other face",
         [](auto& s) {
             // The side from (0, 0, 0) to (1, 0, 0) bounds the left square only, so asking for it
             // on the right face names a live edge and a live face that do not belong together.
             const auto bottom = fixtures::dart_from_to(s.model, s.left, {0, 0, 0}, {1, 0, 0});
             return std::tuple{s.right, *model::views::edge_at(s.model, *bottom), 0.5};
         },
         [](const auto& s) {
             const auto bottom = fixtures::dart_from_to(s.model, s.left, {0, 0, 0}, {1, 0, 0});
             return FaceEdgeSplitError::EdgeNotOnFace{*model::views::edge_at(s.model, *bottom), s.right};
         },
         29},
        {"missing pcurve on the other face",
         [&](auto& s) {
             // The cut is asked of the left face, whose own pcurve is intact. The error must still
             // come, because the pcurves of both faces have to be cut.
             for (const Dart d : right_pcurve_darts(s)) s.model.edit_faces().get(s.right)->pcurves.erase(d);
             return std::tuple{s.left, s.edge, 0.5};
         },
         [&](const auto& s) { return FaceEdgeSplitError::MissingPcurve{s.right, right_use(s)}; }, 30},
        {"pcurve off the split point",
         [&](auto& s) {
             auto& pcurves = s.model.edit_faces().get(s.right)->pcurves;
             for (const Dart d : right_pcurve_darts(s)) {
                 // Shifted by 0.1 in u, the pcurve keeps its shape and interval, but its point at
                 // the cut no longer maps to the edge's point there.
                 if (pcurves.contains(d)) pcurves.at(d) = *pcurves.at(d).translated(0.1, 0.0);
             }
             return std::tuple{s.left, s.edge, 0.5};
         },
         [&](const auto& s) { return FaceEdgeSplitError::PointOffPcurve{s.right, right_use(s)}; }, 35},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto squares = fixtures::sewn_squares();
        const auto [face, edge, fraction] = row.setup(squares);
        const auto expected = row.error(squares);
        // Cloned after setup, so the comparison below is with the spoiled fixture and not with a
        // fresh one.
        const model::Model before = squares.model.clone();
        EditSession session(std::move(squares.model));
        const auto split = split_face_edge_edit(session.edit(), face, edge, fraction);
        ASSERT_FALSE(split.has_value());
        EXPECT_EQ(split.error(), expected);
        EXPECT_EQ(split.error().code(), row.code);
        const auto& after = session.model();
        EXPECT_EQ(after.topology().dart_count(), before.topology().dart_count());
        EXPECT_EQ(after.edges().size(), before.edges().size());
        EXPECT_EQ(after.faces().get(squares.left)->pcurves, before.faces().get(squares.left)->pcurves);
        EXPECT_EQ(after.faces().get(squares.right)->pcurves, before.faces().get(squares.right)->pcurves);
        // A refused cut leaves the session usable: it still commits, with the 6 vertices and 7
        // edges of the uncut squares.
        session.commit_and_expect_cells({6, 7, 2, 1});
    }
}

// A committed disc of radius 1 bounded by one circle without vertex, turned
// around when `reversed`, its edge record moved to the other dart when
// `record_at_partner`.
struct Disc {
    model::Model model;
    topology::FaceKey face;
    topology::EdgeKey edge;
};

// The two flags vary separately the direction of the face's loop and the dart that the edge record
// names, which gives four arrangements of the same circle.
Disc disc(bool reversed, bool record_at_partner) {
    EditSession session;
    const auto face = add_circle_edit(session.edit(), geometry::dim3::Frame::xyz(), 1.0);
    EXPECT_TRUE(face.has_value());
    if (reversed) reverse_face_winding_edit(session.edit(), *face);
    const auto edge = (*session.model().edges().begin()).first;
    if (record_at_partner) {
        auto& attr = session.edit().edge_attr_mut_unchecked(edge);
        // alpha_0 gives the circle's other dart, so the record still names the same edge but from
        // the opposite direction.
        attr.dart = session.model().topology().alpha(Dim::Zero, attr.dart);
    }
    // The circle counts as one 0-cell even though no vertex record is attached to it yet.
    session.commit_and_expect_cells({1, 1, 1, 1});
    return {std::move(session.model()), *face, edge};
}

TEST(SplitFaceEdgeEdit, RestartsTheCircleWithoutVertexAtTheSplitPoint) {
    struct Row {
        std::string name;
        double fraction;
        double start;
    };
    // A fraction f restarts the circle at the angle 2 pi f, so 0.75 gives 1.5 pi. The last row
    // lies 2 pi * 1e-10, about 6.3e-10, before the end, which is close enough to count as the old
    // start. Here an end is a valid place to cut, unlike on an edge that already has vertices.
    const std::vector<Row> rows = {
        {"three quarters", 0.75, 1.5 * pi},
        {"a quarter", 0.25, 0.5 * pi},
        {"at the end", 1.0, 0.0},
        {"within 1e-9 of the end", 1.0 - 1e-10, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = disc(false, false);
        // A copy, not a reference, since the model is moved into the session before the dart found
        // here is used again.
        const auto stored = fixture.model.faces().get(fixture.face)->pcurves;
        ASSERT_EQ(stored.size(), 1u);
        const Dart dart = stored.begin()->first;
        ASSERT_EQ(stored.begin()->second.interval, (geometry::Interval{{0.0}, {2 * pi}}));
        EditSession session(std::move(fixture.model));
        const auto split = split_face_edge_edit(session.edit(), fixture.face, fixture.edge, row.fraction);
        ASSERT_TRUE(split.has_value());
        ASSERT_FALSE(split->is_separated());
        EXPECT_EQ(split->edge(), fixture.edge);
        const auto& model = session.model();
        EXPECT_EQ(model.edges().size(), 1u);
        EXPECT_EQ(model.vertices().size(), 1u);
        // The pcurve must stay under the same dart, with its interval still one full turn. For
        // 0.75 that is 1.5 pi to 3.5 pi, running past 2 pi instead of wrapping.
        const auto& pcurves = model.faces().get(fixture.face)->pcurves;
        ASSERT_EQ(pcurves.size(), 1u);
        const auto& restarted = pcurves.at(dart);
        EXPECT_NEAR(restarted.interval.start.value, row.start, 1e-9);
        EXPECT_NEAR(restarted.interval.end.value, row.start + 2 * pi, 1e-9);
        const auto uv = restarted.point_at(0.0);
        // The disc lies in the plane z = 0 of the standard frame, so its (u, v) can be read
        // directly as x and y.
        EXPECT_LE(distance(Point3{uv.x, uv.y, 0.0}, model.vertices().get(split->vertex())->point), 1e-9);
        expect_pcurves_follow_edges(model, fixture.face);
        session.commit_and_expect_cells({1, 1, 1, 1});
        EXPECT_GT(boundary_area(session.model(), fixture.face), 0.0);
    }
}

TEST(SplitFaceEdgeEdit, LaysThePiecesOfACircleClosedAtAVertexOnTheFacesSide) {
    struct Row {
        std::string name;
        bool reversed;
        bool record_at_partner;
    };
    const std::vector<Row> rows = {
        {"with the seed, pcurve from the curve's start", false, false},
        {"against the seed, pcurve from the curve's start", false, true},
        {"against the seed, pcurve from the curve's end", true, false},
        {"with the seed, pcurve from the curve's end", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = disc(row.reversed, row.record_at_partner);
        // Reversed discs can have a negative area, so the sign is remembered and compared at the
        // end instead of expecting a positive one.
        const double area = boundary_area(fixture.model, fixture.face);
        EditSession session(std::move(fixture.model));
        // The first cut places the vertex; the second cuts the circle closed at it.
        const auto placed = split_face_edge_edit(session.edit(), fixture.face, fixture.edge, 0.5);
        ASSERT_TRUE(placed.has_value());
        // The first cut kept the edge's key, so it can be used again. A quarter makes pieces of
        // unequal length, so pcurves handed to the wrong pieces would not follow their edges,
        // which a cut at the half could hide.
        const auto split = split_face_edge_edit(session.edit(), fixture.face, fixture.edge, 0.25);
        ASSERT_TRUE(split.has_value()) << int(split.error().code());
        ASSERT_TRUE(split->is_separated());
        const auto& model = session.model();
        EXPECT_EQ(model.edges().size(), 2u);
        EXPECT_EQ(model.vertices().size(), 2u);
        EXPECT_EQ(model.faces().get(fixture.face)->pcurves.size(), 2u);
        expect_pcurves_follow_edges(model, fixture.face);
        // The circle closed at one vertex was a single edge; cutting it elsewhere adds a second
        // vertex and a second edge.
        session.commit_and_expect_cells({2, 2, 1, 1});
        EXPECT_GT(boundary_area(session.model(), fixture.face) * area, 0.0);
    }
}

// Two discs of radius 1 on the plane z = 0, back to back, sewn along their
// one circle without vertex: a closed sheet of two faces and one edge.
struct Pillow {
    model::Model model;
    topology::FaceKey top;
    topology::FaceKey bottom;
    topology::EdgeKey edge;
};

// Both discs are built alike and the second is turned around before sewing, so the two loops run
// in opposite directions along the common circle.
Pillow pillow() {
    EditSession session;
    auto& edit = session.edit();
    const auto top = add_circle_edit(edit, geometry::dim3::Frame::xyz(), 1.0);
    const auto bottom = add_circle_edit(edit, geometry::dim3::Frame::xyz(), 1.0);
    EXPECT_TRUE(top && bottom);
    reverse_face_winding_edit(edit, *bottom);
    const auto& model = session.model();
    const Dart top_dart = model.faces().get(*top)->seed();
    const Dart bottom_dart = model.faces().get(*bottom)->seed();
    // Both edge keys are read before sewing, while each circle is still an edge of its own.
    const auto top_edge = *model::views::edge_at(model, top_dart);
    const auto bottom_edge = *model::views::edge_at(model, bottom_dart);
    // The bottom loop runs the other way: its seed meets the top seed's partner.
    EXPECT_TRUE(edit.sew(Dim::Two, model.topology().alpha(Dim::Zero, top_dart), bottom_dart).has_value());
    // Sewing makes the two circles one edge, so their two records must become one before the
    // commit. The top edge's key is the one handed out below.
    edit.merge_edges_into(top_edge, bottom_edge);
    session.commit_and_expect_cells({1, 1, 2, 1});
    return {std::move(session.model()), *top, *bottom, top_edge};
}

TEST(SplitFaceEdgeEdit, RestartsBothFacesPcurvesOfASharedCircleWithoutVertex) {
    auto fixture = pillow();
    const double top_area = boundary_area(fixture.model, fixture.top);
    const double bottom_area = boundary_area(fixture.model, fixture.bottom);
    EditSession session(std::move(fixture.model));
    const auto split = split_face_edge_edit(session.edit(), fixture.top, fixture.edge, 0.75);
    ASSERT_TRUE(split.has_value()) << int(split.error().code());
    ASSERT_FALSE(split->is_separated());
    const auto& model = session.model();
    const Point3 vertex = model.vertices().get(split->vertex())->point;
    // Three quarters of a turn from (1, 0, 0) is the angle 1.5 pi, the point (0, -1, 0).
    EXPECT_LE(distance(vertex, Point3{0.0, -1.0, 0.0}), 1e-9);
    EXPECT_EQ(model.edges().size(), 1u);
    for (const auto face : {fixture.top, fixture.bottom}) {
        SCOPED_TRACE(face.debug());
        const auto& pcurves = model.faces().get(face)->pcurves;
        ASSERT_EQ(pcurves.size(), 1u);
        const auto& restarted = pcurves.begin()->second;
        // The loops run in opposite directions, so one interval may decrease; only its length of
        // one full turn is compared.
        EXPECT_NEAR(std::abs(restarted.interval.end.value - restarted.interval.start.value), 2 * pi, 1e-9);
        const auto uv = restarted.point_at(0.0);
        EXPECT_LE(distance(Point3{uv.x, uv.y, 0.0}, vertex), 1e-9);
        expect_pcurves_follow_edges(model, face);
    }
    session.commit_and_expect_cells({1, 1, 2, 1});
    EXPECT_GT(boundary_area(session.model(), fixture.top) * top_area, 0.0);
    EXPECT_GT(boundary_area(session.model(), fixture.bottom) * bottom_area, 0.0);
}

TEST(EdgeFaceOccurrences, ListsEachFaceUseOfTheEdge) {
    const auto squares = fixtures::sewn_squares();
    const auto occurrences = edge_face_occurrences(squares.model, squares.edge);
    ASSERT_TRUE(occurrences.has_value());
    ASSERT_EQ(occurrences->size(), 2u);
    // The uses come ordered by face key, so the smaller of the two keys is first, whichever square
    // it belongs to.
    EXPECT_EQ((*occurrences)[0].first, std::min(squares.left, squares.right));
    EXPECT_EQ((*occurrences)[1].first, std::max(squares.left, squares.right));
    for (const auto& [face, dart] : *occurrences) {
        EXPECT_EQ(model::views::edge_at(squares.model, dart), squares.edge);
        EXPECT_EQ(model::views::face_at(squares.model, dart), face);
    }
    const topology::EdgeKey dead{50, 1};
    EXPECT_EQ(edge_face_occurrences(squares.model, dead).error(),
              edges::EdgeSplitError(edges::EdgeSplitError::MissingEdge{dead}));
    const auto point = edge_point_at(squares.model, squares.edge, 0.25);
    ASSERT_TRUE(point.has_value());
    // Only x is compared: the shared edge lies on x = 1, while y would be 0.25 or 0.75 depending
    // on the direction of the edge's curve.
    EXPECT_LE(std::abs(point->x - 1.0), 1e-12);
    EXPECT_EQ(edge_point_at(squares.model, dead, 0.5).error(),
              edges::EdgeSplitError(edges::EdgeSplitError::MissingEdge{dead}));
}

}  // namespace
}  // namespace vorel::builders::faces
