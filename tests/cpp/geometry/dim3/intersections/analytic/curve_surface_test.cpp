#include "geometry/dim3/intersections/analytic/curve_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

using fixtures::expect_near;

constexpr double pi = std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Line line_through(const Point3& origin, const Vector3& direction, double scale = 1.0) {
    return {{origin, direction.normalized()}, scale};
}

Plane plane_at_height(double z) { return {Frame{{0, 0, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
Cylinder cylinder(double radius) { return {Frame::xyz(), radius}; }
Sphere sphere(double radius) { return {Frame::xyz(), radius}; }
Cone cone(double reference_radius, double half_angle) { return {Frame::xyz(), reference_radius, half_angle}; }
Torus torus_5_1() { return {Frame::xyz(), 5.0, 1.0}; }

// A circle about the world z axis at `height`.
Circle level_circle(double radius, double height) {
    return {Plane{Frame{{0, 0, height}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, radius};
}

// A circle about (x, 0, height) in the level plane at `height`.
Circle level_circle_at(double x, double radius, double height) {
    return {Plane{Frame{{x, 0, height}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, radius};
}

// A circle about `centre` in the plane y = centre.y; its y_dir is -z.
Circle upright_circle(const Point3& centre, double radius) {
    return {Plane{Frame::from_xz(centre, Vector3{1, 0, 0}, Vector3{0, 1, 0})}, radius};
}

IntersectionOptions defaults() { return {}; }
RuledSurface oblique_wall() { return {Circle{Plane{Frame::xyz()}, 1.0}, {0.3, 0.2, 1.5}}; }

struct ExpectedPoint {
    double t;
    double u;
    double v;
};

// The answer must be a closed-form result of point hits at these
// parameters, each hit at the curve's point for its t.
void expect_points(const Curve& curve, const Surface& surface, const std::vector<ExpectedPoint>& expected,
                   double slack) {
    const auto answer = intersect_analytic_curve_surface(curve, surface, defaults());
    ASSERT_TRUE(answer.has_value());
    const auto* result = std::get_if<CurveSurfaceIntersections>(&*answer);
    ASSERT_NE(result, nullptr) << "no closed form";
    EXPECT_TRUE(result->is_complete());
    ASSERT_EQ(result->intersections.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* hit = result->intersections[i].get_if<CurveSurfaceIntersection::Point>();
        ASSERT_NE(hit, nullptr);
        EXPECT_NEAR(hit->t, expected[i].t, slack);
        // u is an angle on every surface but the plane; 0 and 2pi are one seam.
        const double du = hit->u - expected[i].u;
        const double turns = surface.is<Plane>() ? 0.0 : std::round(du / (2 * pi));
        EXPECT_NEAR(du - turns * 2 * pi, 0.0, slack) << "u " << hit->u;
        EXPECT_NEAR(hit->v, expected[i].v, slack);
        expect_near(hit->point, curve.point_at(hit->t), 1e-12 * (1.0 + hit->point.to_vector().length()));
    }
}

// ---------------------------------------------------------------------------

struct PointRow {
    const char* name;
    Curve curve;
    Surface surface;
    std::vector<ExpectedPoint> expected;
    double slack;
};

std::vector<PointRow> line_rows() {
    const double h = std::sqrt(1.0 - (1.0 - 1e-6) * (1.0 - 1e-6));
    const double far = 1e7 + 0.123456789;
    const double far_half = std::sqrt(0.91);
    return {
        {"PlaneCrossing", line_through({1, 2, -1}, {0, 0, 1}), plane_at_height(0), {{1.0, 1.0, 2.0}}, 1e-15},
        {"PlaneCrossingScaled", line_through({1, 2, -1}, {0, 0, 1}, 2.0), plane_at_height(0), {{0.5, 1.0, 2.0}}, 1e-15},
        {"PlaneParallelAbove", line_through({1, 2, 1}, {1, 0, 0}), plane_at_height(0), {}, 0.0},
        // The parallel test reads the scaled direction.
        {"SlightInclineUnitScaleIsParallel", line_through({0, 0, 1}, {1, 0, 1e-9}), plane_at_height(0), {}, 0.0},
        {"SlightInclineLongScaleCrosses",
         line_through({0, 0, 1}, {1, 0, 1e-9}, 100.0),
         plane_at_height(0),
         {{-1e7, -1e9, 0.0}},
         1e-6},
        {"CylinderTwoCrossings",
         line_through({-5, 0, 1}, {1, 0, 0}),
         cylinder(2),
         {{3.0, pi, 1.0}, {7.0, 0.0, 1.0}},
         1e-12},
        {"CylinderTouching", line_through({-5, 2, 1}, {1, 0, 0}), cylinder(2), {{5.0, pi / 2, 1.0}}, 1e-12},
        {"CylinderParallelOutside", line_through({3, 0, 0}, {0, 0, 1}), cylinder(2), {}, 0.0},
        // Two crossings 20 apart seen from 1000 away stay two.
        {"CylinderFarOrigin",
         line_through({-1000, 0, 0.5}, {1, 0, 0}),
         cylinder(10),
         {{990.0, pi, 0.5}, {1010.0, 0.0, 0.5}},
         1e-12},
        {"SphereTwoCrossings",
         line_through({-5, 0, 0}, {1, 0, 0}),
         sphere(2),
         {{3.0, pi, 0.0}, {7.0, 0.0, 0.0}},
         1e-12},
        {"SphereFarOrigin",
         line_through({-1000, 0, 0}, {1, 0, 0}, 2.0),
         sphere(10),
         {{495.0, pi, 0.0}, {505.0, 0.0, 0.0}},
         1e-12},
        {"SphereMiss", line_through({-5, 3, 0}, {1, 0, 0}), sphere(2), {}, 0.0},
        {"ConeTwoCrossings",
         line_through({-5, 0, 0}, {1, 0, 0}),
         cone(1, pi / 4),
         {{4.0, pi, 0.0}, {6.0, 0.0, 0.0}},
         1e-12},
        {"ConeAlongAxisMeetsApexOnce",
         line_through({0, 0, -5}, {0, 0, 1}),
         cone(1, pi / 4),
         {{4.0, 0.0, -std::sqrt(2.0)}},
         1e-12},
        {"ConeTouchingGenerator", line_through({1, -5, 0}, {0, 1, 0}), cone(1, pi / 4), {{5.0, 0.0, 0.0}}, 1e-12},
        {"ConeTouchingWithinTolerance",
         line_through({1 + 1e-9, -5, 0}, {0, 1, 0}),
         cone(1, pi / 4),
         {{5.0, 0.0, 0.0}},
         1e-9},
        {"ConeMissBeyondTolerance", line_through({1 + 1e-6, -5, 0}, {0, 1, 0}, 100.0), cone(1, pi / 4), {}, 0.0},
        // 1.4e-3 mm apart, close enough in parameter for the root finder to
        // merge them, but the merged point would lie 7e-7 mm off the cone.
        {"ConeCloseCrossingsStayTwo",
         line_through({1 - 1e-6, -5, 0}, {0, 1, 0}, 100.0),
         cone(1, pi / 4),
         {{(5.0 - h) / 100.0, 2 * pi - std::atan2(h, 1 - 1e-6), 0.0},
          {(5.0 + h) / 100.0, std::atan2(h, 1 - 1e-6), 0.0}},
         1e-9},
        // Coefficients about the line origin would carry the rounding of
        // 1e14-sized squares into t.
        {"ConeFarOrigin",
         line_through({-far, 0.3, 0}, {1, 0, 0}),
         cone(1, pi / 4),
         {{far - far_half, pi - std::atan2(0.3, far_half), 0.0}, {far + far_half, std::atan2(0.3, far_half), 0.0}},
         1e-8},
        // The unit circle moved along (0.3, 0.2, 1.5): at height 0.75 the
        // wall is the circle of radius 1 about (0.15, 0.1).
        {"ObliqueWallTwoCrossings",
         line_through({-5, 0, 0.75}, {1, 0, 0}),
         oblique_wall(),
         {{5.15 - std::sqrt(0.99), std::atan2(-0.1, -std::sqrt(0.99)), 0.5},
          {5.15 + std::sqrt(0.99), std::atan2(-0.1, std::sqrt(0.99)), 0.5}},
         1e-12},
        {"ObliqueWallTouching",
         line_through({-5, -0.9, 0.75}, {1, 0, 0}),
         oblique_wall(),
         {{5.15, -pi / 2, 0.5}},
         1e-12},
        // 1e-2 off a ruling from the seam at (0, -1, 0), in units of its
        // direction: slid down the slant it runs along y across the circle,
        // 200 of them apart.
        {"ObliqueWallNearARuling",
         line_through({0, -1, 0}, {0.3, 0.21, 1.5}, std::sqrt(0.09 + 0.0441 + 2.25)),
         oblique_wall(),
         {{0.0, -pi / 2, 0.0}, {200.0, pi / 2, 200.0}},
         1e-9},
        {"ConeBothNappes",
         line_through({-5, 0, -3}, {1, 0, 0}),
         cone(1, pi / 4),
         {{3.0, 0.0, -std::sqrt(2.0) * 3.0}, {7.0, pi, -std::sqrt(2.0) * 3.0}},
         1e-12},
    };
}

TEST(AnalyticCurveSurface, LineHitsAtTheRoots) {
    for (const PointRow& row : line_rows()) {
        SCOPED_TRACE(row.name);
        expect_points(row.curve, row.surface, row.expected, row.slack);
    }
}

// The unit circle at height h about the z axis turned by `angle` about the
// x axis, against the unit cylinder about z: its point X(t) = (cos t,
// sin t cos a - h sin a, h cos a + sin t sin a) lies 1 from the axis where
// sin t = h tan(a / 2).
PointRow turned_rim_row(double angle, double h) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const Circle rim{Plane{Frame{{0, -h * s, h * c}, {1, 0, 0}, {0, c, s}, {0, -s, c}}}, 1.0};
    const double t = std::asin(h * std::tan(angle / 2));
    std::vector<ExpectedPoint> hits;
    for (const double root : {t < 0 ? t + 2 * pi : t, pi - t}) {
        const double y = std::sin(root) * c - h * s;
        hits.push_back({root, std::atan2(y, std::cos(root)), h * c + std::sin(root) * s});
    }
    if (hits[1].t < hits[0].t) std::swap(hits[0], hits[1]);
    return {"RimTurnedAboutADiameterCrossesItsWall", rim, cylinder(1.0), hits, 1e-9};
}

std::vector<PointRow> circle_rows() {
    return {
        {"UprightCircleCrossesPlane",
         upright_circle({0, 0, 0}, 2),
         plane_at_height(0),
         {{0.0, 2.0, 0.0}, {pi, -2.0, 0.0}},
         1e-12},
        {"LevelCircleAbovePlane", level_circle(2, 1), plane_at_height(0), {}, 0.0},
        // Tilted by 1e-6 rad, the circle leaves the plane by 2e-6 mm: two
        // crossings, not a circle lying in the plane.
        {"SlightlyTiltedCircleCrossesPlane",
         level_circle(2, 0),
         Plane{Frame::from_xz({0, 0, 0}, Vector3{0, 1, 0}, Vector3{std::sin(1e-6), 0, std::cos(1e-6)})},
         {{pi / 2, 2.0, 0.0}, {3 * pi / 2, -2.0, 0.0}},
         1e-12},
        // The unit circle's top 2 linear tolerances over the plane (2e-9 of
        // its radius, within the angular tolerance): two crossings 6.3e-5
        // either side of the top, where sin t = -(1 - 2e-9); half a linear
        // tolerance over it, one touch at the top.
        {"UprightCircleTopJustPastTheToleranceCrossesPlaneTwice",
         upright_circle({0, 0, -1 + 2e-9}, 1),
         plane_at_height(0),
         {{3 * pi / 2 - std::acos(1 - 2e-9), -std::sin(std::acos(1 - 2e-9)), 0.0},
          {3 * pi / 2 + std::acos(1 - 2e-9), std::sin(std::acos(1 - 2e-9)), 0.0}},
         1e-9},
        {"UprightCircleTopWithinTheToleranceTouchesPlane",
         upright_circle({0, 0, -1 + 5e-10}, 1),
         plane_at_height(0),
         {{3 * pi / 2, 0.0, 0.0}},
         1e-9},
        // A circle of radius 0.01 whose top stands half a linear tolerance
        // over the plane (5e-8 of its radius, past the angular tolerance)
        // touches it once at the top, as a wall through it touches the plane
        // along one line; two linear tolerances over it, it crosses twice.
        {"NarrowCircleTopWithinTheToleranceTouchesPlane",
         upright_circle({0, 0, -0.01 + 5e-10}, 0.01),
         plane_at_height(0),
         {{3 * pi / 2, 0.0, 0.0}},
         1e-9},
        {"NarrowCircleTopJustPastTheToleranceCrossesPlaneTwice",
         upright_circle({0, 0, -0.01 + 2e-9}, 0.01),
         plane_at_height(0),
         {{3 * pi / 2 - std::acos(1 - 2e-7), -0.01 * std::sin(std::acos(1 - 2e-7)), 0.0},
          {3 * pi / 2 + std::acos(1 - 2e-7), 0.01 * std::sin(std::acos(1 - 2e-7)), 0.0}},
         1e-9},
        {"UprightCircleThroughSphere",
         upright_circle({2, 0, 0}, 2),
         sphere(2),
         {{2 * pi / 3, 0.0, -pi / 3}, {4 * pi / 3, 0.0, pi / 3}},
         1e-12},
        {"LevelCircleAboveSphereOnAxis", level_circle(2, 1), sphere(2), {}, 0.0},
        // |R² - d² - r²| = 2e-11 mm² would pass as within 1e-9, yet every
        // point lies 1e-8 mm off the small sphere.
        {"SmallSphereSlightlyLargerCircle", level_circle(1e-3 + 1e-8, 0), sphere(1e-3), {}, 0.0},
        // Unit circles about the z axis and about (1, 0) cross at
        // (1/2, +-sqrt(3)/2): angles 2pi/3 and 4pi/3 on the circle, pi/3 and
        // -pi/3 about the cylinder's axis.
        {"LevelCircleCrossesCylinderOffItsAxis",
         level_circle_at(1, 1, 0.5),
         cylinder(1),
         {{2 * pi / 3, pi / 3, 0.5}, {4 * pi / 3, -pi / 3, 0.5}},
         1e-12},
        {"LevelCircleTouchesCylinderInside", level_circle_at(0.5, 0.5, -1), cylinder(1), {{0.0, 0.0, -1}}, 1e-6},
        // A rim 1e-7 outside a coaxial wall never meets it.
        {"CoaxialCircleJustOutsideCylinder", level_circle(1 + 1e-7, 2), cylinder(1), {}, 0.0},
        {"LevelCircleBesideCylinder", level_circle_at(5, 1, 0), cylinder(1), {}, 0.0},
        // Tilted circles: an upright circle as wide as the wall touches it
        // where it runs along the wall's lines, and a rim turned by 1e-6 rad
        // about a diameter crosses its own wall at a small angle.
        {"UprightCircleTouchesCylinderTwice",
         upright_circle({0, 0, 0}, 2),
         cylinder(2),
         {{0.0, 0.0, 0.0}, {pi, pi, 0.0}},
         1e-8},
        turned_rim_row(1e-6, 1.0),
        turned_rim_row(1e-3, -0.5),
        // Circles across the axis of the torus (5, 1): at height 0.6 its
        // section is the circles of radii 4.2 and 5.8, at 0 of 4 and 6, at
        // 1 the one circle of radius 5 along which the plane touches it.
        // The circle about (5, 0) of radius 1 lies sqrt(26 + 10 cos t) from
        // the axis.
        {"LevelCircleCrossesTorusSectionFourTimes",
         level_circle_at(5, 1, 0.6),
         torus_5_1(),
         {{std::acos(0.764), std::atan2(std::sin(std::acos(0.764)), 5 + 0.764), std::atan2(0.6, 0.8)},
          {std::acos(-0.836), std::atan2(std::sin(std::acos(-0.836)), 5 - 0.836), std::atan2(0.6, -0.8)},
          {2 * pi - std::acos(-0.836), -std::atan2(std::sin(std::acos(-0.836)), 5 - 0.836), std::atan2(0.6, -0.8)},
          {2 * pi - std::acos(0.764), -std::atan2(std::sin(std::acos(0.764)), 5 + 0.764), std::atan2(0.6, 0.8)}},
         1e-12},
        {"LevelCircleTouchesTorusEquators",
         level_circle_at(5, 1, 0),
         torus_5_1(),
         {{0.0, 0.0, 0.0}, {pi, 0.0, pi}},
         1e-6},
        // A rim in the plane of the tube's top touching its top circle from
        // inside (a boss whose end lies in the flat face beside a round).
        {"LevelCircleTouchesTorusTopCircle", level_circle_at(5.5, 0.5, 1), torus_5_1(), {{pi, 0.0, pi / 2}}, 1e-6},
        {"LevelCircleJustAboveTorus", level_circle_at(5.5, 0.5, 1 + 1e-7), torus_5_1(), {}, 0.0},
        // Sections of the cylinder of radius 1 that continues the tube of
        // the torus (5, 1) along y from (5, 0, 0): the continuing wall
        // crosses the torus along x = 5 - y^2 / 20, so the circle s along
        // meets it at x = 5 - q, z = +-sqrt(1 - q^2), q = s^2 / 20, where
        // sqrt(x^2 + s^2) = 5 + q; past s = 2 sqrt(5) (q = 1) nowhere.
        {"TubeSectionCircleMeetsTorusTwice",
         upright_circle({5, 2, 0}, 1),
         torus_5_1(),
         {{std::acos(-0.2), std::atan2(2.0, 4.8), 2 * pi - std::atan2(std::sqrt(0.96), 0.2)},
          {2 * pi - std::acos(-0.2), std::atan2(2.0, 4.8), std::atan2(std::sqrt(0.96), 0.2)}},
         1e-12},
        {"TubeSectionCircleBehindMeetsTorusTwice",
         upright_circle({5, -2, 0}, 1),
         torus_5_1(),
         {{std::acos(-0.2), std::atan2(-2.0, 4.8), 2 * pi - std::atan2(std::sqrt(0.96), 0.2)},
          {2 * pi - std::acos(-0.2), std::atan2(-2.0, 4.8), std::atan2(std::sqrt(0.96), 0.2)}},
         1e-12},
        {"TubeSectionCirclePastTheReach", upright_circle({5, 5, 0}, 1), torus_5_1(), {}, 0.0},
        {"NaNSphereRadius", level_circle(2, 0), sphere(nan), {}, 0.0},
        {"NaNPlaneOffset", level_circle(2, 0), plane_at_height(nan), {}, 0.0},
    };
}

TEST(AnalyticCurveSurface, CircleHitsAtTheRoots) {
    for (const PointRow& row : circle_rows()) {
        SCOPED_TRACE(row.name);
        expect_points(row.curve, row.surface, row.expected, row.slack);
    }
}

// The tube's circle of radius 1 about (5, 0, 0) in the plane y = 0, its x
// direction `x` in that plane and its normal along +y or -y, turned about
// z: the torus (5, 1) under parameters of its own.
Surface revolved_tube(const Vector3& x, double normal_sign) {
    const Frame frame = Frame::from_xz({5, 0, 0}, x, Vector3{0, normal_sign, 0});
    return SurfaceOfRevolution{Circle{Plane{frame}, 1.0}, Axis{{0, 0, 0}, {0, 0, 1}}};
}

// A revolved circle is the torus it traces: every circle row against the
// torus (5, 1) meets it at the same curve parameters, each hit at the point
// of the revolution's own (u, v), whichever way its profile runs.
TEST(AnalyticCurveSurface, CircleMeetsARevolvedCircleWhereItMeetsItsTorus) {
    const Surface profiles[] = {revolved_tube({1, 0, 0}, 1.0), revolved_tube({1, 0, 0}, -1.0),
                                revolved_tube(Vector3{0.6, 0, 0.8}, 1.0), revolved_tube({0, 0, -1}, -1.0)};
    for (const PointRow& row : circle_rows()) {
        if (!row.surface.is<Torus>()) continue;
        SCOPED_TRACE(row.name);
        for (const Surface& surface : profiles) {
            const auto answer = intersect_analytic_curve_surface(row.curve, surface, defaults());
            ASSERT_TRUE(answer.has_value());
            const auto* result = std::get_if<CurveSurfaceIntersections>(&*answer);
            ASSERT_NE(result, nullptr) << "no closed form";
            ASSERT_EQ(result->intersections.size(), row.expected.size());
            for (std::size_t i = 0; i < row.expected.size(); ++i) {
                SCOPED_TRACE(i);
                const auto* hit = result->intersections[i].get_if<CurveSurfaceIntersection::Point>();
                ASSERT_NE(hit, nullptr);
                EXPECT_NEAR(hit->t, row.expected[i].t, row.slack);
                expect_near(surface.point_at(hit->u, hit->v), hit->point, 1e-9);
            }
        }
    }
}

TEST(AnalyticCurveSurface, HitsFollowARigidMotionOfBothOperands) {
    const Rigid motion = Rigid::rotation_about({{0.5, 1.0, -1.0}, Vector3{2, -1, 2} / 3.0}, 0.9)
                             .compose(Rigid::translation_by({3.0, -4.0, 2.5}));
    for (const PointRow& row : line_rows()) {
        SCOPED_TRACE(row.name);
        if (row.slack > 1e-9 || row.slack == 0.0) continue;  // far or tolerance-bound rows
        expect_points(row.curve.moved(motion), row.surface.moved(motion), row.expected, 1e-9);
    }
    for (const PointRow& row : circle_rows()) {
        SCOPED_TRACE(row.name);
        if (row.slack == 0.0) continue;
        expect_points(row.curve.moved(motion), row.surface.moved(motion), row.expected, 1e-9);
    }
}

// ---------------------------------------------------------------------------

struct OverlapRow {
    const char* name;
    Curve curve;
    Surface surface;
};

TEST(AnalyticCurveSurface, CircleOnItsSurfaceIsOneWholeOverlap) {
    const OverlapRow rows[] = {
        {"InPlane", level_circle(2, 0), plane_at_height(0)},
        {"InPlaneReversed", upright_circle({0, 0, 0}, 2),
         Plane{Frame::from_xz({0, 0, 0}, Vector3{0, 0, 1}, Vector3{0, -1, 0})}},
        {"GreatCircle", upright_circle({0, 0, 0}, 2), sphere(2)},
        {"LatitudeCircle", level_circle(4, 3), sphere(5)},
        // 1e-10 mm off a sphere of radius 1e4: the difference of squares is
        // 2e-6 mm², a distance well within 1e-9 mm.
        {"LargeSphereWithinTolerance", level_circle(1e4 + 1e-10, 0), sphere(1e4)},
    };
    for (const OverlapRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = intersect_analytic_curve_surface(row.curve, row.surface, defaults());
        ASSERT_TRUE(answer.has_value());
        const auto* result = std::get_if<CurveSurfaceIntersections>(&*answer);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->intersections.size(), 1U);
        EXPECT_EQ(result->intersections[0], (CurveSurfaceIntersection::Overlap{0.0, 2 * pi}));
        EXPECT_TRUE(result->is_complete());
    }
}

// Turned off the coordinate axes, a circle in a plane (or parallel to it)
// keeps its answer, though the components of its axis across the plane's
// normal are then rounding noise rather than zeros.
TEST(AnalyticCurveSurface, CircleParallelToATurnedPlaneKeepsItsAnswer) {
    const Line axes[] = {{{{0.7, -0.4, 1.3}, Vector3{1, 2, 2} / 3.0}, 1.0},
                         {{{0, 0, 0}, Vector3{0.3, -0.5, 0.8}.normalized()}, 1.0},
                         {{{-2, 5, 1}, Vector3{2, -1, 2} / 3.0}, 1.0}};
    for (const Line& axis : axes) {
        for (const double angle : {0.3, 0.7, 1.1, 2.9}) {
            SCOPED_TRACE(angle);
            const Rigid motion = Rigid::rotation_about(axis.axis, angle);
            const Surface plane = Surface(plane_at_height(0)).moved(motion);
            for (const double radius : {0.5, 2.0, 300.0}) {
                SCOPED_TRACE(radius);
                const auto in_plane = intersect_analytic_curve_surface(Curve(level_circle(radius, 0)).moved(motion),
                                                                       plane, defaults());
                ASSERT_TRUE(in_plane.has_value());
                const auto* whole = std::get_if<CurveSurfaceIntersections>(&*in_plane);
                ASSERT_NE(whole, nullptr);
                ASSERT_EQ(whole->intersections.size(), 1U);
                EXPECT_EQ(whole->intersections[0], (CurveSurfaceIntersection::Overlap{0.0, 2 * pi}));

                const auto above = intersect_analytic_curve_surface(Curve(level_circle(radius, 1e-6)).moved(motion),
                                                                    plane, defaults());
                ASSERT_TRUE(above.has_value());
                const auto* none = std::get_if<CurveSurfaceIntersections>(&*above);
                ASSERT_NE(none, nullptr);
                EXPECT_TRUE(none->intersections.empty());
            }
        }
    }
}

TEST(AnalyticCurveSurface, AnswersNoClosedFormOutsideItsPairs) {
    Torus torus{Frame::xyz(), 5.0, 1.0};
    const OverlapRow rows[] = {
        {"LineInPlane", line_through({1, 2, 0}, {1, 0, 0}), plane_at_height(0)},
        {"LineOnCylinder", line_through({2, 0, 0}, {0, 0, 1}), cylinder(2)},
        // Turned 1e-5 rad off a ruling about its start, where it touches the
        // wall, the line's unit lies 2.5e-11 mm off the wall at its far end:
        // it lies on the wall there, not touching it at one point.
        {"LineTurnedOffARulingOnCylinder", line_through({2, 0, 0}, {0, 1e-5, 1}), cylinder(2)},
        {"LineTurnedOffARulingBackOnCylinder", line_through({2, 0, 0}, {0, -1e-5, 1}, 2.0), cylinder(2)},
        {"LineAgainstTorus", line_through({-10, 0, 0}, {1, 0, 0}), torus},
        // From the seam 1e-5 off a ruling sideways: slid down the slant it
        // stays within 1e-10 mm of the circle over its unit.
        {"LineTurnedOffARulingOnObliqueWall", line_through({0, -1, 0}, {0.30001, 0.2, 1.5}), oblique_wall()},
        {"LineAgainstSweptEllipse", line_through({-5, 0, 0.75}, {1, 0, 0}),
         RuledSurface{Ellipse{Frame::xyz(), 2.0, 1.0}, {0.3, 0.2, 1.5}}},
        {"CircleOnCylinder", level_circle(2, 0), cylinder(2)},
        {"CircleAgainstCone", level_circle(2, 0), cone(1, pi / 4)},
        {"TiltedCircleAgainstTorus", upright_circle({5, 0, 0}, 1), torus},
        {"CoaxialCircleOnTorus", level_circle(6, 0), torus},
        {"EllipseAgainstPlane", Ellipse{Frame::xyz(), 3.0, 1.0}, plane_at_height(0)},
        {"NurbsAgainstSphere", fixtures::wavy_nurbs(), sphere(2)},
        {"ConeWithInfiniteHalfAngle", line_through({-5, 0, 0}, {1, 0, 0}),
         cone(1, std::numeric_limits<double>::infinity())},
    };
    for (const OverlapRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = intersect_analytic_curve_surface(row.curve, row.surface, defaults());
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(std::holds_alternative<NoClosedForm>(*answer));
    }
}

TEST(AnalyticCurveSurface, RejectsInvalidOptionsBeforeLookingAtTheOperands) {
    IntersectionOptions options;
    options.linear_tolerance = -1e-9;
    const auto supported = intersect_analytic_curve_surface(line_through({0, 0, -1}, {0, 0, 1}), plane_at_height(0),
                                                            options);
    ASSERT_FALSE(supported.has_value());
    EXPECT_TRUE(supported.error().is<IntersectionError::InvalidOptions>());

    options = {};
    options.max_step = 0.5 * options.min_step;
    const auto unsupported = intersect_analytic_curve_surface(fixtures::wavy_nurbs(), sphere(2), options);
    ASSERT_FALSE(unsupported.has_value());
    EXPECT_TRUE(unsupported.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
