/*
 * Exercises sphere_sphere on its own and intersect_analytic_surfaces as the chooser between closed
 * forms. Tables of named rows build surfaces, run the intersection with default options and
 * compare the kind of answer; where curves are expected, expect_sections_on evaluates the section
 * curve and both pcurves at equal fractions and compares them in space. The chooser's result has
 * two layers: the outer one holds a value or an error, the inner one is empty when the pair has no
 * closed form. Two tests spoil one option each and expect InvalidOptions.
 */
#include "geometry/dim3/intersections/analytic/intersect_analytic_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

// Rows scale their offsets by this value but run with default IntersectionOptions, so it has to
// fit the default linear tolerance: offsets of 0.5 * tol must count as equal and a gap of 2 * tol
// as apart.
constexpr double tol = 1e-9;

Sphere sphere_at(const Point3& centre, double radius) {
    return {Frame{centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, radius};
}

// Every section's curve lies on both surfaces, and each pcurve maps onto
// the curve on its own surface.
void expect_sections_on(const AnalyticSurfaceIntersection& answer, const Surface& a, const Surface& b) {
    const auto* sections = answer.get_if<AnalyticSurfaceIntersection::Sections>();
    ASSERT_NE(sections, nullptr);
    // Without this an answer with no sections would pass, since the loop below would check
    // nothing.
    ASSERT_FALSE(sections->sections.empty());
    for (const auto& section : sections->sections) {
        for (const double f : {0.0, 0.3, 0.7, 1.0}) {
            // The fraction f goes through the curve's interval to the curve's own parameter, while
            // the pcurves take f directly. Matching points at equal f therefore demands that all
            // three run in the same direction and at the same pace, not just along the same path.
            const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
            const Point2 on_a = section.pcurve_a.point_at(f);
            const Point2 on_b = section.pcurve_b.point_at(f);
            EXPECT_LT(distance(a.point_at(on_a.x, on_a.y), p), 1e-6);
            EXPECT_LT(distance(b.point_at(on_b.x, on_b.y), p), 1e-6);
        }
    }
}

// The distance d between the centres, set against A's radius 2 and B's radius, decides each row: d
// = 3 = 2 + 1 touches from outside at (0, 0, 2), d = 1 = 2 - 1 touches from inside at (0, 2, 0), d
// = 0.5 is less than 2 - 1 and leaves B inside A, and d = 2 with radius 2 crosses.
TEST(SphereSphere, SettlesEveryPlacementOfTwoSpheres) {
    struct Row {
        const char* name;
        Point3 centre_b;
        double radius_b;
        enum Kind { Empty, Point, Coincident, Circle } kind;
        Point3 point;
    };
    // Sphere A: radius 2 about the origin.
    const std::vector<Row> rows = {
        {"equal and concentric", {0, 0, 0}, 2.0, Row::Coincident, {}},
        {"concentric within tolerance", {0.5 * tol, 0, 0}, 2.0 + 0.5 * tol, Row::Coincident, {}},
        {"concentric, other radius", {0, 0, 0}, 1.0, Row::Empty, {}},
        {"apart", {0, 0, 3.0 + 2.0 * tol}, 1.0, Row::Empty, {}},
        {"one inside the other", {0.5, 0, 0}, 1.0, Row::Empty, {}},
        {"touching from outside", {0, 0, 3}, 1.0, Row::Point, {0, 0, 2}},
        {"touching from inside", {0, 1, 0}, 1.0, Row::Point, {0, 2, 0}},
        {"crossing", {0, 0, 2}, 2.0, Row::Circle, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Sphere a = sphere_at({0, 0, 0}, 2.0);
        const Sphere b = sphere_at(row.centre_b, row.radius_b);
        const auto answer = sphere_sphere(a, b, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        switch (row.kind) {
            case Row::Empty: EXPECT_TRUE(answer->is<AnalyticSurfaceIntersection::Empty>()); break;
            case Row::Coincident: EXPECT_TRUE(answer->is<AnalyticSurfaceIntersection::Coincident>()); break;
            case Row::Point: {
                const auto* point = answer->get_if<AnalyticSurfaceIntersection::Point>();
                ASSERT_NE(point, nullptr);
                EXPECT_LT(distance(point->point, row.point), 1e-12);
                break;
            }
            case Row::Circle: expect_sections_on(*answer, Surface{a}, Surface{b}); break;
        }
    }
}

TEST(SphereSphere, CrossingCircleLiesInTheRadicalPlane) {
    // Radius 2 about the origin and radius 2 about (0, 0, 2): the circle of
    // radius sqrt(3) in z = 1.
    const auto answer = sphere_sphere(sphere_at({0, 0, 0}, 2.0), sphere_at({0, 0, 2}, 2.0), IntersectionOptions{});
    ASSERT_TRUE(answer.has_value());
    const auto* sections = answer->get_if<AnalyticSurfaceIntersection::Sections>();
    ASSERT_NE(sections, nullptr);
    ASSERT_FALSE(sections->sections.empty());
    const auto* circle = sections->sections.front().curve.curve.get_if<Circle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->radius, std::sqrt(3.0), 1e-12);
    EXPECT_LT(distance(circle->plane.frame.origin, {0, 0, 1}), 1e-12);
    // Adding the direction to the origin turns it into a point, so distance can compare it. The
    // sign matters too: the normal must point from the first sphere towards the second, and (0, 0,
    // -1) would fail.
    EXPECT_LT(distance(Point3{0, 0, 0} + circle->plane.frame.z_dir, {0, 0, 1}), 1e-12);
    // The circle's frame is orthonormal and right-handed.
    const Frame& frame = circle->plane.frame;
    EXPECT_NEAR(dot(frame.x_dir, frame.z_dir), 0.0, 1e-12);
    EXPECT_LT((cross(frame.x_dir, frame.y_dir) - frame.z_dir).length(), 1e-12);
}

TEST(SphereSphere, RefusesInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = 0.0;
    // These unit spheres have centres 1 apart and would cross in a circle, so the zero tolerance
    // is what causes the refusal.
    const auto answer = sphere_sphere(sphere_at({0, 0, 0}, 1.0), sphere_at({1, 0, 0}, 1.0), options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

TEST(IntersectAnalyticSurfaces, ChoosesTheClosedFormByKinds) {
    const Surface plane = Plane{Frame::xyz()};
    const Surface sphere = sphere_at({0, 0, 0.5}, 1.0);
    // Its axis runs along y, since the third frame direction is (0, -1, 0). The plane z = 0 then
    // holds the axis, and the sphere centre at z = 0.5 lies 0.5 off it.
    const Surface cylinder = Cylinder{Frame{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 1.0};
    const Surface other_sphere = sphere_at({0, 0, 1.5}, 1.0);
    const Surface torus = Torus{Frame::xyz(), 3.0, 1.0};
    // In a half-plane through the shared axis the tube centres are (3, 0) and (3.5, 0.5), about
    // 0.71 apart against radii of 1 + 1, so the tori do cross.
    const Surface coaxial_torus = Torus{Frame{{0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3.5, 1.0};
    const Surface parallel_torus = Torus{Frame{{0.5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3.0, 1.0};
    // The two directions are perpendicular before normalizing: 1 * 0.1 - 0.1 * 1 = 0. The slope of
    // one in ten takes the plane out of the square position that has a closed form.
    const Surface leaning_plane = Plane{
        Frame::from_xz({0, 0, 0.5}, Vector3{1, 0, -0.1}.normalized(), Vector3{0.1, 0, 1}.normalized())};
    const Surface axial_cylinder = Cylinder{Frame::xyz(), 1.0};
    const Surface thin_axial_cylinder = Cylinder{Frame::xyz(), 0.5};
    const Surface parallel_cylinder = Cylinder{Frame{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.0};
    // Radius 2 at z = -1 (the plane's height + 1), half angle 45 degrees.
    const Surface axial_cone = Cone{Frame{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0, std::numbers::pi / 4};
    struct Row {
        const char* name;
        const Surface* a;
        const Surface* b;
        bool closed_form;
    };
    const std::vector<Row> rows = {
        {"plane, sphere", &plane, &sphere, true},
        {"sphere, plane", &sphere, &plane, true},
        {"plane, cylinder", &plane, &cylinder, true},
        {"cylinder, plane", &cylinder, &plane, true},
        {"sphere, sphere", &sphere, &other_sphere, true},
        {"plane, plane", &plane, &plane, false},
        {"plane across a torus's axis", &plane, &torus, true},
        {"torus, plane across its axis", &torus, &plane, true},
        {"plane leaning across a torus's axis", &leaning_plane, &torus, false},
        {"tori, coaxial", &torus, &coaxial_torus, true},
        {"tori, axes parallel", &torus, &parallel_torus, false},
        {"cylinders, equal, axes crossing", &cylinder, &axial_cylinder, true},
        {"cylinders, axes crossing, radii differ", &cylinder, &thin_axial_cylinder, false},
        {"cylinders, axes parallel", &axial_cylinder, &parallel_cylinder, true},
        {"sphere off the cylinder's axis", &sphere, &cylinder, false},
        {"sphere on the cylinder's axis", &sphere, &thin_axial_cylinder, true},
        {"cylinder, sphere on its axis", &thin_axial_cylinder, &sphere, true},
        {"plane across a cone's axis", &plane, &axial_cone, true},
        {"cone, plane across its axis", &axial_cone, &plane, true},
        {"cone, cylinder across its axis", &axial_cone, &cylinder, false},
        {"cone, coaxial cylinder", &axial_cone, &axial_cylinder, true},
        {"cylinder, coaxial cone", &thin_axial_cylinder, &axial_cone, true},
        {"cone, parallel cylinder off its axis", &axial_cone, &parallel_cylinder, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = intersect_analytic_surfaces(*row.a, *row.b, IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        // Has to be fatal, because the check below dereferences the inner optional for closed-form
        // rows.
        ASSERT_EQ(answer->has_value(), row.closed_form);
        // The pcurves come back in the order of the arguments.
        if (row.closed_form) expect_sections_on(**answer, *row.a, *row.b);
    }
}

TEST(IntersectAnalyticSurfaces, PassesClosedFormErrorsOn) {
    IntersectionOptions options;
    options.max_depth = 0;
    // Plane and sphere have a closed form, so its refusal must come back as an error and not as an
    // empty inner optional.
    const auto answer = intersect_analytic_surfaces(Plane{Frame::xyz()}, sphere_at({0, 0, 0}, 1.0), options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
