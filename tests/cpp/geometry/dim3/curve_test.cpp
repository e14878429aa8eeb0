/*
 * Exercises lines, circles, ellipses, helices and NURBS curves through the one `Curve` interface.
 * The tests run from evaluation and derivatives to inversion and projection, then to moving,
 * reversing and conversion to NURBS. Later tests lean on earlier ones: `point_at` is first pinned
 * to points worked out by hand, and then serves as the reference for derivatives, motions,
 * reversals and trimmed pieces. Sample curves come from the fixtures, either built with chosen
 * sizes or taken as the named list of `every_kind()`, and the tests share no mutable state.
 */
#include "geometry/dim3/curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/reparam.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using namespace fixtures;

constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(Curve, PointAtFollowsTheFormulaOfEachKind) {
    struct Row {
        const char* name;
        Curve curve;
        double t;
        Point3 expected;
    };
    // The line starts at (1, 2, 3) and covers 10 units of x per unit of t, so t = -0.25 gives x =
    // 1 - 2.5 = -1.5. A helix climbs pitch * t / (2 pi): with pitch 2, t = -4 pi is two turns
    // down, z = -4. Only the NURBS curve holds t to its domain; the other kinds extend past their
    // start or go round again.
    const Row table[] = {
        {"line", line_x(), 0.5, {6, 2, 3}},
        {"line before its start", line_x(), -0.25, {-1.5, 2, 3}},
        {"circle at 0", world_circle(2), 0.0, {2, 0, 0}},
        {"circle a quarter on", world_circle(2), pi / 2, {0, 2, 0}},
        {"circle a turn and a half on", world_circle(2), 3 * pi, {-2, 0, 0}},
        {"ellipse", world_ellipse(3, 1), pi / 2, {0, 1, 0}},
        {"ellipse at pi", world_ellipse(3, 1), pi, {-3, 0, 0}},
        {"helix half a turn up", world_helix(1, 2), pi, {-1, 0, 1}},
        {"helix two turns down", world_helix(1, 2), -4 * pi, {1, 0, -4}},
        {"descending helix", world_helix(1, -2), 2 * pi, {1, 0, -2}},
        {"nurbs clamps before its domain", wavy_nurbs(), -1.0, {0, 0, 0}},
        {"nurbs clamps after its domain", wavy_nurbs(), 9.0, {6, 1, -1}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        expect_near(row.curve.point_at(row.t), row.expected, 1e-14);
    }
}

TEST(Curve, CirclePointTurnsXAboutZInAnyFrame) {
    const Frame frame = tilted_frame();
    const Circle circle{{frame}, 2.5};
    // Negative angles and angles beyond one turn are included because `point_at` takes the angle
    // as it is, without first bringing it into the domain.
    for (double t : {0.0, 0.3, 2.0, -4.0, 10.0}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const Point3 expected = frame.origin + 2.5 * (std::cos(t) * frame.x_dir + std::sin(t) * frame.y_dir);
        expect_near(Curve(circle).point_at(t), expected, 1e-14);
    }
    // Exactly the start point at angle 0, with no rounding from the rotation.
    EXPECT_EQ(circle.point_at(0.0), frame.origin + 2.5 * frame.x_dir);
}

TEST(Curve, DerivativesMatchFiniteDifferencesOfEveryKind) {
    // A central difference has an error of the order of h squared, here about 1e-10, plus rounding
    // of about 1e-16 / h = 1e-11. Both stay well below the tolerances used; a much smaller h would
    // let the rounding take over.
    constexpr double h = 1e-5;
    for (const NamedCurve& named : every_kind()) {
        SCOPED_TRACE(named.name);
        const Curve& curve = named.curve;
        // These parameters keep t - h and t + h inside the NURBS domain [0, 4]. Past an end
        // `point_at` clamps, and the difference would no longer approximate the derivative.
        for (double t : {0.4, 1.7, 3.1}) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            const Vector3 first = (curve.point_at(t + h) - curve.point_at(t - h)) / (2 * h);
            expect_near(curve.derivative_at(t, 1), first, 1e-7);
            // Differences the first derivative rather than the points, which avoids dividing
            // rounding errors by h squared. The result therefore means something only if the
            // first-order check above holds.
            const Vector3 second = (curve.derivative_at(t + h, 1) - curve.derivative_at(t - h, 1)) / (2 * h);
            expect_near(curve.derivative_at(t, 2), second, 1e-6);
        }
    }
}

