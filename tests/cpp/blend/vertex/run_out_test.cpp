/*
 * Checks how a single blended edge is ended by running it out onto the face opposite it at a
 * corner. The tests build a corner with one marked edge and its section, take the ring of edges
 * and faces that starts at that edge, and hand both to run_out. Successful results go through one
 * shared check of points, landings, joint and end, and are then compared with curves worked out by
 * hand: a segment for a chamfer, a circular or elliptic arc for a round. The last test feeds in
 * corners and rings that must be refused and compares the exact message.
 */
#include "blend/vertex/run_out.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "blend/vertex/vertex_fixtures.h"
#include "geometry/dim3/ellipse.h"

namespace vorel::builders::blend::vertex::run_out {
namespace {

using builders::blend::fixtures::edge_between;
using builders::blend::fixtures::serialized;
using fixtures::Corner;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;
using section::edge_section::SectionShape;

constexpr double pi = std::numbers::pi;

// Interpolates the parameter, not the arc length: 0 gives the start of the interval, 1 its end,
// and an interval that runs downwards works the same way. On a circle 0.5 is therefore the middle
// of the arc, but on an ellipse it need not halve the length.
Point3 at_fraction(const TrimmedCurve& curve, double f) {
    return curve.curve.point_at(curve.interval.start.value +
                                f * (curve.interval.end.value - curve.interval.start.value));
}

// Removes the part of the offset that runs along the axis and measures what is left, so `unit`
// must have length 1. With the axis through the origin along x, the point (7, 3, 4) leaves (0, 3,
// 4) and gives 5.
double distance_to_axis(const Point3& p, const Point3& origin, const Vector3& unit) {
    const Vector3 offset = p - origin;
    return (offset - dot(offset, unit) * unit).length();
}

// The common form of a run-out: two landings on the two unblended edges,
// one joint across the third face from one to the other following the
// face's loop, and the blend's end closed by it with each rail ending on
// its own rail.
void expect_run_out_form(const Corner& corner, const std::vector<network::RingSlot>& ring,
                         const blend::VertexBlend& result) {
    // The size checks are fatal because the lines after them index these vectors. A fatal failure
    // leaves only this helper, and the calling test carries on.
    ASSERT_EQ(result.points.size(), 2U);
    ASSERT_EQ(result.landings.size(), 2U);
    // The ring starts at the blended edge, so slots 1 and 2 hold the two unblended edges. The
    // landings must come in that order, each sharing its position with the point of the same
    // index.
    EXPECT_EQ(result.landings[0].edge, ring[1].edge_key);
    EXPECT_EQ(result.landings[1].edge, ring[2].edge_key);
    EXPECT_EQ(result.landings[0].point, result.points[0]);
    EXPECT_EQ(result.landings[1].point, result.points[1]);
    ASSERT_EQ(result.joints.size(), 1U);
    const auto& joint = result.joints[0];
    ASSERT_TRUE(joint.face.has_value());
    // The face in slot 1 lies between the edges of slots 1 and 2, which makes it the one face here
    // that does not touch the blended edge.
    EXPECT_EQ(joint.face->face, ring[1].face);
    // `from` and `to` are indices into the points, so the curve has to start and finish at the
    // points that the joint names.
    EXPECT_NEAR(geometry::distance(at_fraction(joint.curve, 0.0), result.points[joint.from]), 0.0, 1e-9);
    EXPECT_NEAR(geometry::distance(at_fraction(joint.curve, 1.0), result.points[joint.to]), 0.0, 1e-9);
    // Across a convex corner the face's outer loop turns left about its
    // outward normal.
    const Point3 vertex = corner.vertex().point;
    const Vector3 normal = fixtures::outward_normal(corner.model, ring[1].face);
    // For the box with distance 0.5 the face is x = 0 with normal (-1, 0, 0). Going from (0, 0.5,
    // 0) past the origin to (0, 0, 0.5), the cross product is (-0.25, 0, 0) and the result 0.25.
    // The opposite direction would give -0.25 and fail.
    EXPECT_GT(dot(cross(vertex - result.points[joint.from], result.points[joint.to] - vertex), normal), 0.0);
    ASSERT_EQ(result.ends.size(), 1U);
    const auto& end = result.ends[0];
    EXPECT_EQ(end.edge, *ring[0].edge);
    EXPECT_EQ(end.at_end, corner.context().end_of(end.edge));
    ASSERT_EQ(end.path.size(), 1U);
    EXPECT_EQ(end.path[0].joint, 0U);
    // The path is walked from rail 0 to rail 1, while the joint's own direction is fixed by the
    // face's loop. The flag must be set exactly when the joint does not start at rail 0's point.
    EXPECT_EQ(end.path[0].reversed, joint.from != end.rails[0]);
    for (int side = 0; side < 2; ++side) {
        // The end's edge number also indexes the corner's sections. A point that equals its own
        // projection lies on the rail, so swapped rail ends would show up here.
        const auto& rail = corner.sections[end.edge].rails[side];
        const Point3 p = result.points[end.rails[side]];
        EXPECT_NEAR(geometry::distance(rail.project(p), p), 0.0, 1e-9);
    }
    EXPECT_TRUE(result.patches.empty());
}

TEST(RunOut, ChamferOfABoxEdgeClosesWithTheSegmentBetweenItsLandings) {
    const double d = 0.5;
    const auto corner = fixtures::box_corner(fixtures::block(2, 3, 4), {{{0, 0, 0}, {2, 0, 0}}}, {0, 0, 0},
                                             BlendKind::Bevel, d);
    // Taken before the call and compared after it, because run_out has to describe the change in
    // its result and leave the model as it was.
    const std::string before = serialized(corner->model);
    const auto ring = corner->ring_from_marked();
    const auto result = run_out(corner->context(), ring);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(serialized(corner->model), before);
    expect_run_out_form(*corner, ring, *result);
    // The landings lie at the distance along the two other edges.
    const auto along_y = edge_between(corner->model, {0, 0, 0}, {0, 3, 0});
    // Looked up by edge rather than by position, so this check does not depend on which of the two
    // edges comes first in the ring.
    for (const auto& landing : result->landings) {
        const Point3 expected = landing.edge == along_y ? Point3{0, d, 0} : Point3{0, 0, d};
        EXPECT_NEAR(geometry::distance(landing.point, expected), 0.0, 1e-12);
    }
    const auto* line = result->joints[0].curve.curve.get_if<geometry::dim3::Line>();
    ASSERT_NE(line, nullptr);
    // The line's scale is expected to equal the distance between the landings (0, 0.5, 0) and (0,
    // 0, 0.5), about 0.7071.
    EXPECT_NEAR(line->scale, d * std::sqrt(2.0), 1e-12);
}

TEST(RunOut, RoundOfABoxEdgeClosesWithAQuarterCircleAboutItsAxis) {
    const double r = 0.5;
    const auto corner = fixtures::box_corner(fixtures::block(2, 3, 4), {{{0, 0, 0}, {2, 0, 0}}}, {0, 0, 0},
                                             BlendKind::Round, r);
    const auto ring = corner->ring_from_marked();
    const auto result = run_out(corner->context(), ring);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    expect_run_out_form(*corner, ring, *result);
    const auto& arc = result->joints[0].curve;
    const auto* circle = arc.curve.get_if<geometry::dim3::Circle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->radius, r);
    // Centred where the axis (x, r, r) pierces the face x = 0.
    EXPECT_NEAR(geometry::distance(circle->plane.frame.origin, {0, r, r}), 0.0, 1e-12);
    // The absolute value accepts an arc that runs either way through its parameter, yet still
    // rejects the remaining three quarters of the circle, which would span 3 pi / 2.
    EXPECT_NEAR(std::abs(arc.interval.end.value - arc.interval.start.value), pi / 2, 1e-12);
    // The quarter that bulges towards the vertex.
    const double inset = r - r * std::sqrt(0.5);
    // With r = 0.5 the inset is about 0.146. That point lies r away from the centre (0, 0.5, 0.5)
    // along the diagonal towards the origin.
    EXPECT_NEAR(geometry::distance(at_fraction(arc, 0.5), {0, inset, inset}), 0.0, 1e-12);
}

// The prism over the quadrilateral (0,0) (4,0) (4,3) (1,3), 2 high: at the
// origin its bottom and its wall y = 0 meet square, and its wall through
// (0,0) and (1,3) is tilted to the edge between them.
model::Model slanted_prism() {
    // The last side, from (1, 3) back to (0, 0), is the slanted one. It becomes the wall y = 3x,
    // onto which the round along y = 0 runs out.
    const std::array<Point3, 4> outline{{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {1, 3, 0}}};
    auto face = modeling::polygon_with(outline).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0, 0, 2}).has_value());
    // A member of a local variable is not moved implicitly on return, so without the explicit move
    // the whole model would be copied.
    return std::move(face.model);
}

