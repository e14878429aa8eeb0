#include "geometry/dim3/intersections/surface_surface/touching_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/dim3/torus.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;

// The round of a rim of radius 1 at height 2 rounded by 0.2: the outer
// upper quarter of the torus (0.8, 0.2) about z at height 1.8, whose top
// circle meets the end face z = 2.
const Torus round_torus{Frame{{0, 0, 1.8}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.8, 0.2};
const Point3 round_centre{0, 0, 1.8};

PreparedSurface prepared_over(const Surface& surface, double u0, double u1, double v0, double v1) {
    auto prepared = PreparedSurface::over(surface, u0, u1, v0, v1);
    EXPECT_TRUE(prepared.has_value());
    return std::move(*prepared);
}

PreparedSurface the_round() { return prepared_over(round_torus, 0, 2 * pi, 0, pi / 2); }

// A bar of length 2 along -x from (x, y, z).
PreparedSurface bar(double x, double y, double z, double radius) {
    const Cylinder cylinder{Frame{{x, y, z}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, radius};
    return prepared_over(cylinder, 0, 2 * pi, 0, 2);
}

// The distances (mm) of p from the round's torus and from the bar's wall,
// by their formulas.
double off_round(const Point3& p) {
    const Vector3 d = p - round_centre;
    return std::fabs(std::hypot(std::hypot(d.x, d.y) - 0.8, d.z) - 0.2);
}

double off_bar(const Point3& p, double y, double z, double radius) {
    return std::fabs(std::hypot(p.y - y, p.z - z) - radius);
}

// The number of branch ends within `tolerance` of p.
int ends_at(const SurfaceSurfaceIntersections& answer, const Point3& p, double tolerance) {
    int count = 0;
    for (const auto& item : answer.intersections) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        if (branch == nullptr) continue;
        const TrimmedCurve& curve = branch->curve;
        for (const double t : {curve.interval.start.value, curve.interval.end.value}) {
            if (distance(curve.curve.point_at(t), p) <= tolerance) ++count;
        }
    }
    return count;
}

struct LyingBar {
    std::string name;
    double x;
    double y;
    double radius;
};

// Bars along x lying under the end face z = 2 across the round: the bar
// touches the round where its line on the face meets the round's top
// circle, and the section there is two curves crossing, of which the halves
// on the round's side of that circle are traced from the touch. A bar
// narrower than the round meets it in a loop that starts and ends there.
TEST(TouchingSections, TraceTheCurvesCrossingWhereABarUnderTheEndFaceTouchesTheRound) {
    const LyingBar bars[] = {{"through the axis", -0.5, 0.0, 0.3},
                             {"off the axis", -0.5, 0.2, 0.3},
                             {"wide", 0.0, 0.3, 0.5},
                             {"narrower than the round", -0.5, 0.5, 0.1}};
    const IntersectionOptions options;
    const PreparedSurface round = the_round();
    for (const LyingBar& row : bars) {
        SCOPED_TRACE(row.name);
        const double z = 2.0 - row.radius;
        const PreparedSurface wall = bar(row.x, row.y, z, row.radius);
        const Point3 touch{-std::sqrt(0.64 - row.y * row.y), row.y, 2.0};
        for (const bool round_first : {true, false}) {
            const PreparedSurface& a = round_first ? round : wall;
            const PreparedSurface& b = round_first ? wall : round;
            const auto sections = touching_sections(a, b, options);
            ASSERT_TRUE(sections.has_value());
            ASSERT_TRUE(sections->has_value());
            ASSERT_EQ((*sections)->known.size(), 1u);
            EXPECT_LE(distance((*sections)->known.front().centre, touch), 1e-12);
            EXPECT_TRUE((*sections)->points.empty());

            const auto answer = intersect_surfaces(a, b, options);
            ASSERT_TRUE(answer.has_value());
            ASSERT_TRUE(answer->has_value());
            EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
            for (const auto& item : (*answer)->intersections) {
                const auto* branch = item.get_if<SurfaceIntersectionBranch>();
                ASSERT_NE(branch, nullptr);
                EXPECT_TRUE(branch->accepted);
                for (const BranchSample& sample : branch->samples) {
                    EXPECT_LE(off_round(sample.point), 10 * options.linear_tolerance);
                    EXPECT_LE(off_bar(sample.point, row.y, z, row.radius), 10 * options.linear_tolerance);
                }
            }
            // Two curves cross at the touch: the two halves on the round.
            EXPECT_EQ(ends_at(**answer, touch, 10 * options.linear_tolerance), 2);
        }
    }
}

// The stationary point of the tube centre circle's distance to the axis at
// the circle's start, where the circle's angle wraps: a bar along x turned
// by 1e-16 rad puts it a rounding before 0, beyond 2 pi.
TEST(TouchingSections, FindTheTouchWhereTheTubeCircleStarts) {
    const IntersectionOptions options;
    const PreparedSurface round = the_round();
    for (const double turn : {0.0, 1.2e-16, -1.2e-16}) {
        SCOPED_TRACE(turn);
        const Cylinder cylinder{Frame{{0.5, 0, 1.79}, {0, 0, 1}, {turn, -1, 0}, {1, turn, 0}}, 0.21};
        const PreparedSurface wall = prepared_over(cylinder, 0, 2 * pi, 0, 2);
        const auto answer = intersect_surfaces(round, wall, options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
        EXPECT_EQ(ends_at(**answer, Point3{0.8, 0, 2}, 10 * options.linear_tolerance), 2);
    }
}

// A bar lying on the end face from outside touches the round's top circle
// at one point, where both walls curve away from the face: that point is
// the whole section.
TEST(TouchingSections, GiveTheTouchAloneWhereABarOnTheEndFaceTouchesTheRound) {
    const IntersectionOptions options;
    const PreparedSurface round = the_round();
    const PreparedSurface wall = bar(-0.5, 0.0, 2.3, 0.3);
    const auto answer = intersect_surfaces(round, wall, options);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
    ASSERT_EQ((*answer)->intersections.size(), 1u);
    const auto* point = (*answer)->intersections.front().get_if<SurfaceSurfacePoint>();
    ASSERT_NE(point, nullptr);
    EXPECT_LE(distance(point->point, Point3{-0.8, 0, 2}), 1e-12);
    EXPECT_EQ(point->tangent, std::optional<bool>{true});
}

// Surfaces that do not touch, or a cylinder and a plane, are left to the
// search.
TEST(TouchingSections, LeaveOtherPlacementsToTheSearch) {
    const IntersectionOptions options;
    const PreparedSurface round = the_round();
    const PreparedSurface apart = bar(-0.5, 0.0, 2.5, 0.3);
    const PreparedSurface across = bar(-0.5, 0.0, 1.8, 0.3);
    for (const PreparedSurface* wall : {&apart, &across}) {
        const auto sections = touching_sections(round, *wall, options);
        ASSERT_TRUE(sections.has_value());
        EXPECT_FALSE(sections->has_value());
    }
    const auto plane = prepared_over(Plane{Frame{{0, 0, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, -1, 1, -1, 1);
    const auto sections = touching_sections(plane, across, options);
    ASSERT_TRUE(sections.has_value());
    EXPECT_FALSE(sections->has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
