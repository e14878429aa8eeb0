/*
 * Checks how two blends that continue smoothly into each other are closed at their common vertex.
 * The first tests take the steps singly: crossing a rail with a plane, finding both rail points of
 * a section in the plane through the vertex, and joining two such points by a chord or an arc. The
 * later ones run smooth on a solid whose straight top edge passes into a tangent arc, and expect
 * one joint shared by both blend ends. The final test spoils one property of that corner at a time
 * and compares the exact refusal.
 */
#include "blend/vertex/smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "blend/vertex/vertex_fixtures.h"

namespace vorel::builders::blend::vertex::smooth {
namespace {

using fixtures::Corner;
using fixtures::line_through;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;
using section::edge_section::SectionShape;

constexpr double pi = std::numbers::pi;

// The frame's z axis points up, so the circle is horizontal at the height of its centre. About (2,
// 1, -0.5) with radius 1 it passes through (2, 0, -0.5), for example.
geometry::dim3::Curve circle_about(const Point3& center, double radius) {
    return Circle{geometry::dim3::Plane{Frame::from_xz(center, Vector3{1, 0, 0}, Vector3{0, 0, 1})}, radius};
}

// Steps evenly in the parameter, which on a circle means evenly in angle and on a line evenly in
// length.
Point3 at_fraction(const TrimmedCurve& curve, double f) {
    return curve.curve.point_at(curve.interval.start.value +
                                f * (curve.interval.end.value - curve.interval.start.value));
}

// Zero exactly when the point lies on the rail, since a point on a curve is its own projection.
double rail_gap(const geometry::dim3::Curve& rail, const Point3& p) { return geometry::distance(rail.project(p), p); }

TEST(RailInPlane, FindsWhereARailCrossesAPlane) {
    // The plane is given by a point and a normal of any length. An empty crossing means that the
    // rail must be reported as not meeting the plane.
    struct Case {
        const char* name;
        geometry::dim3::Curve rail;
        Point3 point;
        Vector3 normal;
        std::optional<Point3> crossing;
    };
    // The rail along (1, 2, 3) reaches x = 5 at (5, 10, 15), and a normal of length 7 must not
    // shift the result. The circle of radius 2 meets x = 1 twice, at y = -1.732 and y = 1.732, and
    // the row expects the crossing nearer to the plane's point (1, -5, 0). In the last two rows
    // the line stays 1 below its plane and the circle ends 1 short of x = 3.
    const std::vector<Case> cases{
        {"straight rail, unit normal", line_through({0, 0, 0}, {1, 2, 3}), {5, 5, 5}, {1, 0, 0}, Point3{5, 10, 15}},
        {"straight rail, long normal", line_through({1, 1, 1}, {0, 0, 1}), {0, 0, -2.5}, {0, 0, 7}, Point3{1, 1, -2.5}},
        {"straight rail, slanted plane", line_through({0, 0, 0}, {1, 0, 0}), {1, 1, 0}, {1, 1, 0}, Point3{2, 0, 0}},
        {"circular rail", circle_about({0, 0, 0}, 2.0), {1, -5, 0}, {1, 0, 0}, Point3{1, -std::sqrt(3.0), 0}},
        {"rail along the plane", line_through({0, 0, 0}, {1, 0, 0}), {0, 0, 1}, {0, 0, 1}, std::nullopt},
        {"circle short of the plane", circle_about({0, 0, 0}, 2.0), {3, 0, 0}, {1, 0, 0}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto found = rail_in_plane(row.rail, row.point, row.normal);
        // Comparing both flags fatally also protects the block below: once `found` holds a point,
        // the row's crossing is known to hold one too.
        ASSERT_EQ(found.has_value(), row.crossing.has_value());
        if (found) {
            EXPECT_NEAR(geometry::distance(*found, *row.crossing), 0.0, 1e-12);
        }
    }
}

TEST(SectionPoints, GivesTheRailsInThePlaneOrRefuses) {
    const auto corner = fixtures::box_corner(fixtures::block(2, 3, 4), {{{0, 0, 0}, {2, 0, 0}}}, {0, 0, 0},
                                             BlendKind::Round, 0.5);
    const auto& section = corner->sections[0];
    // The section plane goes through the vertex, here x = 0. The normal is deliberately not of
    // unit length, as only its direction may count.
    const auto found = section_points(corner->vertex(), section, {3, 0, 0});
    ASSERT_TRUE(found.has_value());
    // The round's feet at the vertex: 0.5 along y on z = 0, 0.5 along z on y = 0.
    for (int side = 0; side < 2; ++side) {
        const Point3 p = (*found)[side];
        EXPECT_NEAR(p.x, 0.0, 1e-12);
        EXPECT_NEAR(rail_gap(section.rails[side], p), 0.0, 1e-12);
        // The feet are (0, 0.5, 0) and (0, 0, 0.5). Their y + z is 0.5 in both cases, so the check
        // holds whichever side comes first, and the rail check above ties each foot to its own
        // side.
        EXPECT_NEAR(p.y + p.z, 0.5, 1e-12);
    }
    // With this normal the plane is y = 0, parallel to both rails, which run along x. The rail at
    // y = 0.5 never reaches it, so no pair of points exists.
    const auto along = section_points(corner->vertex(), section, {0, 1, 0});
    ASSERT_FALSE(along.has_value());
    EXPECT_EQ(along.error().display(), "vertex " + corner->vertex().key.debug() +
                                           " is not supported: a rail does not reach the section at its end");
}

TEST(SectionCurve, ChordsForChamfersAndBallArcsForRounds) {
    // The face x = 2 of this block has the outward normal (1, 0, 0).
    const auto corner = fixtures::box_corner(fixtures::block(2, 3, 3), {{{2, 0, 0}, {2, 3, 0}}}, {2, 0, 0},
                                             BlendKind::Round, 2.0);
    const auto face = builders::blend::fixtures::face_where(corner->model, [](const Point3& p) { return p.x == 2.0; });
    // The point b is the vertex itself, on the face x = 2. The ball that touches the face there
    // has its centre 2 along the normal, inwards at (0, 0, 0) for a convex blend and outwards at
    // (4, 0, 0) for a concave one.
    const Point3 b{2, 0, 0};
    const Frame frame = Frame::xyz();
    struct Case {
        const char* name;
        SectionShape shape;
        bool convex;
        Point3 c;
        std::optional<Point3> center;
    };
    // Each round's c is 2 from the expected centre and at a right angle to b as seen from it,
    // which makes the arc a quarter. In the concave row b - centre is (-2, 0, 0) and c - centre is
    // (0, 2, 0). The flag in the ring and swept shapes selects the chamfer when true, and rows
    // without a centre expect a straight chord.
    const std::vector<Case> cases{
        {"planar round", SectionShape::PlanarRound{{0, 0, 0}, {0, 0, 1}, 2.0}, true, {0, 2, 0}, Point3{0, 0, 0}},
        {"concave planar round",
         SectionShape::PlanarRound{{0, 0, 0}, {0, 0, 1}, 2.0},
         false,
         {4, 2, 0},
         Point3{4, 0, 0}},
        {"ring round", SectionShape::Ring{0, 1, false, 2.0}, true, {0, 0, 2}, Point3{0, 0, 0}},
        {"swept round", SectionShape::Swept{false, 2.0}, true, {0, -2, 0}, Point3{0, 0, 0}},
        {"planar chamfer", SectionShape::PlanarChamfer{frame}, true, {0, 2, 0}, std::nullopt},
        {"wall chamfer", SectionShape::WallChamfer{}, true, {1, 1, 1}, std::nullopt},
        {"ring chamfer", SectionShape::Ring{0, 1, true, 2.0}, true, {0, 2, 0}, std::nullopt},
        {"swept chamfer", SectionShape::Swept{true, 2.0}, true, {0, 2, 0}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Works on a copy, so that the shape and convexity of one row do not carry over into the
        // next.
        auto section = corner->sections[0];
        section.shape = row.shape;
        section.convex = row.convex;
        const auto curve = section_curve(corner->model, corner->vertex(), section, face, b, row.c);
        ASSERT_TRUE(curve.has_value()) << curve.error().display();
        EXPECT_NEAR(geometry::distance(at_fraction(*curve, 0.0), b), 0.0, 1e-12);
        EXPECT_NEAR(geometry::distance(at_fraction(*curve, 1.0), row.c), 0.0, 1e-12);
        if (row.center) {
            const auto* circle = curve->curve.get_if<Circle>();
            ASSERT_NE(circle, nullptr);
            EXPECT_NEAR(geometry::distance(circle->plane.frame.origin, *row.center), 0.0, 1e-12);
            EXPECT_DOUBLE_EQ(circle->radius, 2.0);
            // The difference is signed: the arc must run from b to c with a growing parameter and
            // take the short way. The long way round would give 3 pi / 2.
            EXPECT_NEAR(curve->interval.end.value - curve->interval.start.value, pi / 2, 1e-12);
            for (int k = 0; k <= 8; ++k) {
                EXPECT_NEAR(geometry::distance(at_fraction(*curve, k / 8.0), *row.center), 2.0, 1e-12);
            }
        } else {
            // A chamfer's section has to be a true line, not merely a curve with the right ends,
            // and its halfway parameter must fall on the midpoint of the chord.
            EXPECT_NE(curve->curve.get_if<geometry::dim3::Line>(), nullptr);
            EXPECT_NEAR(geometry::distance(at_fraction(*curve, 0.5), geometry::midpoint(b, row.c)), 0.0, 1e-12);
        }
    }
}

TEST(SectionCurve, RefusesPointsThatDoNotSpanAnArc) {
    const auto corner = fixtures::box_corner(fixtures::block(2, 3, 3), {{{2, 0, 0}, {2, 3, 0}}}, {2, 0, 0},
                                             BlendKind::Round, 2.0);
    const auto face = builders::blend::fixtures::face_where(corner->model, [](const Point3& p) { return p.x == 2.0; });
    const std::string refusal = "vertex " + corner->vertex().key.debug() +
                                " is not supported: its two blends do not meet in one section";
    // Starts from the same ball as above, centred at (0, 0, 0) with radius 2. The table keeps
    // plain pointers to these two sections, so they must outlive it.
    auto round = corner->sections[0];
    round.shape = SectionShape::PlanarRound{{0, 0, 0}, {0, 0, 1}, 2.0};
    auto chamfer = round;
    chamfer.shape = SectionShape::PlanarChamfer{Frame::xyz()};
    struct Case {
        const char* name;
        const section::edge_section::EdgeSection* section;
        Point3 c;
    };
    // The first point is 2.001 from the centre, just off the ball. The second is on the ball but
    // opposite b, so the three points lie on one line and fix no plane for the arc. The third
    // gives an arc of zero angle, and the last a chord without a direction.
    const std::vector<Case> cases{
        {"off the ball", &round, {0, 2.001, 0}},
        {"through the ball's centre from b", &round, {-2, 0, 0}},
        {"back at b", &round, {2, 0, 0}},
        {"chord of no length", &chamfer, {2, 0, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto curve = section_curve(corner->model, corner->vertex(), *row.section, face, {2, 0, 0}, row.c);
        ASSERT_FALSE(curve.has_value());
        EXPECT_EQ(curve.error().display(), refusal);
    }
}

// The slot solid's top straight edge and the tangent arc after it, rounded
// by `r` (sections made from the geometry), treated where they meet.
std::unique_ptr<Corner> slot_corner(double r) {
    model::Model model = builders::blend::fixtures::slot_solid();
    // Both keys are looked up before the model is moved into the corner. The arc has its centre at
    // (2, 1, 1) and radius 1, so at (2, 0, 1) it runs along x just like the straight edge.
    const auto straight = builders::blend::fixtures::edge_between(model, {0, 0, 1}, {2, 0, 1});
    const auto arc = builders::blend::fixtures::edge_between(model, {2, 0, 1}, {3, 1, 1});
    auto corner = fixtures::corner_of(std::move(model), {straight, arc}, {2, 0, 1});
    // Sections are found by edge index, so they must be appended in the network's own order. That
    // order need not be the one in which the edges were marked, hence the comparison by key.
    for (const auto& edge : corner->network.edges) {
        if (edge.key == straight) {
            corner->sections.push_back(fixtures::planar_section(corner->model, edge, BlendKind::Round, r));
        } else {
            corner->sections.push_back(fixtures::cap_ring_round(corner->model, edge, {2, 1, 1}, {0, 0, 1}, 1.0, r));
        }
    }
    return corner;
}

TEST(SmoothTreatment, ClosesTangentRoundsWithOneQuarterOfTheBall) {
    const double r = 0.25;
    const auto corner = slot_corner(r);
    const std::string before = builders::blend::fixtures::serialized(corner->model);
    // This ring starts with the two marked edges in slots 0 and 1, and the unblended vertical edge
    // follows them.
    const auto ring = corner->ring_from_marked_pair();
    const auto result = smooth(corner->context(), ring);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(builders::blend::fixtures::serialized(corner->model), before);

    // S on the top face, T on the vertical edge below the vertex.
    ASSERT_EQ(result->points.size(), 2U);
    EXPECT_NEAR(geometry::distance(result->points[0], {2, r, 1}), 0.0, 1e-9);
    EXPECT_NEAR(geometry::distance(result->points[1], {2, 0, 1 - r}), 0.0, 1e-9);
    ASSERT_EQ(result->joints.size(), 1U);
    const auto& joint = result->joints[0];
    EXPECT_EQ(joint.from, 0U);
    EXPECT_EQ(joint.to, 1U);
    // Unlike the joint of a run-out, this one crosses no face of the solid: it is the seam where
    // the two rounds meet.
    EXPECT_FALSE(joint.face.has_value());
    const auto* circle = joint.curve.curve.get_if<Circle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->radius, r, 1e-12);
    // The centre lies r inside both the top face and the wall, at (2, 0.25, 0.75). The samples
    // below must stay in the plane x = 2 and on the ball around it, which rules out a tilted arc
    // between the same ends.
    const Point3 center{2, r, 1 - r};
    EXPECT_NEAR(joint.curve.interval.end.value - joint.curve.interval.start.value, pi / 2, 1e-9);
    for (int k = 0; k <= 8; ++k) {
        const Point3 p = at_fraction(joint.curve, k / 8.0);
        EXPECT_NEAR(p.x, 2.0, 1e-12);
        EXPECT_NEAR(geometry::distance(p, center), r, 1e-9);
    }
    // Both ends close on the joint, each rail's end on its own rail.
    ASSERT_EQ(result->ends.size(), 2U);
    for (const auto& end : result->ends) {
        // Both ends use the same joint, and both walk it forwards, from the point on the top face
        // to the one below the vertex.
        EXPECT_EQ(end.path, (blend::JointPath{{0, false}}));
        EXPECT_EQ(end.at_end, corner->context().end_of(end.edge));
        for (int side = 0; side < 2; ++side) {
            EXPECT_NEAR(rail_gap(corner->sections[end.edge].rails[side], result->points[end.rails[side]]), 0.0, 1e-9);
        }
    }
    // Without this check, one edge closed twice would pass the loop above.
    EXPECT_NE(result->ends[0].edge, result->ends[1].edge);
    // Only the lower point falls on an edge that has to be cut. The upper one is inside the top
    // face, so it has no landing.
    ASSERT_EQ(result->landings.size(), 1U);
    EXPECT_EQ(result->landings[0].edge, builders::blend::fixtures::edge_between(corner->model, {2, 0, 0}, {2, 0, 1}));
    EXPECT_TRUE(result->patches.empty());
}

// Here the sections come from the solving fixture instead of being written down from the geometry.
// The plane x = 2 is square to the straight edge and to the arc's tangent at the vertex, so both
// sections must end in the same quarter circle.
TEST(SmoothTreatment, SolvedSectionsOfTheStraightEdgeAndItsArcShareTheEndSection) {
    const double r = 0.25;
    const auto corner = fixtures::solved_corner(builders::blend::fixtures::slot_solid(),
                                                {{{0, 0, 1}, {2, 0, 1}}, {{2, 0, 1}, {3, 1, 1}}}, {2, 0, 1},
                                                BlendKind::Round, r);
    const auto result = smooth(corner->context(), corner->ring_from_marked_pair());
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_NEAR(geometry::distance(result->points[0], {2, r, 1}), 0.0, 1e-9);
    EXPECT_NEAR(geometry::distance(result->points[1], {2, 0, 1 - r}), 0.0, 1e-9);
    const auto& arc = result->joints[0].curve;
    EXPECT_NEAR(arc.interval.end.value - arc.interval.start.value, pi / 2, 1e-9);
    for (int k = 0; k <= 8; ++k) {
        const Point3 p = at_fraction(arc, k / 8.0);
        EXPECT_NEAR(p.x, 2.0, 1e-9);
        EXPECT_NEAR(geometry::distance(p, {2, r, 1 - r}), r, 1e-9);
    }
}

TEST(SmoothTreatment, Refusals) {
    const double r = 0.25;
    // The edge indices, sides and key are read once from this corner and then applied to the fresh
    // corner of each row. That works because slot_corner builds the same corner every time for the
    // same radius.
    const auto reference = slot_corner(r);
    const std::string key = reference->vertex().key.debug();
    const auto ring = reference->ring_from_marked_pair();
    const std::size_t e0 = *ring[0].edge;
    const std::size_t e1 = *ring[1].edge;
    // Slot 0's face lies between the two blended edges, so it is the top. Going round, slot 1's
    // face is the wall under the second edge and slot 2's the wall under the first, which is why
    // the indices look crossed. The result says which of a section's two rails lies on that wall.
    const int wall0 = reference->context().side_on(e0, ring[2].face).value();
    const int wall1 = reference->context().side_on(e1, ring[1].face).value();
    struct Case {
        const char* name;
        std::function<void(Corner&)> change;
        std::string refusal;
    };
    // The rail in the second row stays in the plane x = 2.5 and runs along y, so it never reaches
    // the section plane x = 2. The callbacks capture by reference, which is fine as the indices
    // live until the end of the test.
    const std::vector<Case> cases{
        {"mixed convexity", [&](Corner& c) { c.sections[e1].convex = false; },
         "vertex " + key + " is not supported: a convex and a concave blend meet here"},
        {"a rail beside the section plane",
         [&](Corner& c) { c.sections[e0].rails[wall0] = line_through({2.5, 0, 0.75}, {0, 1, 0}); },
         "vertex " + key + " is not supported: a rail does not reach the section at its end"},
        {"rounds of different radius",
         [&](Corner& c) {
             // The arc's round now touches the top face at (2, 0.3, 1), while the straight edge's
             // still touches it at (2, 0.25, 1), so no single arc can close both.
             c.sections[e1] = fixtures::cap_ring_round(c.model, c.network.edges[e1], {2, 1, 1}, {0, 0, 1}, 1.0, 0.3);
         },
         "vertex " + key + " is not supported: its two blends do not meet in one section"},
        {"a round of no finite radius",
         [&](Corner& c) {
             // e0 is the straight edge's round or the arc's, whichever the ring starts with.
             auto& shape = c.sections[e0].shape.value;
             // Every ordered comparison with NaN is false, so a check of the form "off by more
             // than the tolerance" would not catch it. This row demands a refusal all the same.
             const double nan = std::numeric_limits<double>::quiet_NaN();
             // get_if returns null for a shape of another kind, so only the line that matches the
             // section changes anything.
             if (auto* round = std::get_if<SectionShape::PlanarRound>(&shape)) round->radius = nan;
             if (auto* ring_round = std::get_if<SectionShape::Ring>(&shape)) ring_round->amount = nan;
         },
         "vertex " + key + " is not supported: its two blends do not meet in one section"},
        {"landing below the edge beside",
         [&](Corner& c) {
             // Both wall rails move down together and still agree on the point (2, 0, -0.5).
             // Moving just one would leave them crossing the plane x = 2 at different heights. The
             // vertical edge runs from z = 0 to z = 1, so that point is beyond its lower end.
             c.sections[e0].rails[wall0] = line_through({0, 0, -0.5}, {1, 0, 0});
             c.sections[e1].rails[wall1] = circle_about({2, 1, -0.5}, 1.0);
         },
         "the blend does not fit at vertex " + key + ": a rail runs off the edge beside it"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, because the change is made in the corner's own sections.
        auto corner = slot_corner(r);
        row.change(*corner);
        const auto result = smooth(corner->context(), corner->ring_from_marked_pair());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), row.refusal);
    }
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::smooth
