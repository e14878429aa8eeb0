/*
 * Tests the planning of single corners: the curve that replaces a corner and the place where each
 * of its two edges is cut. Scenes are built as models, corners_of resolves a selection into
 * corners, and plan_corners turns these into plans or an error that names a vertex. Expected
 * values are worked out by hand from the geometry and compared part by part through the expect
 * helpers. For a round the amount is the radius, for a bevel the length cut from each edge. Trims
 * also depend on the direction in which an edge is stored, so the same corner is tried with its
 * outgoing edge stored both ways.
 */
#include "blend/corner/plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "blend/corner/corner_scenes.h"
#include "blend/target.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"

namespace vorel::builders::blend::corner {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using errors::BlendError;
using geometry::dim3::Circle;
using geometry::dim3::Line;
using geometry::dim3::TrimmedCurve;

constexpr double pi = std::numbers::pi;

void expect_near(const Point3& actual, const Point3& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expect_near(const Vector3& actual, const Vector3& expected) {
    expect_near(Point3{actual.x, actual.y, actual.z}, Point3{expected.x, expected.y, expected.z});
}

// The arc starts at centre + radius * x and turns counter-clockwise about z, with the angle in
// radians as its parameter. About (-2,2,0) with x = (0,-1,0) and radius 2 it starts at (-2,0,0)
// and reaches (0,2,0) after a quarter turn.
TrimmedCurve arc(const Point3& centre, const Vector3& x, const Vector3& z, double radius, double angle) {
    return {Circle{geometry::dim3::Plane{Frame::from_xz(centre, x, z)}, radius},
            {geometry::NativeParam{0.0}, geometry::NativeParam{angle}}};
}

// The direction has unit length and the scale holds the distance, so parameters 0 and 1 are the
// two ends. The points must differ, because the direction is divided by their distance.
TrimmedCurve chord(const Point3& from, const Point3& to) {
    const Vector3 d = to - from;
    return {Line{geometry::Axis{from, d / d.length()}, d.length()},
            {geometry::NativeParam{0.0}, geometry::NativeParam{1.0}}};
}

// Compares the representation as well as the shape: an arc run backwards or begun at another angle
// fails, even if it covers the same points. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void expect_curve(const TrimmedCurve& actual, const TrimmedCurve& expected) {
    EXPECT_NEAR(actual.interval.start.value, expected.interval.start.value, 1e-12);
    EXPECT_NEAR(actual.interval.end.value, expected.interval.end.value, 1e-12);
    if (const auto* circle = expected.curve.get_if<Circle>()) {
        const auto* got = actual.curve.get_if<Circle>();
        ASSERT_NE(got, nullptr) << "not a circle";
        expect_near(got->plane.frame.origin, circle->plane.frame.origin);
        expect_near(got->plane.frame.x_dir, circle->plane.frame.x_dir);
        expect_near(got->plane.frame.z_dir, circle->plane.frame.z_dir);
        EXPECT_DOUBLE_EQ(got->radius, circle->radius);
        return;
    }
    const auto& line = std::get<Line>(expected.curve.value);
    const auto* got = actual.curve.get_if<Line>();
    ASSERT_NE(got, nullptr) << "not a line";
    expect_near(got->axis.origin, line.axis.origin);
    expect_near(got->axis.direction, line.axis.direction);
    EXPECT_NEAR(got->scale, line.scale, 1e-12);
}

// An expected cut names its edge by the end points, because keys exist only once the scene is
// built. The order of the two points does not matter to edge_between; the stored direction shows
// in the parameter and in corner_at_end.
struct Trim {
    Point3 edge_from;
    Point3 edge_to;
    Point3 point;
    double parameter;
    bool corner_at_end;
};

void expect_trim(const Model& model, const CornerTrim& actual, const Trim& expected) {
    EXPECT_EQ(actual.edge, edge_between(model, expected.edge_from, expected.edge_to));
    expect_near(actual.point, expected.point);
    EXPECT_NEAR(actual.parameter, expected.parameter, 1e-12);
    EXPECT_EQ(actual.corner_at_end, expected.corner_at_end);
}

std::vector<target::CornerRef> corners_of(const Model& model, const target::BlendTarget& selection) {
    const auto resolved = target::resolve_target(model, selection, BlendKind::Round);
    EXPECT_TRUE(resolved.has_value());
    // ASSERT cannot be used in a function that returns a value, so a failed resolve is reported
    // above and yields an empty list. Callers compare the size or fail on the plans that follow.
    return resolved ? resolved->corners : std::vector<target::CornerRef>{};
}

TEST(CornerPlan, PlansRoundsAndBevelsOfOneCorner) {
    const double root35 = std::sqrt(35.0);
    // The rounding circle has its centre at height 1 and at distance 6 from (5,0,0), so x = 5 -
    // sqrt(36 - 1), about -0.916. Its foot on the arc lies 5/6 of the way from the arc's centre to
    // that point, at about (0.070, 0.833).
    const Point3 arc_centre{5 - root35, 1, 0};
    const Point3 arc_foot{5 - 5 * root35 / 6, 5.0 / 6, 0};
    const Point3 bevel_on_arc{5 - 5 * std::cos(0.2), 5 * std::sin(0.2), 0};
    struct Case {
        const char* name;
        std::function<Model()> scene;
        BlendKind kind;
        double amount;
        TrimmedCurve curve;
        Trim incoming;
        Trim outgoing;
    };
    // The incoming edge is 10 long and is cut 2 before its end, hence 0.8. The outgoing one is cut
    // 2 after its start, hence 0.2; stored towards the corner, the same point has parameter 0.8
    // and the corner at its end.
    const Trim right_in{{-10, 0, 0}, {0, 0, 0}, {-2, 0, 0}, 0.8, true};
    const Trim right_out{{0, 0, 0}, {0, 10, 0}, {0, 2, 0}, 0.2, false};
    const Trim stored_back_out{{0, 0, 0}, {0, 10, 0}, {0, 2, 0}, 0.8, true};
    const TrimmedCurve right_arc = arc({-2, 2, 0}, {0, -1, 0}, {0, 0, 1}, 2.0, pi / 2);
    const TrimmedCurve right_chord = chord({-2, 0, 0}, {0, 2, 0});
    // In the arc rows, parameters on the outgoing edge are fractions of its quarter turn: the
    // round's foot is atan(1/sqrt(35)), about 0.167 rad, from the corner, which gives about 0.107.
    // The bevel's 0.2 rad gives about 0.127.
    const Case cases[] = {
        {"round", right_angle_wire, BlendKind::Round, 2.0, right_arc, right_in, right_out},
        {"bevel", right_angle_wire, BlendKind::Bevel, 2.0, right_chord, right_in, right_out},
        {"round, outgoing stored towards the corner", right_angle_wire_with_reversed_outgoing, BlendKind::Round, 2.0,
         right_arc, right_in, stored_back_out},
        {"bevel, outgoing stored towards the corner", right_angle_wire_with_reversed_outgoing, BlendKind::Bevel, 2.0,
         right_chord, right_in, stored_back_out},
        // The centre lies at 1 above the line and at 5 + 1 from the arc's centre.
        {"round, line into an arc",
         line_into_arc_wire,
         BlendKind::Round,
         1.0,
         arc(arc_centre, {0, -1, 0}, {0, 0, 1}, 1.0, std::acos(1.0 / 6)),
         {{-10, 0, 0}, {0, 0, 0}, {5 - root35, 0, 0}, (15 - root35) / 10, true},
         {{0, 0, 0}, {5, 5, 0}, arc_foot, std::atan(1 / root35) / (pi / 2), false}},
        // An arc length of 1 on the radius 5 is a turn of 0.2.
        {"bevel, line into an arc",
         line_into_arc_wire,
         BlendKind::Bevel,
         1.0,
         chord({-1, 0, 0}, bevel_on_arc),
         {{-10, 0, 0}, {0, 0, 0}, {-1, 0, 0}, 0.9, true},
         {{0, 0, 0}, {5, 5, 0}, bevel_on_arc, 0.2 / (pi / 2), false}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Model model = row.scene();
        const auto corners = corners_of(model, {{vertex_at(model, {0, 0, 0})}});
        const auto plans = plan_corners(model, corners, row.kind, row.amount);
        ASSERT_TRUE(plans.has_value()) << plans.error().display();
        ASSERT_EQ(plans->size(), 1u);
        const CornerPlan& plan = plans->front();
        EXPECT_EQ(plan.corner, corners.front());
        expect_curve(plan.curve, row.curve);
        expect_trim(model, plan.incoming, row.incoming);
        expect_trim(model, plan.outgoing, row.outgoing);
        // The new edge runs from one cut point to the other.
        expect_near(plan.curve.curve.point_at(plan.curve.interval.start.value), plan.incoming.point);
        // This ties the curve to the trims independently of the expected values: a curve that ran
        // from the outgoing cut to the incoming one would fail here.
        expect_near(plan.curve.curve.point_at(plan.curve.interval.end.value), plan.outgoing.point);
    }
}

TEST(CornerPlan, RoundsEveryCornerOfAFreeFaceTangentially) {
    const Model model = square_face();
    const FaceKey face = (*model.faces().begin()).first;
    const auto corners = corners_of(model, {{face}});
    ASSERT_EQ(corners.size(), 4u);
    const auto plans = plan_corners(model, corners, BlendKind::Round, 0.25);
    ASSERT_TRUE(plans.has_value()) << plans.error().display();
    for (const CornerPlan& plan : *plans) {
        const Point3 at = model.vertices().get(plan.corner.vertex)->point;
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        const auto& circle = std::get<Circle>(plan.curve.curve.value);
        // Inset by the radius towards the middle of the square.
        const Point3 centre{at.x == 0 ? 0.25 : 0.75, at.y == 0 ? 0.25 : 0.75, 0};
        expect_near(circle.plane.frame.origin, centre);
        // The normal may point either way, as the face's boundary may run in either sense. The
        // sweep stays a positive quarter turn in both cases.
        EXPECT_NEAR(std::abs(circle.plane.frame.z_dir.z), 1.0, 1e-15);
        EXPECT_NEAR(plan.curve.interval.end.value, pi / 2, 1e-12);
        expect_near(plan.curve.curve.point_at(0.0), plan.incoming.point);
        expect_near(plan.curve.curve.point_at(pi / 2), plan.outgoing.point);
        for (const CornerTrim* trim : {&plan.incoming, &plan.outgoing}) {
            // A quarter of a unit edge is cut, at the corner's end.
            EXPECT_NEAR(trim->parameter, trim->corner_at_end ? 0.75 : 0.25, 1e-12);
            // The direction is taken from the trim point itself, so this checks only that the cut
            // is 0.25 from the corner. At a right angle the tangent length equals the radius.
            expect_near(trim->point, at + 0.25 * ((trim->point - at) / (trim->point - at).length()));
        }
    }
}

TEST(CornerPlan, RefusesABevelWhoseCutPointsRoundToOnePoint) {
    // Near 1e8 the spacing of doubles is 1.5e-8: both cut points 2e-9 from
    // the corner round to the corner itself.
    const Model model = wire({{1e8 - 10, 1e8, 0}, {1e8, 1e8, 0}, {1e8, 1e8 + 10, 0}});
    // Whole numbers of this size are stored exactly, so the look-up with its 1e-12 tolerance still
    // finds the corner.
    const VertexKey corner = vertex_at(model, {1e8, 1e8, 0});
    const auto plans = plan_corners(model, corners_of(model, {{corner}}), BlendKind::Bevel, 2e-9);
    ASSERT_FALSE(plans.has_value());
    EXPECT_EQ(plans.error(), BlendError(BlendError::VertexMisfit{corner, "its two cut points coincide"}));
}

TEST(CornerPlan, StopsAtTheFirstRefusedCorner) {
    // The second corner's outgoing edge is too short for the radius.
    const Model model = wire({{-10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {1, 10, 0}});
    // Only the two inner vertices are corners. A round of radius 2 needs 2 units of each edge at a
    // right angle, and the last edge has only 1.
    const auto corners = corners_of(model, {{(*model.profiles().begin()).first}});
    ASSERT_EQ(corners.size(), 2u);
    const auto plans = plan_corners(model, corners, BlendKind::Round, 2.0);
    ASSERT_FALSE(plans.has_value());
    EXPECT_EQ(plans.error(), BlendError(BlendError::VertexMisfit{vertex_at(model, {0, 10, 0}),
                                                                 "no circle of this radius fits in the corner"}));
    // The first corner alone can be planned, so the refusal above comes from the second, and one
    // refused corner leaves the caller without any plans.
    EXPECT_TRUE(plan_corners(model, std::span(corners).first(1), BlendKind::Round, 2.0).has_value());
}

}  // namespace
}  // namespace vorel::builders::blend::corner
