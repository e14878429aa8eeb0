/*
 * Checks the closed-form section of a sphere with the surface swept by a circle along a direction.
 * Each table row gives the sphere and the expected circle centres, or none where the function must
 * decline without an error. Both surface orders are run. The returned pieces are matched to the
 * expected circles, sampled against both surfaces and through their pcurves, and their angles are
 * summed, so a missing or doubled piece shows up as a wrong turn.
 */
#include "geometry/dim3/intersections/analytic/sphere_ruled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double pi = std::numbers::pi;

double off_sphere(const Sphere& s, const Point3& p) { return std::fabs(distance(p, s.frame.origin) - s.radius); }

// Goes to surface parameters and back, so a point off the surface shows up as the distance to the
// point its parameters give.
double off_ruled(const RuledSurface& r, const Point3& p) {
    const auto uv = r.param_at(p);
    return distance(r.point_at(uv.x, uv.y), p);
}

TEST(SphereRuled, GivesTheCircleOnTheSphereAndItsMirrorImage) {
    struct Row {
        const char* name;
        Vector3 direction;
        Point3 centre;
        double radius;
        // The circles' centres; none where no closed form is given.
        std::optional<std::vector<Point3>> centres;
    };
    // The profile: the unit circle about (3, 0, 0) in the plane z = 0.
    const Circle profile{Plane{Frame::from_xz({3, 0, 0}, {1, 0, 0}, {0, 0, 1})}, 1.0};
    const Vector3 slant{0.3, 0.2, 1.5};
    // The circle at v = 0.5 lies on the ball about its centre moved 0.7
    // along the profile's normal, of radius sqrt(1 + 0.49); the mirror image
    // of its centre in the plane through the ball's centre square to D.
    const Point3 level = Point3{3, 0, 0} + 0.5 * slant;
    const Point3 above = level + Vector3{0, 0, 0.7};
    const Vector3 unit = slant.normalized();
    const Vector3 down{0, 0, -0.7};
    // Subtracting twice the part along the unit slant reflects the offset, which keeps its length
    // 0.7, so the mirrored circle lies on the same ball.
    const Point3 mirrored = above + (down - 2.0 * dot(down, unit) * unit);
    // In the first row the ball's centre is the circle's own, the offset is zero and both centres
    // coincide. The next two refusals shift the centre or the radius by just 1e-6.
    const std::vector<Row> rows = {
        {"rim on a ball about its centre", slant, {3, 0, 0}, 1.0, std::vector<Point3>{{3, 0, 0}, {3, 0, 0}}},
        {"a higher circle on a larger ball", slant, above, std::sqrt(1.49), std::vector<Point3>{level, mirrored}},
        {"ball's centre off the circles' axes", slant, {3, 1e-6, 0}, 1.0, std::nullopt},
        {"ball larger than the rim's", slant, {3, 0, 0}, 1.0 + 1e-6, std::nullopt},
        {"upright: the two circles coincide", {0, 0, 1.5}, {3, 0, 0}, 1.0, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RuledSurface ruled{Curve{profile}, row.direction};
        const Sphere sphere{Frame::from_xz(row.centre, {1, 0, 0}, {0, 0, 1}), row.radius};
        for (const bool ruled_first : {false, true}) {
            SCOPED_TRACE(ruled_first ? "ruled first" : "sphere first");
            // The arguments keep their places in both runs; the flag alone says which surface
            // counts as first.
            const auto answer = sphere_ruled(sphere, ruled, ruled_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            if (!row.centres) {
                // Having no closed form is a successful call with an empty optional, not an error.
                EXPECT_FALSE(answer->has_value());
                continue;
            }
            ASSERT_TRUE(answer->has_value());
            const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
            ASSERT_NE(sections, nullptr);
            // pcurve_a belongs to the first surface and pcurve_b to the second, so the pair has to
            // follow the flag.
            const Surface first = ruled_first ? Surface{ruled} : Surface{sphere};
            const Surface second = ruled_first ? Surface{sphere} : Surface{ruled};
            // The pieces of each circle cover its full turn.
            std::vector<double> turns(row.centres->size(), 0.0);
            for (const auto& section : sections->sections) {
                const auto* circle = section.curve.curve.get_if<Circle>();
                ASSERT_NE(circle, nullptr);
                EXPECT_NEAR(circle->radius, 1.0, 1e-15);
                std::size_t k = 0;
                // Centres alone can't tell the circles apart in the first row, so the normal
                // decides as well: index 0 is the circle level with z = 0, index 1 the tilted
                // mirror image.
                while (k < row.centres->size() &&
                       !(distance(circle->plane.frame.origin, (*row.centres)[k]) < 1e-12 &&
                         (k == 0) == (cross(circle->plane.frame.z_dir, Vector3{0, 0, 1}).length() < 1e-15))) {
                    ++k;
                }
                ASSERT_LT(k, row.centres->size());
                turns[k] += section.curve.interval.end.value - section.curve.interval.start.value;
                // A reported deviation loosens the pcurve checks alone; the curve itself must stay
                // within 1e-12 of both surfaces.
                const double slack = section.deviation.value_or(0.0) + 1e-9;
                for (const double f : {0.0, 0.2, 0.5, 0.8, 1.0}) {
                    const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
                    EXPECT_LT(off_sphere(sphere, p), 1e-12);
                    EXPECT_LT(off_ruled(ruled, p), 1e-12);
                    const auto a = section.pcurve_a.point_at(f);
                    const auto b = section.pcurve_b.point_at(f);
                    EXPECT_LT(distance(first.point_at(a.x, a.y), p), slack);
                    EXPECT_LT(distance(second.point_at(b.x, b.y), p), slack);
                }
            }
            for (const double turn : turns) EXPECT_NEAR(turn, 2.0 * pi, 1e-12);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
