/*
 * Feeds sampled points of known circles to the recogniser and checks that one full closed turn
 * comes back as an exact circle, while other traces are refused. The centre, axes and radius that
 * generate a trace also serve as the expected values. Recognised parameters are fractions of a
 * turn from 0 to 1, but the curve is evaluated in radians, hence the factor 2 pi between them. The
 * last test compares a curve with samples directly, without recognising anything.
 */
#include "geometry/dim3/intersections/surface_surface/circle_recognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/intersections/surface_surface/turn_angles.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using fixtures::expect_near;

constexpr double pi = std::numbers::pi;
constexpr double tol = 3.1622776601683795e-5;

// n + 1 points of the circle of `radius` about `center` in the plane of the
// unit axes x and y, from angle `start` over `sweep` (the last point closes
// a full turn exactly onto the first).
std::vector<Point3> arc_points(const Point3& center, const Vector3& x, const Vector3& y, double radius, double start,
                               double sweep, int n) {
    std::vector<Point3> points;
    for (int i = 0; i <= n; ++i) {
        const double a = start + sweep * i / n;
        points.push_back(center + radius * std::cos(a) * x + radius * std::sin(a) * y);
    }
    return points;
}

// The closed trace of the plane z = 1 through the sphere of radius 2: the
// circle of radius sqrt(3) about (0, 0, 1).
std::vector<Point3> sphere_section_trace(double sense = 1.0) {
    // Forty steps of 9 degrees give 41 points. Starting at 0.4 keeps the first point off the world
    // x axis, so a frame that merely copied the world axes would fail the x_dir check.
    return arc_points({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, std::sqrt(3.0), 0.4, sense * 2.0 * pi, 40);
}

TEST(CircleRecognition, RecognisesClosedSectionOfSphereByPlane) {
    const std::vector<Point3> points = sphere_section_trace();
    const auto recognised = recognize_circle_3d(points, true, tol);
    ASSERT_TRUE(recognised.has_value());
    const Circle* circle = recognised->curve.get_if<Circle>();
    ASSERT_NE(circle, nullptr);
    expect_near(circle->plane.frame.origin, {0, 0, 1}, 1e-12);
    EXPECT_NEAR(circle->radius, std::sqrt(3.0), 1e-12);
    // The x axis has to aim at the first point, since that is what puts parameter 0 there.
    expect_near(circle->plane.frame.x_dir, (points[0] - Point3{0, 0, 1}).normalized(), 1e-12);
    expect_near(circle->plane.frame.z_dir, {0, 0, 1}, 1e-12);
    EXPECT_EQ(recognised->interval, (Interval{{0.0}, {2.0 * pi}}));

    ASSERT_EQ(recognised->parameters.size(), points.size());
    EXPECT_EQ(recognised->parameters.front(), 0.0);
    // The last point coincides with the first, yet its parameter must be a full turn, not 0 again.
    EXPECT_NEAR(recognised->parameters.back(), 1.0, 1e-12);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(recognised->parameters[i], static_cast<double>(i) / 40.0, 1e-12);
        expect_near(recognised->curve.point_at(2.0 * pi * recognised->parameters[i]), points[i], 1e-12);
    }
}

TEST(CircleRecognition, TurnsNormalSoThatClockwiseTraceRunsCounterClockwise) {
    const std::vector<Point3> points = sphere_section_trace(-1.0);
    const auto recognised = recognize_circle_3d(points, true, tol);
    ASSERT_TRUE(recognised.has_value());
    const Circle& circle = *recognised->curve.get_if<Circle>();
    // The normal flips so that the parameters still rise along the trace: point 10 of 40 steps
    // lies a quarter turn on, at 0.25.
    expect_near(circle.plane.frame.z_dir, {0, 0, -1}, 1e-12);
    EXPECT_NEAR(recognised->parameters[10], 0.25, 1e-12);
    expect_near(recognised->curve.point_at(2.0 * pi * 0.25), points[10], 1e-12);
}

TEST(CircleRecognition, RecognisesTiltedCircle) {
    const Vector3 x = Vector3{1, 1, 0}.normalized();
    // Perpendicular to x, since -1 + 1 + 0 = 0; otherwise arc_points would give an ellipse. It
    // also makes cross(x, y) a unit normal.
    const Vector3 y = Vector3{-1, 1, 2}.normalized();
    const std::vector<Point3> points = arc_points({5, -3, 2}, x, y, 0.75, 1.0, 2.0 * pi, 24);
    const auto recognised = recognize_circle_3d(points, true, tol);
    ASSERT_TRUE(recognised.has_value());
    const Circle& circle = *recognised->curve.get_if<Circle>();
    expect_near(circle.plane.frame.origin, {5, -3, 2}, 1e-10);
    expect_near(circle.plane.frame.z_dir, cross(x, y), 1e-10);
    EXPECT_NEAR(circle.radius, 0.75, 1e-12);
}

