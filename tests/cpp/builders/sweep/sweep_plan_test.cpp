/*
 * Exercises the planning steps of a sweep one at a time. A face in an EditSession is read into
 * section loops, each section edge is built into a wall for a given wall group, and the returned
 * darts serve to walk the wall's sides and to sew it to its neighbours. A build has three
 * outcomes: an error is a refusal, an empty optional is an edge that sweeps no wall, and otherwise
 * there is a wall. The steps of a test share one session, so its final cell counts include the
 * source face or edge beside the walls.
 */
#include "builders/sweep/sweep_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/faces/circle.h"
#include "builders/faces/face_fixtures.h"
#include "builders/faces/polygon.h"
#include "builders/sweep/sewing.h"
#include "builders/sweep/sweep_fixtures.h"
#include "builders/sweep/wall_fixtures.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"

namespace vorel::builders::sweep {
namespace {

using builders::fixtures::EditSession;
using faces::fixtures::polygon_face;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::nurbs::NurbsCurve;
using geometry::dim3::nurbs::NurbsSurface;
using topology::Dart;
using topology::Dim;

constexpr double pi = std::numbers::pi;

void expect_near(const Point3& a, const Point3& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The 3D curve of the wall edge at `dart`, and its pcurve on the wall.
struct WallSide {
    // In model space, over a trim interval of its own: the ends are read from `interval`, not
    // taken as 0 and 1.
    geometry::dim3::TrimmedCurve curve;
    // In the (u, v) chart of the wall's surface, with the side's ends at 0 and 1.
    geometry::dim2::TrimmedCurve2 pcurve;
};

// The 3D curve of the edge at `dart`, read from it.
geometry::dim3::TrimmedCurve edge_curve_at(const model::Model& model, Dart dart) {
    // The edge's key hangs on the representative of its 1-cell, so `dart` may be another dart of
    // the edge. `dart` itself still goes to EdgeCore, since it decides which end the curve starts
    // from.
    const auto key = model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
    EXPECT_TRUE(key.has_value());
    return model::views::EdgeCore(model, *key, dart).trimmed_curve();
}

// A wall edge whose pcurve is stored at `dart`.
WallSide wall_side(const model::Model& model, topology::FaceKey face, Dart dart) {
    return {edge_curve_at(model, dart), model.faces().get(face)->pcurves.at(dart)};
}

// Each side of the wall runs between its corner points in 3D, and its
// pcurve maps onto the surface points of the side's ends.
void expect_closed_wall(const model::Model& model, const WallFace& wall, std::size_t sides, double tolerance) {
    const auto& map = model.topology();
    const auto& surface = model.faces().get(wall.face)->surface;
    // The walk stays on darts at the start of a side: alpha 0 crosses to the side's other end and
    // alpha 1 steps onto the next side at that corner. These are also the darts the wall's pcurves
    // are looked up by.
    Dart d = wall.bottom;
    for (std::size_t i = 0; i < sides; ++i) {
        const auto side = wall_side(model, wall.face, d);
        const Point3 start = side.curve.curve.point_at(side.curve.interval.start.value);
        const Point3 end = side.curve.curve.point_at(side.curve.interval.end.value);
        expect_near(start, *model.point_at_dart(d), tolerance);
        expect_near(end, *model.point_at_dart(map.alpha(Dim::Zero, d)), tolerance);
        const Point2 a = side.pcurve.point_at(0.0);
        const Point2 b = side.pcurve.point_at(1.0);
        expect_near(surface.point_at(a.x, a.y), start, tolerance);
        expect_near(surface.point_at(b.x, b.y), end, tolerance);
        d = map.alpha(Dim::One, map.alpha(Dim::Zero, d));
    }
    // After `sides` steps the walk has to be back where it began: 4 for a full wall, 3 for one
    // whose one side shrank to a point.
    EXPECT_EQ(d, wall.bottom);
}

TEST(SweepPlanRead, CircleReadsAsRationalCurveInTheLoopDirection) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        EditSession session;
        const auto disc = faces::add_circle_edit(session.edit(), Frame::xyz(), 2.0);
        ASSERT_TRUE(disc.has_value());
        if (reversed) faces::reverse_face_winding_edit(session.edit(), *disc);
        const auto loops = SweepPlan::read(session.model(), *disc);
        ASSERT_TRUE(loops.has_value()) << loops.error().display();
        ASSERT_EQ(loops->size(), 1u);
        ASSERT_EQ(loops->front().edges.size(), 1u);
        const NurbsCurve& curve = loops->front().edges.front().curve;
        EXPECT_EQ(curve.domain(), (std::pair{0.0, 1.0}));
        bool rational = false;
        // A circle has no exact polynomial form, so at least one weight must differ from 1 once
        // the points are divided out.
        for (const auto& point : curve.control_points()) rational = rational || std::fabs(point.w - 1.0) > 1e-12;
        EXPECT_TRUE(rational);
        for (const double s : {0.0, 0.2, 0.5, 0.9, 1.0}) {
            const Point3 p = curve.point_at(s);
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-12);
            EXPECT_NEAR(p.z, 0.0, 1e-15);
        }
        // Counter-clockwise about +z unless the face was turned.
        const Vector3 turning = cross(curve.point_at(0.0) - Point3{}, curve.point_at(0.2) - Point3{});
        // The sign of the cross product gives the sense of travel because the point at s = 0.2 is
        // less than half a turn from the start. The parameter is not arc length, so only the sign
        // is tested.
        EXPECT_EQ(turning.z > 0.0, !reversed);
    }
}