TEST(Curve, DerivativeOrdersOfTheAnalyticKinds) {
    const Curve circle = world_circle(2);
    expect_near(circle.derivative_at(0, 1), {0, 2, 0}, 1e-15);
    expect_near(circle.derivative_at(0, 2), {-2, 0, 0}, 1e-15);
    // Order 0 is the radial vector, not the point.
    const Circle shifted{{Frame{{5, 5, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 2};
    // The centre is away from the world origin to tell the two apart: the point at angle 0 is (7,
    // 5, 5), while the radial vector is (2, 0, 0).
    expect_near(Curve(shifted).derivative_at(0, 0), {2, 0, 0}, 1e-15);

    const Curve line = line_x();
    // For a line, order 0 is the zero vector, order 1 the direction times the scale, and higher
    // orders vanish. The comparisons are exact since no trigonometry is involved.
    EXPECT_EQ(line.derivative_at(0.3, 0), (Vector3{}));
    EXPECT_EQ(line.derivative_at(0.3, 1), (Vector3{10, 0, 0}));
    EXPECT_EQ(line.derivative_at(0.3, 2), (Vector3{}));

    // The rise enters the first derivative only.
    const Curve helix = world_helix(1, 2 * pi);
    // With pitch 2 pi the rise per radian is exactly 1, which gives the z component of the first
    // derivative. From the second order on only the circular part is left, turning a quarter
    // further with each order.
    expect_near(helix.derivative_at(0, 1), {0, 1, 1}, 1e-15);
    expect_near(helix.derivative_at(0, 2), {-1, 0, 0}, 1e-15);
    expect_near(helix.derivative_at(0, 3), {0, -1, 0}, 1e-15);
}

TEST(Curve, ParameterAtInvertsEachKind) {
    struct Row {
        const char* name;
        Curve curve;
        Point3 point;
        double expected;
        // Zero demands the exact double, which suits the closed-form rows and the clamped end.
        // Rows with a positive value leave room for rounding or for an iterative search.
        double tolerance;
    };
    const Curve ellipse = world_ellipse(3, 1);
    const Curve helix = world_helix(1, 2);
    const Curve flat_helix = world_helix(1, 0);
    const Curve nurbs = wavy_nurbs();
    // The kinds differ in the range they answer in. A circle gives a signed angle, so (0, -2, 0)
    // is -pi/2, while an ellipse wraps the same direction to 3 pi/2. A helix uses the height to
    // pick the turn, so 7.5 comes back whole; with pitch 0 the height says nothing and 7.5 - 2 pi,
    // about 1.217, is left. A NURBS curve answers with the end of its domain for a point beyond
    // it.
    const Row table[] = {
        {"line off its axis", line_x(), {6, 7, 3}, 0.5, 0},
        {"circle below the centre, not wrapped", world_circle(2), {0, -2, 0}, -pi / 2, 0},
        {"circle behind, at pi", world_circle(2), {-5, 0, 3}, pi, 0},
        {"ellipse below the centre, wrapped", ellipse, {0, -1, 0}, 3 * pi / 2, 1e-12},
        {"ellipse point at 1", ellipse, ellipse.point_at(1), 1, 1e-12},
        {"ellipse point at 3", ellipse, ellipse.point_at(3), 3, 1e-12},
        {"ellipse point at 5.5", ellipse, ellipse.point_at(5.5), 5.5, 1e-12},
        {"ellipse point off the curve", ellipse, {0, 4, 1}, pi / 2, 1e-12},
        {"helix over several turns, unwrapped", helix, helix.point_at(7.5), 7.5, 1e-12},
        {"helix below its start", helix, helix.point_at(-9.0), -9.0, 1e-12},
        {"helix without pitch gives the plain angle", flat_helix, flat_helix.point_at(7.5), 7.5 - 2 * pi, 1e-12},
        {"nurbs point in its first span", nurbs, nurbs.point_at(0.3), 0.3, 1e-10},
        {"nurbs point in its last span", nurbs, nurbs.point_at(3.9), 3.9, 1e-10},
        {"nurbs point beyond its end", nurbs, Point3{6, 1, -1} + Vector3{3, 0, 0}, 4.0, 0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.curve.parameter_at(row.point), row.expected, row.tolerance);
    }
}

// The section of a cylinder by a plane almost along its axis is a thin
// ellipse. A point of it near a vertex lies inside the evolute, where the
// distance has several stationary points next to each other: Newton's method
// from the nearest sample can settle on another one, a point far off.
TEST(Curve, ParameterAtFindsPointsNearTheVerticesOfAThinEllipse) {
    // The half-axes are 45 and 0.99, so the evolute has its cusps at x = +-(45^2 - 0.99^2) / 45,
    // about 44.978, only 0.022 short of the vertices.
    const Ellipse ellipse = world_ellipse(45, 0.99);
    // Most of these lie close to 0, pi or 2 pi, the ends of the long axis. The last two, pi/2 and
    // 1.0, are ordinary places that must keep working as well.
    for (const double t : {0.0442, 0.01, 0.1, 0.15, pi - 0.03, pi + 0.05, 2 * pi - 0.044, pi / 2, 1.0}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const Point3 p = ellipse.point_at(t);
        const double found = ellipse.parameter_at(p);
        EXPECT_NEAR(distance(ellipse.point_at(found), p), 0, 1e-12);
        // The parameter is compared as well as the distance, so the answer must also lie in the
        // same turn as t: 2 pi - 0.044 may not come back as -0.044.
        EXPECT_NEAR(found, t, 1e-12);
    }
    // Off the curve, inside the evolute and out: nowhere nearer on a dense
    // sampling of the turn.
    for (const Point3 p : {Point3{44.9, 0.02, 0.3}, Point3{-44.95, -0.05, 0}, Point3{10, 0.01, 0},
                           Point3{44.99, 0.2, 0}, Point3{0, 0.3, 0}}) {
        SCOPED_TRACE(testing::Message() << "p = " << p.x << ", " << p.y << ", " << p.z);
        double dense = std::numeric_limits<double>::infinity();
        // The smallest sampled distance can only be equal to or above the true one, so it serves
        // as an upper bound. The search may beat it, but a result on a wrong stationary point
        // would exceed it by far more than 1e-12.
        for (int k = 0; k < 200000; ++k) dense = std::min(dense, distance(ellipse.point_at(2 * pi * k / 200000), p));
        EXPECT_LE(distance(ellipse.point_at(ellipse.parameter_at(p)), p), dense + 1e-12);
    }
}

TEST(Curve, ProjectFindsTheNearestPointOfTheUntrimmedCurve) {
    // The foot of a point is found on the endless line, not on its first unit: x = -20 belongs to
    // t = -2.1 and is not pulled back to the start at x = 1.
    expect_near(Curve(line_x()).project({6, 7, 3}), {6, 2, 3}, 1e-15);
    expect_near(Curve(line_x()).project({-20, 0, 0}), {-20, 2, 3}, 1e-15);
    // The height 7 is dropped first, then (3, 4) of length 5 is scaled to the radius 2, giving
    // (1.2, 1.6).
    expect_near(Curve(world_circle(2)).project({3, 4, 7}), {1.2, 1.6, 0}, 1e-15);
    // A point on the axis has no nearest point; the start is taken.
    expect_near(Curve(world_circle(2)).project({0, 0, 5}), {2, 0, 0}, 1e-15);

    const Curve ellipse = world_ellipse(3, 1);
    const Point3 outside{0, 4, 1};
    expect_near(ellipse.project(outside), {0, 1, 0}, 1e-12);

    // The foot on a helix lies where the offset is perpendicular to the tangent.
    const Curve helix = world_helix(1.5, 0.8);
    const Point3 near_helix = helix.point_at(5.0) + Vector3{0.2, -0.1, 0.05};
    const double t = helix.parameter_at(near_helix);
    // The tangent is taken at the parameter from `parameter_at` and the foot from `project`, so
    // the product vanishes only if both settle on the same place of the curve.
    EXPECT_NEAR(dot(helix.project(near_helix) - near_helix, helix.derivative_at(t, 1)), 0, 1e-12);

    const Curve nurbs = wavy_nurbs();
    // The point is moved only 0.01 away from the middle of the domain, so its foot stays in the
    // interior. At a clamped end the offset need not be perpendicular to the tangent.
    const Point3 near_nurbs = nurbs.point_at(2.0) + Vector3{0, 0, 0.01};
    const double s = nurbs.parameter_at(near_nurbs);
    EXPECT_NEAR(dot(nurbs.project(near_nurbs) - near_nurbs, nurbs.derivative_at(s, 1)), 0, 1e-12);
}

TEST(Curve, DomainOfEachKind) {
    // Lines and helices have no natural end, and code that walks a whole domain must expect
    // infinite bounds. The comparisons are exact, so conics have to report precisely 0 and 2 pi.
    EXPECT_EQ(Curve(line_x()).domain(), std::make_pair(-infinity, infinity));
    EXPECT_EQ(Curve(world_helix(1, 1)).domain(), std::make_pair(-infinity, infinity));
    EXPECT_EQ(Curve(world_circle(1)).domain(), std::make_pair(0.0, 2 * pi));
    EXPECT_EQ(Curve(world_ellipse(2, 1)).domain(), std::make_pair(0.0, 2 * pi));
    EXPECT_EQ(Curve(wavy_nurbs()).domain(), std::make_pair(0.0, 4.0));
}

TEST(Curve, ClosesAtNeedsABoundedDomainWithBothEndsAtThePoint) {
    EXPECT_TRUE(Curve(world_circle(2)).closes_at({2, 0, 0}));
    // Lying on the closed curve is not enough: (0, 2, 0) is on the circle, but the domain starts
    // and ends at (2, 0, 0).
    EXPECT_FALSE(Curve(world_circle(2)).closes_at({0, 2, 0}));
    EXPECT_TRUE(Curve(world_ellipse(3, 1)).closes_at({3, 0, 0}));
    EXPECT_FALSE(Curve(line_x()).closes_at({1, 2, 3}));
    // Without pitch the helix runs round a circle and returns to this point each turn, yet its
    // domain is unbounded, so there are no ends to meet.
    EXPECT_FALSE(Curve(world_helix(1, 0)).closes_at({1, 0, 0}));

    const Curve square = nurbs_curve(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {1, 1, 1, 1, 1},
                                     {0, 0, 1, 2, 3, 4, 4});
    EXPECT_TRUE(square.closes_at({0, 0, 0}));
    // The last control point misses the first by 1e-8, and that already counts as open. Loosening
    // the tolerance of `closes_at` to this size would break the case.
    const Curve almost = nurbs_curve(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1e-8, 0}}, {1, 1, 1, 1},
                                     {0, 0, 1, 2, 3, 3});
    EXPECT_FALSE(almost.closes_at({0, 0, 0}));
}

TEST(Curve, MovedCarriesEveryPointOfEveryKind) {
    // The axis direction is divided by 3, the length of (1, 2, 2), to make it a unit vector. The
    // rotation is applied first and the translation after it.
    const Rigid motion = Rigid::rotation_about({{1, 0, -1}, Vector3{1, 2, 2} / 3.0}, 0.7)
                             .compose(Rigid::translation_by({3, -4, 5}));
    for (const NamedCurve& named : every_kind()) {
        SCOPED_TRACE(named.name);
        const Curve moved = named.curve.moved(motion);
        // The variant must still hold the same alternative: a moved circle stays a circle and is
        // not turned into a NURBS curve.
        EXPECT_EQ(moved.value.index(), named.curve.value.index());
        for (double t : {0.0, 0.9, 2.2, 3.7}) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            expect_near(moved.point_at(t), motion.apply(named.curve.point_at(t)), 1e-13);
            // Derivatives go through `apply_vector`, since a translation shifts points but leaves
            // vectors alone.
            expect_near(moved.derivative_at(t, 1), motion.apply_vector(named.curve.derivative_at(t, 1)), 1e-13);
        }
    }
}