TEST(RunOut, RoundCutByATiltedFaceClosesWithTheEllipticArcNearerTheVertex) {
    const double r = 0.5;
    const auto corner = fixtures::box_corner(slanted_prism(), {{{0, 0, 0}, {4, 0, 0}}}, {0, 0, 0}, BlendKind::Round, r);
    const auto ring = corner->ring_from_marked();
    const auto result = run_out(corner->context(), ring);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    expect_run_out_form(*corner, ring, *result);
    // The rails land where y = r meets the bottom edge y = 3x and where
    // z = r meets the vertical edge.
    const auto bottom_edge = edge_between(corner->model, {0, 0, 0}, {1, 3, 0});
    // For r = 0.5 the landings are (1/6, 0.5, 0) and (0, 0, 0.5). Both satisfy y = 3x, the plane
    // of the tilted wall.
    for (const auto& landing : result->landings) {
        const Point3 expected = landing.edge == bottom_edge ? Point3{r / 3, r, 0} : Point3{0, 0, r};
        EXPECT_NEAR(geometry::distance(landing.point, expected), 0.0, 1e-12);
    }
    const auto& arc = result->joints[0].curve;
    const auto* ellipse = arc.curve.get_if<geometry::dim3::Ellipse>();
    ASSERT_NE(ellipse, nullptr);
    // The wall's normal makes an angle of cosine 3 / sqrt(10) with the axis.
    EXPECT_NEAR(ellipse->major_radius, r * std::sqrt(10.0) / 3.0, 1e-12);
    EXPECT_NEAR(ellipse->minor_radius, r, 1e-12);
    // The two radii alone would not fix where the ellipse lies. Each sample must therefore be on
    // the cylinder around the blend's axis and in the wall's plane at once, which leaves only
    // their intersection.
    const Vector3 wall_normal = Vector3{-3, 1, 0} / std::sqrt(10.0);
    double turned = 0.0;
    Point3 previous = at_fraction(arc, 0.0);
    for (int k = 1; k <= 32; ++k) {
        const Point3 p = at_fraction(arc, k / 32.0);
        EXPECT_NEAR(distance_to_axis(p, {0, r, r}, {1, 0, 0}), r, 1e-12);
        EXPECT_NEAR(dot(p - Point3{0, 0, 0}, wall_normal), 0.0, 1e-12);
        const Vector3 a{0, previous.y - r, previous.z - r};
        const Vector3 b{0, p.y - r, p.z - r};
        // Adds up the signed angle about the x axis from one sample to the next, after dropping
        // the x part. Comparing just the two ends could not tell a quarter turn from the three
        // quarters the other way round, but the sum gives pi / 2 for one and 3 pi / 2 for the
        // other. The 32 steps average about 0.05 radians, far below the half turn at which atan2
        // would wrap.
        turned += std::atan2(cross(a, b).x, dot(a, b));
        previous = p;
    }
    // A quarter turn about the axis: the short way, past the vertex side.
    EXPECT_NEAR(std::abs(turned), pi / 2, 1e-9);
}