TEST(SweepPlanRead, RefusesDartsWithoutEdgeAndEdgesWithoutNurbsForm) {
    EditSession session;
    const auto helix = geometry::dim3::Helix::from_axis({{0, 0, 0}, {0, 0, 1}}, 1.0, 2.0);
    const auto key = builders::fixtures::free_edge(session.edit(), helix.point_at(0.0), helix.point_at(pi), helix);
    const Dart helix_dart = session.model().edges().get(key)->dart;
    const auto from_helix = SweepPlan::read_edge(session.model(), helix_dart);
    ASSERT_FALSE(from_helix.has_value());
    EXPECT_TRUE(from_helix.error().is<SweepError::EdgeWithoutNurbs>());
    EXPECT_EQ(from_helix.error().display(), "edge " + key.debug() + " has no NURBS form to sweep");
    // A new dart belongs to no edge yet, so there is no key to report and the error carries the
    // dart itself.
    const Dart loose = session.edit().add_dart();
    const auto from_loose = SweepPlan::read_edge(session.model(), loose);
    ASSERT_FALSE(from_loose.has_value());
    EXPECT_EQ(from_loose.error(), SweepError(SweepError::DartWithoutEdge{loose}));
}

// The square (0,0,0) .. (2,2,0) counter-clockwise, read in loop order.
std::vector<SectionLoop> square_section(EditSession& session, topology::FaceKey& face) {
    // The face stays in the session, where it adds 4 vertices, 4 edges and a face to later cell
    // counts.
    face = polygon_face(session, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    auto loops = SweepPlan::read(session.model(), face);
    EXPECT_TRUE(loops.has_value());
    return *loops;
}

TEST(SweepPlanBuild, SampledRunSpansEachEdgeAndItsMovedCopy) {
    EditSession session;
    topology::FaceKey face;
    const auto loops = square_section(session, face);
    const WallGroup group{
        WallGroup::Sampled{{WallSample{}, WallSample{false, geometry::Rigid::translation_by({0, 0, 5}), {}, {}, {}}}}};
    LoopWalls walls;
    for (const auto& section : loops.front().edges) {
        const auto wall = SweepPlan::build(session.edit(), group, section);
        ASSERT_TRUE(wall.has_value()) << wall.error().display();
        ASSERT_TRUE(wall->has_value());
        const auto& model = session.model();
        const auto* surface = model.faces().get((*wall)->face)->surface.get_if<NurbsSurface>();
        ASSERT_NE(surface, nullptr);
        // Two samples, one in place and one moved by 5, leave room for nothing higher than a
        // linear skin in v.
        EXPECT_EQ(surface->degree_v(), 1u);
        const Point3 p = section.curve.point_at(0.0);
        const Point3 q = section.curve.point_at(1.0);
        expect_near(*model.point_at_dart((*wall)->bottom), p, 1e-12);
        expect_near(*model.point_at_dart((*wall)->end_side), q, 1e-12);
        // `top` sits over the section's start point p, not over q where the walk round the wall
        // enters the top side. Top and bottom therefore read in the same direction.
        expect_near(*model.point_at_dart((*wall)->top), p + Vector3{0, 0, 5}, 1e-12);
        expect_closed_wall(model, **wall, 4, 1e-12);
        walls.push_back(*wall);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        // Loop order makes the end of edge k the start of edge k + 1, so these two sides coincide;
        // the modulus joins wall 3 to wall 0. Sewing merges the walls' 16 separate corners into 8
        // vertices and their 16 sides into 12 edges, which the counts below expect.
        ASSERT_TRUE(sew_edges(session.edit(), walls[k]->end_side, walls[(k + 1) % 4]->start_side).has_value());
    }
    // The face, and the open tube of four walls.
    session.commit_and_expect_cells({4 + 8, 4 + 12, 1 + 4, 2});
}

TEST(SweepPlanBuild, WallsMeetInTheMitreCurveAtAStraightJunction) {
    EditSession session;
    topology::FaceKey face;
    const auto loops = square_section(session, face);
    const auto spine = fixtures::polyline_segments({{1, 1, 0}, {1, 1, 5}, {6, 1, 5}});
    const auto plan = plan_wall_groups(spine, {{SweepFrame::Parallel{}}, 8, SweepTransition::Straight});
    ASSERT_TRUE(plan.has_value());
    // A straight junction adds no group of its own: the two runs are extended or cut to meet each
    // other.
    ASSERT_EQ(plan->groups.size(), 2u);
    for (const auto& section : loops.front().edges) {
        const auto before = SweepPlan::build(session.edit(), plan->groups[0], section);
        const auto after = SweepPlan::build(session.edit(), plan->groups[1], section);
        ASSERT_TRUE(before.has_value() && after.has_value());
        const auto& model = session.model();
        // The cut satisfies x + z = 6, so the first run's wall rises to z = 6 over the section's
        // corners at x = 0 and only to z = 4 over those at x = 2.
        const auto top = edge_curve_at(model, (*before)->top);
        const auto bottom = edge_curve_at(model, (*after)->bottom);
        for (const double s : {0.0, 0.3, 0.5, 0.8, 1.0}) {
            // Both read from their darts at the section's start point.
            const Point3 a = top.curve.point_at(top.interval.start.value +
                                                s * (top.interval.end.value - top.interval.start.value));
            const Point3 b = bottom.curve.point_at(bottom.interval.start.value +
                                                   s * (bottom.interval.end.value - bottom.interval.start.value));
            expect_near(a, b, 1e-12);
            // On the mitre plane through (1, 1, 5) with normal (1, 0, 1).
            EXPECT_NEAR(a.x - 1.0 + a.z - 5.0, 0.0, 1e-12);
        }
        expect_closed_wall(model, **before, 4, 1e-12);
        expect_closed_wall(model, **after, 4, 1e-12);
    }
}

// A corner turning the spine from +z towards +x about the y axis.
WallGroup::Corner quarter_corner() { return {pi / 2, geometry::Rigid::identity(), {1, 0, 0}, {{0, 0, 0}, {0, 1, 0}}}; }

// `key` does not have to belong to this line: it is the edge that a refusal names. The tests pass
// one source edge for sections that exist only as curves.
SectionEdge straight_section(const Point3& a, const Point3& b, topology::EdgeKey key) {
    const auto curve = fixtures::straight(a, b).trimmed_native(0.0, 1.0);
    return {*curve->get_if<NurbsCurve>(), key};
}

TEST(SweepPlanBuild, CornerWallTurnsAboutTheCornerAxis) {
    EditSession session;
    const auto source = fixtures::source_edge(session);
    const auto corner = quarter_corner();
    const WallGroup group{corner};
    const Point3 p{-3, -1, 0};
    const Point3 q{-1, -1, 0};
    const auto wall = SweepPlan::build(session.edit(), group, straight_section(p, q, source));
    ASSERT_TRUE(wall.has_value()) << wall.error().display();
    ASSERT_TRUE(wall->has_value());
    const auto& model = session.model();
    const auto& map = session.map();
    EXPECT_TRUE(model.faces().get((*wall)->face)->surface.is<geometry::dim3::SurfaceOfRevolution>());
    // Turned about y by a quarter: (x, y, 0) goes to (0, y, -x).
    const Point3 q_turned{0, -1, 1};
    const Point3 p_turned{0, -1, 3};
    // From the bottom the walk meets the sides in the order p to q, q to its turned image, that
    // image to the image of p, and back down to p. The arc at p is thus read against the turn,
    // from p_turned to p.
    const Dart d0 = (*wall)->bottom;
    const Dart d2 = map.alpha(Dim::One, map.alpha(Dim::Zero, d0));
    const Dart d4 = map.alpha(Dim::One, map.alpha(Dim::Zero, d2));
    const Dart d6 = map.alpha(Dim::One, map.alpha(Dim::Zero, d4));
    const auto arc_q = wall_side(model, (*wall)->face, d2);
    expect_near(arc_q.curve.curve.point_at(arc_q.curve.interval.start.value), q, 1e-12);
    expect_near(arc_q.curve.curve.point_at(arc_q.curve.interval.end.value), q_turned, 1e-12);
    const auto arc_p = wall_side(model, (*wall)->face, d6);
    expect_near(arc_p.curve.curve.point_at(arc_p.curve.interval.start.value), p_turned, 1e-12);
    expect_near(arc_p.curve.curve.point_at(arc_p.curve.interval.end.value), p, 1e-12);
    // The arcs go the short way, through the point turned by an eighth.
    const double mid = 0.5 * (arc_q.curve.interval.start.value + arc_q.curve.interval.end.value);
    expect_near(arc_q.curve.curve.point_at(mid), {-std::sqrt(0.5), -1, std::sqrt(0.5)}, 1e-12);
    // The chart has u along the section from 0 to 1 and v as the angle of the turn from 0 to pi /
    // 2, listed here by the start corner of each side.
    const std::vector<Point2> params{{0, 0}, {1, 0}, {1, pi / 2}, {0, pi / 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Dart d = std::vector<Dart>{d0, d2, d4, d6}[i];
        const auto side = wall_side(model, (*wall)->face, d);
        EXPECT_NEAR(side.pcurve.point_at(0.0).x, params[i].x, 1e-15);
        EXPECT_NEAR(side.pcurve.point_at(0.0).y, params[i].y, 1e-15);
    }
    expect_closed_wall(model, **wall, 4, 1e-12);
    // The free source edge counts too: 2 vertices, 1 edge and a cell of its own in both higher
    // dimensions.
    session.commit_and_expect_cells({2 + 4, 1 + 4, 2, 2});
}

TEST(SweepPlanBuild, CornerEdgeOnTheAxisGivesNoWallAndItsNeighboursTriangles) {
    EditSession session;
    const auto source = fixtures::source_edge(session);
    const WallGroup group{quarter_corner()};
    struct Case {
        const char* name;
        Point3 p;
        Point3 q;
        bool present;
        bool has_start_side;
        bool has_end_side;
    };
    const std::vector<Case> cases{
        {"on the axis", {0, -1, 0}, {0, 1, 0}, false, false, false},
        {"apex at start", {0, -1, 0}, {-2, -1, 0}, true, false, true},
        {"apex at end", {-2, 1, 0}, {0, 1, 0}, true, true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto wall = SweepPlan::build(session.edit(), group, straight_section(row.p, row.q, source));
        ASSERT_TRUE(wall.has_value()) << wall.error().display();
        // The turn leaves points on the axis where they are. An edge lying on it sweeps nothing,
        // which is a success without a wall; an edge touching it at one end loses the side there
        // and becomes a triangle, so with p on the axis only the end side remains.
        ASSERT_EQ(wall->has_value(), row.present);
        if (!row.present) continue;
        EXPECT_EQ((*wall)->has_start_side, row.has_start_side);
        EXPECT_EQ((*wall)->has_end_side, row.has_end_side);
        expect_closed_wall(session.model(), **wall, 3, 1e-12);
    }
    session.commit_and_expect_cells({2 + 3 + 3, 1 + 3 + 3, 3, 3});
}

TEST(SweepPlanBuild, CornerRefusesEdgesAcrossOrInsideTheTurn) {
    EditSession session;
    const auto source = fixtures::source_edge(session);
    const WallGroup group{quarter_corner()};
    namespace nurbs = geometry::dim3::nurbs;
    // A parabola with both ends on the axis that bows out to x = -0.5 at its middle. Its ends
    // alone look like an edge on the axis, yet it would sweep a surface.
    auto polygon = nurbs::ControlPolygon::from_homogeneous({{0, -1, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}});
    const auto bulge = nurbs::NurbsCurve::create(2, std::move(*polygon),
                                                 *nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}));
    struct Case {
        const char* name;
        SectionEdge section;
        SweepError error;
    };
    // The spine turns towards +x, so x > 0 is the inside of the turn. The start point decides
    // first: from x = 1 to -1 the edge counts as inside, while from -1 to 1 it crosses. An end at
    // x = 1e-8 is already too far in to count as on the axis.
    const std::vector<Case> cases{
        {"across the axis", straight_section({1, 0, 0}, {-1, 0, 0}, source), SweepError::EdgeInsideTurn{source}},
        {"across the axis from outside", straight_section({-1, 0, 0}, {1, 0, 0}, source),
         SweepError::EdgeCrossesAxis{source}},
        {"both ends on the axis", SectionEdge{*bulge, source}, SweepError::EdgeCrossesAxis{source}},
        {"inside the turn", straight_section({1, -1, 0}, {3, -1, 0}, source), SweepError::EdgeInsideTurn{source}},
        {"reaching inside", straight_section({-1, -1, 0}, {1e-8, -1, 0}, source), SweepError::EdgeCrossesAxis{source}},
    };
    const std::size_t darts = session.map().dart_count();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto wall = SweepPlan::build(session.edit(), group, row.section);
        ASSERT_FALSE(wall.has_value());
        EXPECT_EQ(wall.error(), row.error) << wall.error().display();
    }
    // Refusals have to come before the first dart is added, so that none is left behind.
    EXPECT_EQ(session.map().dart_count(), darts);
}

TEST(SweepPlanBuild, CornerArcRunsFromThePointInTheSenseOfTheTurn) {
    const geometry::Axis axis{{0, 0, 5}, {0, 1, 0}};
    struct Case {
        const char* name;
        double angle;
        Point3 turned;
    };
    // (-2, 3, 5) about the axis through (0, 0, 5) along y.
    const std::vector<Case> cases{{"forward", pi / 2, {0, 3, 7}}, {"backward", -pi / 2, {0, 3, 3}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The point is 2 from the axis, which gives the radius. A negative angle reverses the
        // circle's sense rather than its parameter: both arcs start at 0 and reach their turned
        // point at +pi / 2, forward at z = 5 + 2 and backward at z = 5 - 2.
        const auto arc = corner_arc(axis, {-2, 3, 5}, row.angle);
        const auto* circle = arc.get_if<geometry::dim3::Circle>();
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->radius, 2.0, 1e-15);
        expect_near(arc.point_at(0.0), {-2, 3, 5}, 1e-15);
        expect_near(arc.point_at(pi / 2), row.turned, 1e-15);
    }
}

}  // namespace
}  // namespace vorel::builders::sweep