TEST(CircleRecognition, FirstPointOffThePlaneNeverEndsInAnInternalFailure) {
    // The first radius vector of a radius-100 circle leaves the fitted plane
    // by more than 1e-9 of its length: the frame's x axis must be made
    // perpendicular before the frame is built.
    for (const double lift : {1e-8, 1e-6, 2e-5}) {
        SCOPED_TRACE(lift);
        std::vector<Point3> points = arc_points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 100.0, 0.0, 2.0 * pi, 64);
        // The first point alone is lifted; the closing point stays at z = 0. Each lift is below
        // tol, and relative to the radius they are 1e-10, 1e-8 and 2e-7.
        points.front().z += lift;
        std::optional<AnalyticalCurve3> recognised;
        EXPECT_NO_THROW(recognised = recognize_circle_3d(points, true, tol));
        // Refusing the trace is an acceptable outcome here; throwing is not.
        if (!recognised) continue;
        const Circle& circle = *recognised->curve.get_if<Circle>();
        EXPECT_NEAR(circle.radius, 100.0, tol);
        EXPECT_NEAR(std::fabs(dot(circle.plane.frame.x_dir, circle.plane.frame.z_dir)), 0.0, 1e-12);
        EXPECT_TRUE(curve_3_matches_samples(recognised->curve, points, turn_angles(recognised->parameters), tol));
    }
}

TEST(CircleRecognition, RefusesTracesThatAreNotOneTurnOfACircle) {
    struct Row {
        std::string name;
        std::vector<Point3> points;
        bool closed;
    };
    const Vector3 x{1, 0, 0};
    const Vector3 y{0, 1, 0};
    std::vector<Point3> bumped = sphere_section_trace();
    bumped[7].z += 10.0 * tol;
    std::vector<Point3> off_radius = sphere_section_trace();
    // The shift runs along the radius, so the point stays in the plane z = 1 and just its distance
    // from the centre is wrong.
    off_radius[12] = off_radius[12] + 10.0 * tol * (off_radius[12] - Point3{0, 0, 1}).normalized();
    std::vector<Point3> with_nan = sphere_section_trace();
    // Comparisons with NaN are false, so a check that rejects on distance > tol would let this
    // point through.
    with_nan[3].x = std::numeric_limits<double>::quiet_NaN();
    std::vector<Point3> backtracking = sphere_section_trace();
    // Both swapped points still lie on the circle; it is their order that makes the angle step
    // back once.
    std::swap(backtracking[5], backtracking[6]);
    // Apart from the first row, every row claims to be closed, so the flag alone must not be
    // enough: "quarter short" covers 1.5 pi and "twice around" covers 4 pi, both on a perfect
    // circle.
    const Row rows[] = {
        {"open", sphere_section_trace(), false},
        {"three points", arc_points({0, 0, 1}, x, y, 1.0, 0.0, 4.0 * pi / 3.0, 2), true},
        {"twice around", arc_points({0, 0, 1}, x, y, 1.0, 0.0, 4.0 * pi, 80), true},
        {"quarter short", arc_points({0, 0, 1}, x, y, 1.0, 0.0, 1.5 * pi, 30), true},
        {"off the plane", bumped, true},
        {"off the radius", off_radius, true},
        {"NaN point", with_nan, true},
        {"falls back", backtracking, true},
        {"on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0}}, true},
        {"one point repeated", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(recognize_circle_3d(row.points, row.closed, tol).has_value());
    }
}

TEST(CircleRecognition, MatchesSamplesPairwiseOverTheShorterList) {
    const Curve circle = Circle{Plane{Frame::xyz()}, 1.0};
    const std::vector<Point3> points{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two parameters against three points leave the third point without a partner, and it is
    // ignored. With no parameters at all there is nothing to contradict the curve, so the next
    // result is true as well.
    EXPECT_TRUE(curve_3_matches_samples(circle, points, std::vector<double>{0.0, pi / 2.0}, 1e-9));
    EXPECT_TRUE(curve_3_matches_samples(circle, points, std::vector<double>{}, 1e-9));
    EXPECT_FALSE(curve_3_matches_samples(circle, points, std::vector<double>{0.0, pi}, 1e-9));
    EXPECT_FALSE(curve_3_matches_samples(circle, points, std::vector<double>{nan}, 1e-9));
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