// Repeats the box checks with sections from the solving fixture, for both kinds. The landings are
// the same for chamfer and round, since at a right angle a round of radius 0.5 also touches the
// faces 0.5 from the edge.
TEST(RunOut, SolvedBoxSectionsRunOutOntoTheThirdFace) {
    const double amount = 0.5;
    for (const BlendKind kind : {BlendKind::Bevel, BlendKind::Round}) {
        SCOPED_TRACE(kind == BlendKind::Bevel ? "chamfer" : "round");
        const auto corner = fixtures::solved_corner(fixtures::block(2, 3, 4), {{{0, 0, 0}, {2, 0, 0}}}, {0, 0, 0}, kind,
                                                    amount);
        const auto ring = corner->ring_from_marked();
        const auto result = run_out(corner->context(), ring);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        expect_run_out_form(*corner, ring, *result);
        const auto along_y = edge_between(corner->model, {0, 0, 0}, {0, 3, 0});
        for (const auto& landing : result->landings) {
            const Point3 expected = landing.edge == along_y ? Point3{0, amount, 0} : Point3{0, 0, amount};
            EXPECT_NEAR(geometry::distance(landing.point, expected), 0.0, 1e-12);
        }
        const Point3 middle = at_fraction(result->joints[0].curve, 0.5);
        // The middle tells the two kinds apart: the chord's midpoint is at (0, 0.25, 0.25), the
        // arc's at about (0, 0.146, 0.146), nearer to the vertex.
        const double inset = kind == BlendKind::Bevel ? amount / 2 : amount - amount * std::sqrt(0.5);
        EXPECT_NEAR(geometry::distance(middle, {0, inset, inset}), 0.0, 1e-12);
    }
}

