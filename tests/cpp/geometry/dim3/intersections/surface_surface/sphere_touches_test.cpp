#include "geometry/dim3/intersections/surface_surface/sphere_touches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// The torus (2, 0.5) about z: its NURBS form is what the search sees, as
// of a spline wall.
const Torus ring{Frame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0, 0.5};

PreparedSurface prepared(const Surface& surface) {
    auto made = PreparedSurface::create(surface);
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
}

// The distance (mm) of p from the torus, by its formula.
double off_ring(const Point3& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - 2.0, p.z) - 0.5); }

struct Placement {
    std::string name;
    Point3 centre;
    double radius;
    // The touch, or none where the ball does not touch the torus at an
    // isolated point.
    std::optional<Point3> touch;
};

// Balls of radius 0.3 touching the torus at one point from outside, from
// inside the tube, over its top circle (where the torus is flat along the
// circle) and in its hole, and balls that do not touch it at an isolated
// point: one inside the tube touching it along a whole meridian circle, one
// missing it by 1e-3 and one through it.
TEST(SphereTouches, FindTheIsolatedTouchesOfABallAndASplineForm) {
    const Placement placements[] = {
        {"outside the outer equator", {2.8, 0, 0}, 0.3, Point3{2.5, 0, 0}},
        {"in the tube at its outer equator", {2.2, 0, 0}, 0.3, Point3{2.5, 0, 0}},
        // Balls nearly filling the tube: the difference of the second forms
        // across the meridian, 1 / radius - 2, is 0.5 and 0.27, and the tube
        // stays close to the ball far along it.
        {"nearly filling the tube at its outer equator", {2.1, 0, 0}, 0.4, Point3{2.5, 0, 0}},
        {"all but filling the tube at its outer equator", {2.06, 0, 0}, 0.44, Point3{2.5, 0, 0}},
        {"over the top circle", {0, 2.0, 0.8}, 0.3, Point3{0, 2.0, 0.5}},
        {"in the hole at the inner equator",
         {1.2 * std::cos(1.0), 1.2 * std::sin(1.0), 0},
         0.3,
         Point3{1.5 * std::cos(1.0), 1.5 * std::sin(1.0), 0}},
        {"filling the tube along a meridian", {2.0, 0, 0}, 0.5, std::nullopt},
        {"missing the outer equator", {2.801, 0, 0}, 0.3, std::nullopt},
        {"through the outer equator", {2.7, 0, 0}, 0.3, std::nullopt},
    };
    const IntersectionOptions options;
    const PreparedSurface wall = prepared(ring);
    for (const Placement& row : placements) {
        SCOPED_TRACE(row.name);
        const PreparedSurface ball = prepared(Sphere{Frame{row.centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, row.radius});
        for (const bool ball_first : {true, false}) {
            const PreparedSurface& a = ball_first ? ball : wall;
            const PreparedSurface& b = ball_first ? wall : ball;
            const auto sections = sphere_touches(a, b, options);
            ASSERT_EQ(sections.has_value(), row.touch.has_value());
            if (!row.touch) continue;
            ASSERT_EQ(sections->points.size(), 1u);
            ASSERT_EQ(sections->known.size(), 1u);
            EXPECT_TRUE(sections->branches.empty());
            const SurfaceSurfacePoint& point = sections->points.front();
            EXPECT_LE(distance(point.point, *row.touch), 1e-9);
            EXPECT_EQ(point.tangent, std::optional<bool>{true});
            // The parameters on each surface give the touch.
            EXPECT_LE(distance(a.nurbs().point_at(point.uv_a.x, point.uv_a.y), *row.touch), 1e-9);
            EXPECT_LE(distance(b.nurbs().point_at(point.uv_b.x, point.uv_b.y), *row.touch), 1e-9);
            EXPECT_GT(sections->known.front().radius, 0.0);
            EXPECT_LE(sections->known.front().radius, 0.25 * row.radius);

            // The touch is the whole section, and the search is complete.
            const auto answer = intersect_surfaces(a, b, options);
            ASSERT_TRUE(answer.has_value());
            ASSERT_TRUE(answer->has_value());
            EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
            ASSERT_EQ((*answer)->intersections.size(), 1u);
            const auto* only = (*answer)->intersections.front().get_if<SurfaceSurfacePoint>();
            ASSERT_NE(only, nullptr);
            EXPECT_LE(off_ring(only->point), 1e-9);
        }
    }
}

// Neither or both surfaces a sphere: no touches are sought.
TEST(SphereTouches, NeedOneSphereAndOneOtherSurface) {
    const IntersectionOptions options;
    const PreparedSurface wall = prepared(ring);
    const PreparedSurface other_ring = prepared(Torus{Frame{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0, 0.5});
    const PreparedSurface ball = prepared(Sphere{Frame{{2.8, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.3});
    const PreparedSurface touching_ball = prepared(Sphere{Frame{{2.2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.3});
    EXPECT_FALSE(sphere_touches(wall, other_ring, options).has_value());
    EXPECT_FALSE(sphere_touches(ball, touching_ball, options).has_value());
    EXPECT_TRUE(sphere_touches(ball, wall, options).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
