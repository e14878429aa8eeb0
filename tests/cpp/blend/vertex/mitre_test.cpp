/*
 * Checks the joint that closes two blends meeting at a vertex where a third, unblended edge also
 * arrives. A fixture builds a solid corner with a section per blended edge, its ring is rotated so
 * that slots 0 and 1 hold the blended edges and slot 2 the third, and mitre() turns corner and
 * ring into points, a joint, ends and a landing, or an error. In a good result point 0 (S) is
 * where the rails cross on the shared face and point 1 (T) is where the outer rails reach the
 * third edge. The refusal tests alter sections after the corner is built, so they depend on
 * sections staying parallel to the network's edges. Several tests also serialize the model before
 * and after, because a mitre must only compute and never edit.
 */
#include "blend/vertex/mitre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "blend/vertex/vertex_fixtures.h"
#include "geometry/dim3/ellipse.h"

namespace vorel::builders::blend::vertex::mitre {
namespace {

using builders::blend::fixtures::edge_between;
using builders::blend::fixtures::serialized;
using fixtures::Corner;
using fixtures::line_through;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;
using section::edge_section::SectionShape;

// Interpolates the curve parameter, not arc length: 0 gives the start of the trimmed interval and
// 1 its end, whichever way the interval runs.
Point3 at_fraction(const TrimmedCurve& curve, double f) {
    return curve.curve.point_at(curve.interval.start.value +
                                f * (curve.interval.end.value - curve.interval.start.value));
}

// Removes the part of the offset that runs along the axis and measures the rest, so `unit` must
// have length one. For p = (0.5, 0.5, 0) and an axis along x through (0, 0.5, 0.5), the offset
// (0.5, 0, -0.5) becomes (0, 0, -0.5), a distance of 0.5.
double distance_to_axis(const Point3& p, const Point3& origin, const Vector3& unit) {
    const Vector3 offset = p - origin;
    return (offset - dot(offset, unit) * unit).length();
}

// The corner at the origin of the block [0,2] x [0,3] x [0,4] with its edges
// along x and y blended, by `second` along y when given.
std::unique_ptr<Corner> two_edges(BlendKind kind, double amount, std::optional<double> second = std::nullopt) {
    auto corner = fixtures::box_corner(fixtures::block(2, 3, 4), {{{0, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 3, 0}}},
                                       {0, 0, 0}, kind, amount);
    // Both edges start with the same amount, and only the section of the y edge is replaced here.
    // The edge is found by key because its place in the network need not follow the order in which
    // the edges were given; sections[k] belongs to network.edges[k].
    if (second) {
        const auto along_y = edge_between(corner->model, {0, 0, 0}, {0, 3, 0});
        for (std::size_t k = 0; k < corner->network.edges.size(); ++k) {
            if (corner->network.edges[k].key != along_y) continue;
            corner->sections[k] = fixtures::planar_section(corner->model, corner->network.edges[k], kind, *second);
        }
    }
    return corner;
}

// Both ends close on the one joint from S to T, each rail ending on its
// own rail; T lands on the third edge.
void expect_mitre_form(const Corner& corner, const std::vector<network::RingSlot>& ring,
                       const blend::VertexBlend& result) {
    // The counts are asserted before anything is indexed. A failed ASSERT leaves this helper only,
    // not the test that called it.
    ASSERT_EQ(result.points.size(), 2U);
    ASSERT_EQ(result.joints.size(), 1U);
    EXPECT_EQ(result.joints[0].from, 0U);
    EXPECT_EQ(result.joints[0].to, 1U);
    EXPECT_FALSE(result.joints[0].face.has_value());
    EXPECT_NEAR(geometry::distance(at_fraction(result.joints[0].curve, 0.0), result.points[0]), 0.0, 1e-9);
    EXPECT_NEAR(geometry::distance(at_fraction(result.joints[0].curve, 1.0), result.points[1]), 0.0, 1e-9);
    ASSERT_EQ(result.ends.size(), 2U);
    // A blended slot holds an index that serves both network.edges and sections, while the third
    // edge is compared further down by its model key.
    EXPECT_EQ(result.ends[0].edge, *ring[0].edge);
    EXPECT_EQ(result.ends[1].edge, *ring[1].edge);
    for (const auto& end : result.ends) {
        EXPECT_EQ(end.at_end, corner.context().end_of(end.edge));
        // The path is the single joint 0, walked from the point of rail 0 to the point of rail 1.
        // With rails {0, 1} it runs forwards, S to T; with {1, 0} it starts at T, so the step must
        // be reversed.
        EXPECT_EQ(end.path, (blend::JointPath{{0, end.rails[0] != 0}}));
        for (int side = 0; side < 2; ++side) {
            const auto& rail = corner.sections[end.edge].rails[side];
            // end.rails[side] is an index into the result's points. A point that projects onto
            // itself lies on the rail, so this ties each side of the end to the rail of that same
            // side.
            const Point3 p = result.points[end.rails[side]];
            EXPECT_NEAR(geometry::distance(rail.project(p), p), 0.0, 1e-9);
        }
    }
    ASSERT_EQ(result.landings.size(), 1U);
    EXPECT_EQ(result.landings[0].edge, ring[2].edge_key);
    // Compared exactly, without a tolerance: the landing has to be the very point the joint ends
    // at, or the third edge and the joint would not share a vertex.
    EXPECT_EQ(result.landings[0].point, result.points[1]);
    EXPECT_TRUE(result.patches.empty());
}

TEST(Mitre, TwoChamfersMeetOnAStraightMitre) {
    const double d = 0.5;
    const auto corner = two_edges(BlendKind::Bevel, d);
    const std::string before = serialized(corner->model);
    const auto ring = corner->ring_from_marked_pair();
    const auto result = mitre(corner->context(), ring);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(serialized(corner->model), before);
    expect_mitre_form(*corner, ring, *result);
    // The inner rails meet on the bottom face, the outer ones land on the
    // vertical edge.
    EXPECT_NEAR(geometry::distance(result->points[0], {d, d, 0}), 0.0, 1e-12);
    // With d = 0.5 the chamfer planes are y + z = 0.5 and x + z = 0.5. They share the line x = y,
    // z = 0.5 - x, which runs from (0.5, 0.5, 0) to (0, 0, 0.5).
    EXPECT_NEAR(geometry::distance(result->points[1], {0, 0, d}), 0.0, 1e-12);
    EXPECT_NE(result->joints[0].curve.curve.get_if<geometry::dim3::Line>(), nullptr);
    EXPECT_EQ(ring[2].edge_key, edge_between(corner->model, {0, 0, 0}, {0, 0, 4}));
}

// The two cylinders have equal radius and their axes cross at (r, r, r), so they meet in plane
// curves. The plane x = y cuts each axis at 45 degrees, which keeps the minor radius at r and
// stretches the major one to r / sin 45°, about 0.707 for r = 0.5.
TEST(Mitre, TwoRoundsMeetOnAnEllipticArcInTheBisectingPlane) {
    const double r = 0.5;
    const auto corner = two_edges(BlendKind::Round, r);
    const auto ring = corner->ring_from_marked_pair();
    const auto result = mitre(corner->context(), ring);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    expect_mitre_form(*corner, ring, *result);
    EXPECT_NEAR(geometry::distance(result->points[0], {r, r, 0}), 0.0, 1e-12);
    EXPECT_NEAR(geometry::distance(result->points[1], {0, 0, r}), 0.0, 1e-12);
    const auto& arc = result->joints[0].curve;
    const auto* ellipse = arc.curve.get_if<geometry::dim3::Ellipse>();
    ASSERT_NE(ellipse, nullptr);
    EXPECT_NEAR(ellipse->major_radius, r * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(ellipse->minor_radius, r, 1e-12);
    // Every point lies on both cylinders and in the plane x = y.
    for (int k = 0; k <= 16; ++k) {
        const Point3 p = at_fraction(arc, k / 16.0);
        EXPECT_NEAR(distance_to_axis(p, {0, r, r}, {1, 0, 0}), r, 1e-12);
        EXPECT_NEAR(distance_to_axis(p, {r, 0, r}, {0, 1, 0}), r, 1e-12);
        EXPECT_NEAR(p.x, p.y, 1e-12);
    }
    // The arc that bulges towards the vertex.
    const Point3 middle = at_fraction(arc, 0.5);
    // The ellipse is centred at (r, r, r), about 0.866 from the vertex. Halfway in angle along the
    // short arc each coordinate is r - r / √2, about 0.146, which is about 0.254 from the vertex.
    // The long way round between the same ends has its middle beyond the centre and would fail
    // here.
    EXPECT_LT(geometry::distance(middle, {0, 0, 0}), geometry::distance(Point3{r, r, r}, {0, 0, 0}));
}

// Repeats the two cases above with sections from solved_corner instead of box_corner, and expects
// the same S and T from them.
TEST(Mitre, SolvedBoxSectionsMeetOnTheMitre) {
    const double amount = 0.5;
    for (const BlendKind kind : {BlendKind::Bevel, BlendKind::Round}) {
        SCOPED_TRACE(kind == BlendKind::Bevel ? "chamfers" : "rounds");
        const auto corner = fixtures::solved_corner(fixtures::block(2, 3, 4),
                                                    {{{0, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 3, 0}}}, {0, 0, 0}, kind,
                                                    amount);
        const auto ring = corner->ring_from_marked_pair();
        const auto result = mitre(corner->context(), ring);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        expect_mitre_form(*corner, ring, *result);
        EXPECT_NEAR(geometry::distance(result->points[0], {amount, amount, 0}), 0.0, 1e-12);
        EXPECT_NEAR(geometry::distance(result->points[1], {0, 0, amount}), 0.0, 1e-12);
        const Point3 middle = at_fraction(result->joints[0].curve, 0.5);
        EXPECT_NEAR(middle.x, middle.y, 1e-12);
        // Only rounds have an axis to measure from; for chamfers the check that the middle lies in
        // the plane x = y is enough.
        if (kind == BlendKind::Round) {
            EXPECT_NEAR(distance_to_axis(middle, {0, amount, amount}, {1, 0, 0}), amount, 1e-12);
            EXPECT_NEAR(distance_to_axis(middle, {amount, 0, amount}, {0, 1, 0}), amount, 1e-12);
        }
    }
}

// The first blend reaches the third edge at z = 0.5 and the other at z = `second`, so the gap
// between the landings is the difference of the two amounts. The rows bracket the tolerance
// between 2e-5 and 4e-5.
TEST(Mitre, LandingsApartWithinTheToleranceStillMeet) {
    struct Case {
        const char* name;
        double second;
        bool meets;
    };
    const std::vector<Case> cases{
        {"equal", 0.5, true},
        {"2e-5 apart", 0.5 + 2e-5, true},
        {"4e-5 apart", 0.5 + 4e-5, false},
        {"0.1 apart", 0.6, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto corner = two_edges(BlendKind::Bevel, 0.5, row.second);
        const auto result = mitre(corner->context(), corner->ring_from_marked_pair());
        EXPECT_EQ(result.has_value(), row.meets);
        // error() may only be read when there is no value, so a wrongly accepted row fails on the
        // check above and skips the message.
        if (!row.meets && !result) {
            EXPECT_EQ(result.error().display(),
                      "vertex " + corner->vertex().key.debug() +
                          " is not supported: its two blends land apart on the edge between them, which needs a patch");
        }
    }
}

// Each row makes a corner, spoils one or two things in its sections and names the reason expected.
// Apart from the spoilt parts the sections stay consistent, so the reason can be traced to the
// change.
TEST(Mitre, Refusals) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Corner>()> make;
        // Changes the sections of slot 0 and slot 1 of the rotated ring.
        std::function<void(Corner&, std::size_t, std::size_t)> change;
        std::string reason;
    };
    const auto rounds = [] { return two_edges(BlendKind::Round, 0.5); };
    const auto chamfers = [] { return two_edges(BlendKind::Bevel, 0.5); };
    const auto reshape = [](SectionShape shape) {
        // Captures the shape by copy, since the returned function runs after reshape has returned.
        // Only the shape changes; rails and surface stay as they were.
        return [=](Corner& c, std::size_t, std::size_t e1) { c.sections[e1].shape = shape; };
    };
    // The rail of `edge` on the face shared by both.
    const auto shared_rail = [](Corner& c, std::size_t edge) -> geometry::dim3::Curve& {
        // ring[0].face is the face between the two blended edges, and side_on says which of the
        // edge's two rails lies on it. The returned reference points into c.sections, so it holds
        // only while that vector is not resized.
        const auto ring = c.ring_from_marked_pair();
        return c.sections[edge].rails[c.context().side_on(edge, ring[0].face).value()];
    };
    const std::vector<Case> cases{
        {"round with a swept section", rounds, reshape(SectionShape::Swept{false, 0.5}),
         "these two blends have no mitre"},
        {"round with a ring section", rounds, reshape(SectionShape::Ring{0, 1, false, 0.5}),
         "these two blends have no mitre"},
        {"round with a chamfer", rounds, reshape(SectionShape::PlanarChamfer{geometry::dim3::Frame::xyz()}),
         "these two blends have no mitre"},
        {"chamfer with a wall chamfer", chamfers,
         [](Corner& c, std::size_t, std::size_t e1) {
             // Offsets that move the edge onto its rails, as a wall chamfer's do.
             const Point3 vertex = c.vertex().point;
             const auto& rails = c.sections[e1].rails;
             c.sections[e1].shape = SectionShape::WallChamfer{
                 .offsets = {rails[0].project(vertex) - vertex, rails[1].project(vertex) - vertex}};
         },
         "these two blends have no mitre"},
        {"rounds of different radius", rounds,
         [](Corner& c, std::size_t, std::size_t e1) {
             // The rails are left alone, so the landings still agree and only the radii differ. A
             // difference of 1e-7 is refused although landings may be 2e-5 apart.
             std::get_if<SectionShape::PlanarRound>(&c.sections[e1].shape.value)->radius = 0.5 + 1e-7;
         },
         "rounds of different radius meet here"},
        {"a round of no finite radius", rounds,
         [](Corner& c, std::size_t e0, std::size_t) {
             // NaN compares false with everything, so the radii must be tested for being close
             // rather than for being apart; the second form would let this row through.
             std::get_if<SectionShape::PlanarRound>(&c.sections[e0].shape.value)
                 ->radius = std::numeric_limits<double>::quiet_NaN();
         },
         "rounds of different radius meet here"},
        {"axes passing each other", rounds,
         [](Corner& c, std::size_t, std::size_t e1) {
             // The axes are perpendicular and crossed at height 0.5. Lifting one by 0.1 makes them
             // pass each other with that gap, while the radii stay equal.
             std::get_if<SectionShape::PlanarRound>(&c.sections[e1].shape.value)->origin.z += 0.1;
         },
         "its rounds' axes do not meet"},
        {"rails meeting off the cylinders", rounds,
         [&](Corner& c, std::size_t e0, std::size_t e1) {
             const auto move = [](geometry::dim3::Curve& rail) {
                 auto* line = std::get_if<geometry::dim3::Line>(&rail.value);
                 const Vector3 d = line->axis.direction;
                 // Swapping x and y turns a direction along one axis into one along the other, so
                 // each rail slides sideways within the bottom face. The rails still cross, but
                 // 0.1 off in x and in y, and that point is √(0.1² + 0.5²), about 0.51, from each
                 // axis instead of 0.5.
                 line->axis.origin = line->axis.origin + 0.1 * Vector3{d.y, d.x, 0};
             };
             move(shared_rail(c, e0));
             move(shared_rail(c, e1));
         },
         "its rounds do not meet along one curve"},
        {"curved rail on the shared face", rounds,
         [&](Corner& c, std::size_t e0, std::size_t) {
             // A rail is replaced by a circle while the shape stays a planar round, so the refusal
             // has to come from looking at the rail's own curve.
             shared_rail(c, e0) = geometry::dim3::Circle{geometry::dim3::Plane{geometry::dim3::Frame::xyz()}, 1.0};
         },
         "only straight rails are mitred"},
        {"parallel rails on the shared face", rounds,
         [&](Corner& c, std::size_t e0, std::size_t e1) { shared_rail(c, e1) = shared_rail(c, e0); },
         "its rails on the shared face do not meet"},
        {"a convex and a concave blend, checked first", rounds,
         [&](Corner& c, std::size_t e0, std::size_t e1) {
             // This row has two reasons to be refused. The curved rail alone gives "only straight
             // rails are mitred", so getting the convexity reason instead pins the order of the
             // checks.
             c.sections[e1].convex = false;
             shared_rail(c, e0) = geometry::dim3::Circle{geometry::dim3::Plane{geometry::dim3::Frame::xyz()}, 1.0};
         },
         "a convex and a concave blend meet here"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto corner = row.make();
        const auto ring = corner->ring_from_marked_pair();
        // The ring is taken before the change and stays valid, because the rows alter sections
        // only and the ring's indices refer to the network.
        row.change(*corner, *ring[0].edge, *ring[1].edge);
        const std::string before = serialized(corner->model);
        const auto result = mitre(corner->context(), ring);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(),
                  "vertex " + corner->vertex().key.debug() + " is not supported: " + row.reason);
        EXPECT_EQ(serialized(corner->model), before);
    }
}

// The slot solid's top straight edge and the vertical edge at its end,
// rounded, where the third edge is the tangent arc: both rails on the flat
// wall between them are lines that meet, but the edge beside is curved.
TEST(Mitre, ACurvedThirdEdgeIsRefused) {
    const double r = 0.25;
    model::Model model = builders::blend::fixtures::slot_solid();
    // The keys are looked up before the model is moved into the corner; from then on the solid is
    // reached through corner->model.
    const auto top = edge_between(model, {0, 0, 1}, {2, 0, 1});
    const auto vertical = edge_between(model, {2, 0, 0}, {2, 0, 1});
    auto corner = fixtures::corner_of(std::move(model), {top, vertical}, {2, 0, 1});
    const auto wall = builders::blend::fixtures::face_where(corner->model, [](const Point3& p) { return p.y == 0.0; });
    // Sections are appended in the order of network.edges, as they are looked up by the same
    // index.
    for (const auto& edge : corner->network.edges) {
        if (edge.key == top) {
            corner->sections.push_back(fixtures::planar_section(corner->model, edge, BlendKind::Round, r));
            continue;
        }
        // A round along the vertical edge, its rail on the flat wall at x =
        // 2 - r and its other rail r along the arc's tangent.
        const int flat = edge.faces[0].face == wall ? 0 : 1;
        // With r = 0.25 the axis stands at (1.75, 0.25), which is r from the wall y = 0 and r from
        // the tangent line x = 2. The round therefore touches them at (1.75, 0) and (2, 0.25),
        // where the two rails stand.
        const Point3 axis{2 - r, r, 0};
        section::edge_section::EdgeSection section{
            .rails = {line_through({2 - r, 0, 0}, {0, 0, 1}), line_through({2, r, 0}, {0, 0, 1})},
            .shape = SectionShape::PlanarRound{axis, {0, 0, 1}, r},
            .surface = geometry::dim3::Cylinder{geometry::dim3::Frame::from_xz(axis, Vector3{1, 0, 0},
                                                                               Vector3{0, 0, 1}),
                                                r},
            .convex = true,
        };
        // rails[i] has to lie on faces[i] of the edge. The rails were written with the wall first,
        // so they change places when the wall is the edge's second face.
        if (flat == 1) std::swap(section.rails[0], section.rails[1]);
        corner->sections.push_back(section);
    }
    const auto ring = corner->ring_from_marked_pair();
    // Confirms that the shared face is the flat wall, where both rails are straight, so that the
    // refusal below comes from the third edge and not from a rail.
    ASSERT_EQ(ring[0].face, wall);
    const auto result = mitre(corner->context(), ring);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(),
              "vertex " + corner->vertex().key.debug() + " is not supported: an edge around it is not straight");
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::mitre
