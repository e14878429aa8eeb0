#include "geometry/dim3/intersections/surface_surface/axis_ball_seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;

// The profile: the unit circle about (3, 0, 0) in the plane z = 0.
const Circle profile{Plane{Frame::from_xz({3, 0, 0}, {1, 0, 0}, {0, 0, 1})}, 1.0};

// The points at angles k pi / 180 of the profile and offsets v in [0, 1]
// along D where |C(u) + v D - centre| = r: the roots of the quadratic in v.
std::vector<Point3> section_points(const Vector3& slant, const Point3& centre, double r) {
    std::vector<Point3> points;
    for (int k = 0; k < 360; ++k) {
        const double u = k * pi / 180.0;
        const Vector3 w = profile.point_at(u) - centre;
        const double a = dot(slant, slant);
        const double b = dot(w, slant);
        const double c = dot(w, w) - r * r;
        const double discriminant = b * b - a * c;
        if (discriminant < 0.0) continue;
        for (const double sign : {-1.0, 1.0}) {
            const double v = (-b + sign * std::sqrt(discriminant)) / a;
            if (v >= 0.0 && v <= 1.0) points.push_back(profile.point_at(u) + v * slant);
        }
    }
    return points;
}

// The distance (mm) from p to a fitted curve whose points at `steps` even
// steps of its range are `dense`: the nearest of them, refined by a ternary
// search between its neighbours.
double off_curve(const TrimmedCurve& curve, const std::vector<Point3>& dense, const Point3& p) {
    const int steps = static_cast<int>(dense.size()) - 1;
    const auto at = [&](double f) { return curve.curve.point_at(curve.interval.at(NormalizedParam{f}).value); };
    int nearest = 0;
    for (int k = 1; k <= steps; ++k) {
        if (distance(dense[k], p) < distance(dense[nearest], p)) nearest = k;
    }
    double lo = std::max(nearest - 1, 0) / static_cast<double>(steps);
    double hi = std::min(nearest + 1, steps) / static_cast<double>(steps);
    for (int i = 0; i < 100; ++i) {
        const double m1 = lo + (hi - lo) / 3.0;
        const double m2 = hi - (hi - lo) / 3.0;
        if (distance(at(m1), p) < distance(at(m2), p)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    return distance(at(0.5 * (lo + hi)), p);
}

struct Row {
    const char* name;
    Vector3 slant;
    Point3 centre;
    double radius;
    // The closed loops of the section on the wall.
    std::size_t loops;
};

// The section of the ball and the profile moved along the row's slant
// over [0, 1], both surfaces prepared whole, is the row's closed loops
// through every point of the section on a grid of angles, their samples on
// both surfaces.
void expect_loops_through_the_section(const Row& row, bool wall_first) {
    const RuledSurface ruled{Curve{profile}, row.slant};
    const Sphere sphere{Frame::from_xz(row.centre, {1, 0, 0}, {0, 0, 1}), row.radius};
    const auto wall = PreparedSurface::create(Surface{ruled});
    const auto ball = PreparedSurface::create(Surface{sphere});
    ASSERT_TRUE(wall.has_value());
    ASSERT_TRUE(ball.has_value());
    const auto expected = section_points(row.slant, row.centre, row.radius);
    ASSERT_GT(expected.size(), 100U);
    const auto answer = wall_first ? intersect_surfaces(*wall, *ball, IntersectionOptions{})
                                   : intersect_surfaces(*ball, *wall, IntersectionOptions{});
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
    ASSERT_EQ((*answer)->intersections.size(), row.loops);
    std::vector<const SurfaceIntersectionBranch*> branches;
    std::vector<std::vector<Point3>> dense(row.loops);
    for (std::size_t i = 0; i < row.loops; ++i) {
        const auto* branch = (*answer)->intersections[i].get_if<SurfaceIntersectionBranch>();
        ASSERT_NE(branch, nullptr);
        EXPECT_TRUE(branch->accepted);
        EXPECT_TRUE(branch->closed);
        for (const auto& sample : branch->samples) {
            EXPECT_NEAR(distance(sample.point, row.centre), row.radius, 1e-9);
            const auto uv = ruled.param_at(sample.point);
            EXPECT_LT(distance(ruled.point_at(uv.x, uv.y), sample.point), 1e-9);
        }
        for (int k = 0; k <= 20000; ++k) {
            const double t = branch->curve.interval.at(NormalizedParam{k / 20000.0}).value;
            dense[i].push_back(branch->curve.curve.point_at(t));
        }
        branches.push_back(branch);
    }
    for (const Point3& p : expected) {
        double off = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < row.loops; ++i) off = std::min(off, off_curve(branches[i]->curve, dense[i], p));
        EXPECT_LT(off, 1e-7);
    }
}

TEST(AxisBallSeeds, TracesTheWholeSectionOfABallNearlyOnARim) {
    // The ball about a rim's centre whose radius misses the rim's by 1e-6
    // or 1e-4: its section with the wall is one loop that passes within
    // about sqrt(2e-6) of the rim's points where the slant is square to the
    // radius, where the other curve (off the wall) passes on the other side.
    // About the middle of the wall both curves lie on it.
    const std::vector<Row> rows = {
        {"bottom rim, larger by 1e-6", {0.3, 0.2, 1.5}, {3, 0, 0}, 1.0 + 1e-6, 1},
        {"bottom rim, smaller by 1e-6", {0.3, 0.2, 1.5}, {3, 0, 0}, 1.0 - 1e-6, 1},
        {"top rim, larger by 1e-6", {0.3, 0.2, 1.5}, {3.3, 0.2, 1.5}, 1.0 + 1e-6, 1},
        {"top rim, smaller by 1e-6", {0.5, -0.2, 1}, {3.5, -0.2, 1}, 1.0 - 1e-6, 1},
        {"bottom rim, smaller by 1e-4", {0.5, -0.2, 1}, {3, 0, 0}, 1.0 - 1e-4, 1},
        {"middle of the wall, larger by 1e-2", {0.3, 0.2, 1.5}, {3.15, 0.1, 0.75}, 1.01, 2},
        {"middle of the wall, smaller by 1e-2", {0.3, 0.2, 1.5}, {3.15, 0.1, 0.75}, 0.99, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool wall_first : {true, false}) {
            SCOPED_TRACE(wall_first ? "wall first" : "ball first");
            expect_loops_through_the_section(row, wall_first);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