TEST(Curve, ReversedRunsEveryKindBackwards) {
    for (const NamedCurve& named : every_kind()) {
        SCOPED_TRACE(named.name);
        const Curve& curve = named.curve;
        const Curve reversed = curve.reversed();
        const Curve twice = reversed.reversed();
        const bool is_nurbs = curve.is<nurbs::NurbsCurve>();
        for (double t : {0.0, 0.9, 2.2, 3.7}) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            // A NURBS curve keeps its domain [0, 4] when reversed, so t = 0.9 corresponds to 3.1.
            // The other kinds are mirrored about 0, where 0.9 corresponds to -0.9; they keep the
            // point at t = 0 in place.
            const double mirrored = is_nurbs ? 4.0 - t : -t;
            expect_near(reversed.point_at(t), curve.point_at(mirrored), 1e-13);
            expect_near(twice.point_at(t), curve.point_at(t), 1e-13);
        }
    }
}

TEST(Curve, ReversedConicFramesKeepXAndFlipTheirOtherAxes) {
    const Frame frame = tilted_frame();
    const Circle circle = Circle{{frame}, 2}.reversed();
    // Keeping x exactly leaves the point at angle 0 where it was. Flipping y turns the running
    // direction round, and z has to flip with it to keep the frame right-handed, as x cross -y =
    // -z.
    EXPECT_EQ(circle.plane.frame.x_dir, frame.x_dir);
    expect_near(circle.plane.frame.y_dir, -frame.y_dir, 1e-15);
    expect_near(circle.plane.frame.z_dir, -frame.z_dir, 1e-15);

    const Ellipse ellipse = Ellipse{frame, 3, 1}.reversed();
    EXPECT_EQ(ellipse.frame.x_dir, frame.x_dir);
    expect_near(ellipse.frame.y_dir, -frame.y_dir, 1e-15);
    expect_near(ellipse.frame.z_dir, -frame.z_dir, 1e-15);

    const Line line = Line{{{0, 0, 0}, {0, 3, 4}}, 2}.reversed();
    // The direction (0, 3, 4) has length 5 and comes out as a unit vector with its sign changed.
    // The scale stays positive at 2, so only the direction carries the reversal.
    EXPECT_EQ(line.axis.direction, (Vector3{0, -0.6, -0.8}));
    EXPECT_EQ(line.scale, 2);
}