TEST(RunOut, Refusals) {
    // The expected messages contain the vertex key and are put together before any row has built
    // its corner, so the key is read from a probe. This relies on every block in the table giving
    // its origin vertex the same key, whatever its width.
    const std::string key_of_origin = [] {
        const auto probe = fixtures::box_corner(fixtures::block(2, 3, 4), {{{0, 0, 0}, {2, 0, 0}}}, {0, 0, 0},
                                                BlendKind::Round, 0.5);
        return probe->vertex().key.debug();
    }();
    // Each row holds a factory instead of a finished corner, so a corner is built when its row
    // runs and no change leaks into another row.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Corner>()> make;
        // Applied to the rotated ring before the treatment runs.
        std::function<void(std::vector<network::RingSlot>&)> ring_change;
        std::string refusal;
    };
    // The inner lambda outlives this call, so it has to capture the arguments by value. `width` is
    // the length of the edge along y beside the blend, which limits how far a rail may land.
    const auto box_with = [](double width, BlendKind kind, double amount) {
        return [=] {
            return fixtures::box_corner(fixtures::block(2, width, 4), {{{0, 0, 0}, {2, 0, 0}}}, {0, 0, 0}, kind,
                                        amount);
        };
    };
    // Replaces only the shape and keeps the rails of the 0.5 round, so the sections still land on
    // the neighbouring edges and the shape alone is at odds with the corner.
    const auto reshaped = [](SectionShape shape) {
        return [=] {
            auto corner = fixtures::box_corner(fixtures::block(2, 3, 4), {{{0, 0, 0}, {2, 0, 0}}}, {0, 0, 0},
                                               BlendKind::Round, 0.5);
            corner->sections[0].shape = shape;
            return corner;
        };
    };
    const auto slot_edge = [](bool arc) {
        return [=] {
            model::Model model = builders::blend::fixtures::slot_solid();
            // The edge must be found before the model is moved into the corner below.
            const auto edge = arc ? edge_between(model, {2, 0, 1}, {3, 1, 1})
                                  : edge_between(model, {0, 0, 1}, {2, 0, 1});
            auto corner = fixtures::corner_of(std::move(model), {edge}, {2, 0, 1});
            const auto& network_edge = corner->network.edges[0];
            corner->sections.push_back(
                arc ? fixtures::cap_ring_round(corner->model, network_edge, {2, 1, 1}, {0, 0, 1}, 1.0, 0.25)
                    : fixtures::planar_section(corner->model, network_edge, BlendKind::Round, 0.25));
            return corner;
        };
    };
    const auto keep = [](std::vector<network::RingSlot>&) {};
    const std::string unsupported = "vertex " + key_of_origin + " is not supported: ";
    // A width of 0.3 puts the landing at 0.5 beyond the far end, while a width of 0.5 puts it
    // exactly on the far vertex, which is refused as well. The axis along y is parallel to the
    // face x = 0 and so never pierces it at a single point. The two ring changes repeat a face:
    // one makes the run-out face a face of the blended edge, the other drops one of that edge's
    // own faces from the ring.
    const std::vector<Case> cases{
        {"round wider than the edge beside", box_with(0.3, BlendKind::Round, 0.5), keep,
         "the blend does not fit at vertex " + key_of_origin + ": a rail runs off the edge beside it"},
        {"chamfer as long as the edge beside", box_with(0.5, BlendKind::Bevel, 0.5), keep,
         "the blend does not fit at vertex " + key_of_origin + ": a rail runs off the edge beside it"},
        {"ring section", reshaped(SectionShape::Ring{0, 1, false, 0.5}), keep,
         unsupported + "its blend has no closed-form run-out"},
        {"swept section", reshaped(SectionShape::Swept{true, 0.5}), keep,
         unsupported + "its blend has no closed-form run-out"},
        {"round whose axis misses the face", reshaped(SectionShape::PlanarRound{{0, 0.5, 0.5}, {0, 1, 0}, 0.5}), keep,
         unsupported + "its round does not cut the face it runs out on"},
        {"round of no finite radius",
         reshaped(SectionShape::PlanarRound{{0, 0.5, 0.5}, {1, 0, 0}, std::numeric_limits<double>::quiet_NaN()}), keep,
         unsupported + "its round does not cut the face it runs out on"},
        {"run-out face one of the edge's own", box_with(3, BlendKind::Round, 0.5),
         [](std::vector<network::RingSlot>& ring) { ring[1].face = ring[0].face; },
         unsupported + "the face it runs out on is one of its own"},
        {"ring face not on the edge", box_with(3, BlendKind::Round, 0.5),
         [](std::vector<network::RingSlot>& ring) { ring[2].face = ring[1].face; },
         "the blend planned an inconsistent surgery: a blend's face is missing from the ring around its end"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto corner = row.make();
        auto ring = corner->ring_from_marked();
        row.ring_change(ring);
        // A refusal must leave the model untouched too, so the comparison is repeated for each
        // row.
        const std::string before = serialized(corner->model);
        const auto result = run_out(corner->context(), ring);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), row.refusal);
        EXPECT_EQ(serialized(corner->model), before);
    }

    // At the slot's tangent arc: a cylindrical run-out face, and a ring
    // section, whose circular rails meet no straight edge.
    for (const auto& [arc, reason] : {std::pair{false, "a face around it is not planar"},
                                      std::pair{true, "a rail does not meet the edge beside it"}}) {
        SCOPED_TRACE(reason);
        const auto corner = slot_edge(arc)();
        const auto result = run_out(corner->context(), corner->ring_from_marked());
        ASSERT_FALSE(result.has_value());
        // This solid is not one of the blocks, so the key comes from the corner itself and not
        // from the probe.
        EXPECT_EQ(result.error().display(),
                  "vertex " + corner->vertex().key.debug() + " is not supported: " + std::string(reason));
    }
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::run_out
