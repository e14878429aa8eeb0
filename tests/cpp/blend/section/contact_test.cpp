/*
 * Checks where a rolling ball and a chamfer's setback touch the two faces beside an edge. Fixtures
 * supply a crease, meaning an edge with its two surfaces; frame_at gives the local point, tangent
 * and inward directions at a fraction x of the edge, ball_at solves for the ball's centre and feet
 * there, and setback starts from such a frame to place one foot. Expected values come from plain
 * geometry on boxes, an L-block and cylinders. Which face is side 0 is left open, so the tests
 * look the side up or compare in a way that does not depend on it.
 */
#include "blend/section/contact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "blend/section/section_fixtures.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"

namespace vorel::builders::blend::section::contact {
namespace {

using fixtures::box_edge;
using fixtures::concave_edge;
using fixtures::cylinder_top;
using fixtures::plane_side;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;

void expect_point_near(const Point3& actual, const Point3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Distance from the z axis, which is the axis of the round fixtures below.
double radial(const Point3& p) { return std::hypot(p.x, p.y); }

TEST(BlendCrease, FrameOfABoxEdgePointsIntoBothFaces) {
    const auto box = box_edge();
    const auto& crease = box->crease;
    for (const double x : {0.0, 0.4, 1.0}) {
        SCOPED_TRACE(x);
        const auto frame = crease.frame_at(x);
        ASSERT_TRUE(frame.has_value());
        const Point3 point = frame->point;
        EXPECT_NEAR(point.y, 0.0, 1e-15);
        EXPECT_NEAR(point.z, 0.0, 1e-15);
        // The absolute value accepts an edge that runs along +x or along -x.
        EXPECT_NEAR(std::abs(dot(frame->tangent, {1, 0, 0})), 1.0, 1e-15);
        for (int side = 0; side < 2; ++side) {
            // Each face's inward direction runs along the other face's
            // outward normal reversed: +y or +z, into the box.
            const Vector3 inward = frame->inward[side];
            EXPECT_NEAR(inward.length(), 1.0, 1e-15);
            EXPECT_NEAR(dot(inward, frame->feet[1 - side].normal), -1.0, 1e-15);
            // On the crease itself both faces meet, so both feet coincide with the edge point.
            expect_point_near(frame->feet[side].point, point, 1e-15);
        }
    }
}

TEST(BlendCrease, LoopDartsHoldOneDartPerCornerOfTheLoop) {
    const auto box = box_edge();
    for (const auto& side : box->network.edges.front().faces) {
        // One dart per edge of the rectangle, each at its edge's start.
        EXPECT_EQ(crease::loop_darts(box->model, side.face).size(), 4U);
    }
    // No face of the box has this key, and the lookup must throw rather than return an empty list.
    EXPECT_ANY_THROW((void)crease::loop_darts(box->model, topology::FaceKey{700, 1}));
}

TEST(BlendContact, BallOnABoxEdgeSitsAtTheRadiusFromBothFaces) {
    const auto box = box_edge();
    for (const double radius : {0.1, 0.25, 0.9}) {
        for (const double x : {0.0, 0.3, 0.75, 1.0}) {
            SCOPED_TRACE(std::to_string(radius) + " at " + std::to_string(x));
            // The flag true asks for a ball inside the solid, as a convex edge needs; nullopt
            // means there is no earlier contact to start the search from.
            const auto ball = ball_at(box->crease, true, std::nullopt, x, radius);
            ASSERT_TRUE(ball.has_value());
            // The faces are y = 0 and z = 0; the box lies at y, z > 0.
            expect_point_near(ball->center, {x, radius, radius}, 1e-12);
            for (const auto& foot : ball->feet)
                EXPECT_NEAR(geometry::distance(foot.point, ball->center), radius, 1e-12);
            // One foot has y = 0 and the other y = radius, so the smaller is 0 whichever side
            // comes first. For radius 0.25 the feet are (x, 0, 0.25) and (x, 0.25, 0).
            EXPECT_NEAR(std::min(ball->feet[0].point.y, ball->feet[1].point.y), 0.0, 1e-12);
            EXPECT_NEAR(std::min(ball->feet[0].point.z, ball->feet[1].point.z), 0.0, 1e-12);
        }
    }
}

TEST(BlendContact, ConvexityDecidesWhichSideTheBallRollsOn) {
    const auto inner = concave_edge();
    const double radius = 0.3;
    // The flag false puts the ball on the open side of the edge, in the notch of the L.
    const auto ball = ball_at(inner->crease, false, std::nullopt, 0.5, radius);
    ASSERT_TRUE(ball.has_value());
    // Outside the solid, touching the faces x = 1 (y > 1) and y = 1 (x > 1).
    expect_point_near(ball->center, {1 + radius, 1 + radius, 1.0}, 1e-12);
    for (const auto& foot : ball->feet) {
        EXPECT_NEAR(geometry::distance(foot.point, ball->center), radius, 1e-12);
        // The lower bounds keep the feet on the faces themselves: they should be (1, 1.3, 1) and
        // (1.3, 1, 1), where each face has already begun.
        EXPECT_GE(foot.point.x, 1.0 - 1e-12);
        EXPECT_GE(foot.point.y, 1.0 - 1e-12);
    }
    // Rolled inside, the ball would touch the planes beyond the faces' ends.
    EXPECT_FALSE(ball_at(inner->crease, true, std::nullopt, 0.5, radius).has_value());
}

TEST(BlendContact, BallOnTheTopEdgeOfACylinder) {
    const double big = 2.0;
    const double height = 3.0;
    const auto top = cylinder_top(big, height);
    // The index of the flat side; 1 - cap is then the wall.
    const int cap = plane_side(top->crease);
    for (const double radius : {0.2, 0.5, 1.0}) {
        for (const double x : {0.0, 0.3, 0.9}) {
            SCOPED_TRACE(std::to_string(radius) + " at " + std::to_string(x));
            const auto ball = ball_at(top->crease, true, std::nullopt, x, radius);
            ASSERT_TRUE(ball.has_value());
            // The ball lies one radius below the cap and one radius inside the wall. With radius
            // 0.5 the centre is at z = 2.5, 1.5 from the axis; the cap foot is straight above it
            // and the wall foot straight outwards, at 2 from the axis.
            EXPECT_NEAR(ball->center.z, height - radius, 1e-10);
            EXPECT_NEAR(radial(ball->center), big - radius, 1e-10);
            EXPECT_NEAR(ball->feet[cap].point.z, height, 1e-10);
            EXPECT_NEAR(radial(ball->feet[cap].point), big - radius, 1e-10);
            EXPECT_NEAR(ball->feet[1 - cap].point.z, height - radius, 1e-10);
            EXPECT_NEAR(radial(ball->feet[1 - cap].point), big, 1e-10);
            // In the plane through the axis and the edge point.
            const auto frame = top->crease.frame_at(x);
            ASSERT_TRUE(frame.has_value());
            // Heights and radii hold all round the rim, so this is the check that ties the ball to
            // the requested x.
            EXPECT_NEAR(dot(ball->center - frame->point, frame->tangent), 0.0, 1e-10);
        }
    }
}

TEST(BlendContact, BallOnTheTopEdgeOfAnExtrudedNurbsArc) {
    const double height = 1.5;
    const auto top = fixtures::nurbs_quarter_top(height);
    ASSERT_NE(top->crease.surfaces[0], nullptr);
    const int cap = plane_side(top->crease);
    // Makes sure the wall really is a ruled surface; a plain cylinder here would only repeat the
    // test above.
    ASSERT_NE(top->crease.surfaces[1 - cap]->get_if<geometry::dim3::RuledSurface>(), nullptr);
    const double radius = 0.4;
    for (const double x : {0.1, 0.5, 0.8}) {
        SCOPED_TRACE(x);
        const auto ball = ball_at(top->crease, true, std::nullopt, x, radius);
        ASSERT_TRUE(ball.has_value());
        // The arc is exactly a circle of radius 2 about z.
        EXPECT_NEAR(ball->center.z, height - radius, 1e-9);
        // The same figures as for a true cylinder, with a looser tolerance: for radius 0.4 the
        // centre is 1.6 from the axis at z = 1.1.
        EXPECT_NEAR(radial(ball->center), 2.0 - radius, 1e-9);
        EXPECT_NEAR(ball->feet[cap].point.z, height, 1e-9);
        EXPECT_NEAR(radial(ball->feet[1 - cap].point), 2.0, 1e-9);
    }
}

TEST(BlendContact, SetbacksOnARightAngleCreaseLieAtTheDistance) {
    const auto box = box_edge();
    const double distance = 0.4;
    const auto frame = box->crease.frame_at(0.5);
    ASSERT_TRUE(frame.has_value());
    for (int side = 0; side < 2; ++side) {
        const auto foot = setback(box->crease, *frame, side, std::nullopt, distance);
        ASSERT_TRUE(foot.has_value());
        // On a flat face the setback is a straight step along the inward direction, here 0.4 long.
        expect_point_near(foot->point, frame->point + distance * frame->inward[side], 1e-12);
    }
}

TEST(BlendContact, SetbackOnACylinderWallLiesOnItSquareToTheEdge) {
    const double big = 2.0;
    const double height = 3.0;
    const auto top = cylinder_top(big, height);
    const int wall = 1 - plane_side(top->crease);
    for (const double distance : {0.3, 1.5}) {
        for (const double x : {0.1, 0.6}) {
            SCOPED_TRACE(std::to_string(distance) + " at " + std::to_string(x));
            const auto frame = top->crease.frame_at(x);
            ASSERT_TRUE(frame.has_value());
            const auto foot = setback(top->crease, *frame, wall, std::nullopt, distance);
            ASSERT_TRUE(foot.has_value());
            // On the wall, at the given distance and square to the edge: together these leave a
            // point above or below the rim, and the height check that follows settles it as the
            // one below.
            EXPECT_NEAR(radial(foot->point), big, 1e-10);
            EXPECT_NEAR(geometry::distance(foot->point, frame->point), distance, 1e-10);
            EXPECT_NEAR(dot(foot->point - frame->point, frame->tangent), 0.0, 1e-10);
            EXPECT_NEAR(foot->point.z, height - distance, 1e-10);
            const auto on_cap = setback(top->crease, *frame, 1 - wall, std::nullopt, distance);
            ASSERT_TRUE(on_cap.has_value());
            EXPECT_NEAR(on_cap->point.z, height, 1e-10);
            // Measured straight in from the rim: a distance of 1.5 leaves the foot 0.5 from the
            // axis.
            EXPECT_NEAR(radial(on_cap->point), big - distance, 1e-10);
        }
    }
}

// Both sides use the plane z = 0 but with opposite normals. A ball of radius 0.2 would need its
// centre at z = 0.2 for one and z = -0.2 for the other, so neither convexity has a solution.
TEST(BlendContact, PlanesFoldedBackHaveNoBall) {
    const geometry::dim3::TrimmedCurve edge{geometry::dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0},
                                            geometry::Interval{{0.0}, {1.0}}};
    const geometry::dim3::Surface plane = geometry::dim3::Plane{geometry::dim3::Frame::xyz()};
    // Built by hand, without a model. The crease keeps pointers to the local edge and plane, so
    // both must stay alive until the last call.
    crease::Crease folded{.edge = topology::EdgeKey{3, 1}, .curve = &edge};
    folded.surfaces[0] = &plane;
    folded.surfaces[1] = &plane;
    folded.normal_signs = {1.0, -1.0};
    folded.side_signs = {1.0, -1.0};
    EXPECT_FALSE(ball_at(folded, true, std::nullopt, 0.5, 0.2).has_value());
    EXPECT_FALSE(ball_at(folded, false, std::nullopt, 0.5, 0.2).has_value());
}

TEST(BlendContact, BadStartsEndInNoneWithoutChangingTheModel) {
    const auto top = cylinder_top(2.0, 3.0);
    const auto box = box_edge();
    // Taken before the solver runs, so that the comparison at the end covers the calls in between.
    const std::string cylinder_text = blend::fixtures::serialized(top->model);
    const std::string box_text = blend::fixtures::serialized(box->model);
    // Wider than the wall allows: no ball of radius 3 touches both inside a
    // cylinder of radius 2.
    for (const double x : {0.0, 0.5}) {
        const auto wide = ball_at(top->crease, true, std::nullopt, x, 3.0);
        // Finding nothing is accepted too; the test only insists that a returned centre is not
        // made of infinities or NaN.
        if (wide) {
            EXPECT_TRUE(std::isfinite(wide->center.x) && std::isfinite(wide->center.z));
        }
    }
    // A hint far from any solution.
    const auto near = ball_at(box->crease, true, std::nullopt, 0.5, 0.2);
    ASSERT_TRUE(near.has_value());
    // Copies a valid contact and spoils its centre alone, so the feet in the hint remain those of
    // the true ball.
    Contact far = *near;
    far.center = {1e6, -1e6, 1e6};
    const auto from_far = ball_at(box->crease, true, far, 0.5, 0.2);
    // A distant start may fail, but if it succeeds it must reach the same ball as a good start,
    // not some other point.
    if (from_far) {
        expect_point_near(from_far->center, {0.5, 0.2, 0.2}, 1e-12);
    }
    far.center = {std::nan(""), 0, 0};
    // Unlike a distant start, NaN leaves no room for recovery, so here the result has to be empty.
    EXPECT_FALSE(ball_at(box->crease, true, far, 0.5, 0.2).has_value());
    const auto frame = box->crease.frame_at(0.5);
    ASSERT_TRUE(frame.has_value());
    crease::Foot lost = frame->feet[0];
    // The same idea for setback: a foot far off the face as the hint, after which a returned point
    // must still be 0.4 from the edge point.
    lost.point = {-5e5, 3e5, 7e5};
    const auto from_lost = setback(box->crease, *frame, 0, lost, 0.4);
    if (from_lost) {
        EXPECT_NEAR(geometry::distance(from_lost->point, frame->point), 0.4, 1e-10);
    }
    EXPECT_EQ(blend::fixtures::serialized(top->model), cylinder_text);
    EXPECT_EQ(blend::fixtures::serialized(box->model), box_text);
}

}  // namespace
}  // namespace vorel::builders::blend::section::contact