TEST(Curve, ReversingABrokenFrameIsAnInternalFailure) {
    // Each axis is the same vector, so no valid frame can be completed from any two of them. The
    // error surfaces when the reversal rebuilds the frame, not when the curve is constructed.
    const Frame collapsed{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(failure_text([&] { return Curve(Circle{{collapsed}, 1}).reversed(); }), "frame directions are parallel");
    EXPECT_EQ(failure_text([&] { return Curve(Helix{collapsed, 1, 1}).reversed(); }), "frame directions are parallel");
    EXPECT_EQ(failure_text([&] { return Curve(Ellipse{collapsed, 2, 1}).reversed(); }),
              "frame directions are parallel");
    // Here x and z are sound and only y is zero, so the different text shows that the reversal of
    // an ellipse reads y.
    const Frame flat{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(failure_text([&] { return Curve(Ellipse{flat, 2, 1}).reversed(); }), "frame direction is zero");
}

TEST(Helix, FromAxisStartsOnAHorizontalSideOfTheAxis) {
    struct Row {
        const char* name;
        Vector3 direction;
        Vector3 x_dir;
    };
    // The expected x directions equal the axis crossed with world z: (1, 0, 0) x (0, 0, 1) = (0,
    // -1, 0). For a vertical axis that product is zero, so world y takes its place, and (0, 0, 1)
    // x (0, 1, 0) = (-1, 0, 0).
    const Row table[] = {
        {"vertical axis takes the world y reference", {0, 0, 1}, {-1, 0, 0}},
        {"downward axis", {0, 0, -1}, {1, 0, 0}},
        {"axis along x", {1, 0, 0}, {0, -1, 0}},
        {"axis along y", {0, 1, 0}, {1, 0, 0}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const Helix helix = Helix::from_axis({{1, 2, 3}, row.direction}, 2, 5);
        expect_near(helix.frame.x_dir, row.x_dir, 1e-15);
        EXPECT_EQ(helix.frame.z_dir, row.direction);
        EXPECT_EQ(helix.frame.origin, (Point3{1, 2, 3}));
        EXPECT_EQ(helix.radius, 2);
        EXPECT_EQ(helix.pitch, 5);
    }

    const Vector3 tilted = Vector3{1, 2, 2} / 3.0;
    const Helix helix = Helix::from_axis({{0, 0, 0}, tilted}, 1, 1);
    // The start side is horizontal for a slanted axis too, and exactly so: the z component has no
    // rounding left in it.
    EXPECT_EQ(helix.frame.x_dir.z, 0.0);
    expect_near(cross(helix.frame.x_dir, helix.frame.y_dir), tilted, 1e-15);
    // One turn later the helix is one pitch further along the axis.
    expect_near(helix.point_at(2 * pi) - helix.point_at(0), tilted, 1e-15);
}

TEST(ClosestSampleParameter, StaysInsideAnInvertedDomainWithoutFailing) {
    // Knots read back without validation, with the domain [1, 0].
    const std::vector<double> weights{1, 1};
    // The knots descend, so the domain begins at 1 and ends at 0. Code that assumes begin <= end,
    // such as a clamp to the domain, meets its bounds the wrong way round here.
    const nurbs::NurbsCurve inverted =
        nurbs::NurbsCurve::create(1, nurbs::ControlPolygon::from_cartesian({{0, 0, 0}, {1, 0, 0}}, weights).value(),
                                  nurbs::KnotVector::unchecked({1, 1, 0, 0}))
            .value();
    const double t = closest_sample_parameter(inverted, {0.5, 1, 0});
    // Which sample wins is left open; the answer only has to lie between the two ends, whichever
    // comes first.
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 1.0);
}

// Copies the knots into a vector, so that they can be compared with a plain list and indexed.
std::vector<double> knots_of(const nurbs::NurbsCurve& curve) { return {curve.knots().begin(), curve.knots().end()}; }

TEST(Curve, ToNurbsKeepsTheNativeRangeOfEachKind) {
    // An unbounded line is converted over t from 0 to 1 only, which here runs from x = 1 to x =
    // 11.
    const auto line = Curve(line_x()).to_nurbs();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->degree(), 1u);
    EXPECT_EQ(line->control_points()[0], (nurbs::HPoint{1, 2, 3, 1}));
    EXPECT_EQ(line->control_points()[1], (nurbs::HPoint{11, 2, 3, 1}));
    EXPECT_EQ(knots_of(*line), (std::vector<double>{0, 0, 1, 1}));

    const Ellipse ellipse{tilted_frame(), 3, 1.25};
    const auto whole = Curve(ellipse).to_nurbs();
    ASSERT_TRUE(whole.has_value());
    // Four quarter arcs of degree 2 share their end points, which makes 2 * 4 + 1 = 9 control
    // points. Those with odd index are the arc middles, weighted with the cosine of half a quarter
    // turn.
    EXPECT_EQ(whole->control_points().size(), 9u);
    EXPECT_EQ(whole->domain(), std::make_pair(0.0, 2 * pi));
    for (std::size_t i = 1; i < 9; i += 2) EXPECT_NEAR(whole->control_points()[i].w, std::cos(pi / 4), 1e-15);
    // Only the quarter ends are compared. Between them a rational quadratic arc follows the same
    // shape but not at the speed of the angle, so equal parameters do not mean equal points.
    for (double t : {0.0, pi / 2, pi, 3 * pi / 2}) expect_near(whole->point_at(t), ellipse.point_at(t), 1e-14);

    const Circle circle{{tilted_frame()}, 2};
    EXPECT_EQ(Curve(circle).to_nurbs(), circle.to_nurbs());
    EXPECT_EQ(Curve(wavy_nurbs()).to_nurbs().value(), wavy_nurbs());
}

TEST(Curve, HelixHasNoNurbsForm) {
    const Curve helix = world_helix(1, 2);
    const NurbsError expected = NurbsError::UnsupportedCurveRepresentation{"Helix"};
    EXPECT_EQ(helix.to_nurbs().error(), expected);
    EXPECT_EQ(helix.to_nurbs().error().message(), "curve type Helix has no exact NURBS representation");
    // Trimming fails with the same error as the full conversion, so a caller cannot get round it
    // by asking for a short piece.
    EXPECT_EQ(helix.trimmed_native(0, 1).error(), expected);
}

TEST(Curve, TrimmedNativeNormalisesThePieceToTheUnitDomain) {
    const auto line = Curve(line_x()).trimmed_native(2, 5);
    ASSERT_TRUE(line.has_value());
    const auto& segment = *line->get_if<nurbs::NurbsCurve>();
    // The ends follow from x = 1 + 10 t: t = 2 gives 21 and t = 5 gives 51. The original
    // parameters are not kept, as the knots run from 0 to 1.
    expect_near(segment.control_points()[0].cartesian(), {21, 2, 3}, 0);
    expect_near(segment.control_points()[1].cartesian(), {51, 2, 3}, 0);
    EXPECT_EQ(knots_of(segment), (std::vector<double>{0, 0, 1, 1}));

    const auto arc = Curve(world_circle(1)).trimmed_native(0, 3 * pi / 2);
    ASSERT_TRUE(arc.has_value());
    const auto& arc_nurbs = *arc->get_if<nurbs::NurbsCurve>();
    // Three quarter turns make three arcs and 2 * 3 + 1 = 7 control points. The inner joints fall
    // at thirds of the unit domain and are double knots, as usual for degree 2.
    EXPECT_EQ(arc_nurbs.control_points().size(), 7u);
    const std::vector<double> expected{0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1};
    const std::vector<double> knots = knots_of(arc_nurbs);
    ASSERT_EQ(knots.size(), expected.size());
    for (std::size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(knots[i], expected[i], 1e-15) << "knot " << i;

    const Curve nurbs = wavy_nurbs();
    const auto middle = nurbs.trimmed_native(1, 3);
    ASSERT_TRUE(middle.has_value());
    EXPECT_EQ(middle->domain(), std::make_pair(0.0, 1.0));
    // The piece from 1 to 3 maps linearly to the unit domain, so 0.5 is t = 1 + 0.5 * 2 = 2.
    expect_near(middle->point_at(0.5), nurbs.point_at(2), 1e-14);

    // A line piece of zero length is a point, not an error.
    const auto point = Curve(line_x()).trimmed_native(0.5, 0.5);
    ASSERT_TRUE(point.has_value());
    expect_near(point->point_at(0.3), {6, 2, 3}, 1e-14);
}

TEST(Curve, TrimmedNativeRunsFromTheFirstEndToTheSecondInBothDirections) {
    for (const NamedCurve& named : every_kind()) {
        // A helix has no NURBS form, so there is no piece to compare.
        if (named.curve.is<Helix>()) continue;
        SCOPED_TRACE(named.name);
        // Both ends lie inside the NURBS domain [0, 4], since trimming outside it is an error.
        // With the ends swapped the piece must start at 3.5 and run backwards.
        for (const auto& [a, b] : {std::pair{0.5, 3.5}, std::pair{3.5, 0.5}}) {
            SCOPED_TRACE(testing::Message() << "from " << a << " to " << b);
            const auto piece = named.curve.trimmed_native(a, b);
            ASSERT_TRUE(piece.has_value());
            EXPECT_EQ(piece->domain(), std::make_pair(0.0, 1.0));
            expect_near(piece->point_at(0), named.curve.point_at(a), 1e-13);
            expect_near(piece->point_at(1), named.curve.point_at(b), 1e-13);
        }
    }
}

TEST(Curve, TrimmedConicParameterFollowsTheArcReparametrisation) {
    const Curve circle = Circle{{tilted_frame()}, 2.5};
    for (const auto& [a, b] : {std::pair{0.3, 4.0}, std::pair{4.0, 0.3}}) {
        SCOPED_TRACE(testing::Message() << "from " << a << " to " << b);
        const Curve piece = circle.trimmed_native(a, b).value();
        const Reparam reparam = Reparam::arc({pi / 2, a, b, a, b});
        for (double x : {0.3, 1.0, 2.2, 3.9}) {
            // Brings the mapped value to the unit domain of the piece. At x = 0.3 the forward
            // piece starts, so s = 0; the backward piece ends there, so the map has to give 4.0
            // and s = (4.0 - 0.3) / 3.7 = 1.
            const double s = (reparam.map(x) - std::min(a, b)) / std::fabs(b - a);
            expect_near(piece.point_at(s), circle.point_at(x), 1e-13);
        }
    }
}

TEST(Curve, TrimmedNativeReportsDegenerateConicPieces) {
    // An arc without length is refused, unlike a line piece, and so is one of only 1e-10. The
    // error carries both ends as they were passed in.
    EXPECT_EQ(Curve(world_circle(1)).trimmed_native(2, 2).error(), NurbsError(NurbsError::DegenerateInterval{2, 2}));
    EXPECT_EQ(Curve(world_ellipse(2, 1)).trimmed_native(1, 1 + 1e-10).error(),
              NurbsError(NurbsError::DegenerateInterval{1, 1 + 1e-10}));
    // Trimming does not clamp as `point_at` does: a start at -3, before the domain, is reported.
    EXPECT_TRUE(Curve(wavy_nurbs()).trimmed_native(-3, 2).error().is<NurbsError::ParameterOutOfRange>());
}

}  // namespace
}  // namespace vorel::geometry::dim3
