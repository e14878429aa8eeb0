/*
 * Checks how a sphere meets a torus by comparing the sphere's centre distance from the tube's
 * centre circle with the two radii. One test expects a touching point, an empty section or no
 * closed-form answer; another expects a whole meridian circle when the ball fills the tube. Both
 * set the surfaces up in the torus's own frame, carry them and the expected results through one
 * shared rigid motion, and run both argument orders through the general dispatcher. The last test
 * calls the sphere and torus function directly with a bad tolerance.
 */
#include "geometry/dim3/intersections/analytic/sphere_torus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/analytic/intersect_analytic_surfaces.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double major = 2.5;
constexpr double minor = 0.5;

// The axis direction has length sqrt(1 + 4 + 4) / 3 = 1. The motion tilts and shifts the whole
// scene, so results can't lean on axes that line up with the world's.
const Rigid placed = Rigid::rotation_about({{1, 0, -1}, Vector3{1, 2, 2} / 3.0}, 0.7)
                         .compose(Rigid::translation_by({3, -4, 5}));

// In the torus's own frame (axis z): the sphere's centre, its radius, and
// the point where it touches the torus, if it does.
struct Row {
    const char* name;
    Point3 centre;
    double radius;
    std::optional<Point3> touching;
    // Read when touching is unset: true asks for an empty section, false for no closed-form answer
    // at all.
    bool empty;
};

// Balls touching the tube from outside it (over its top circle, at a slant
// from the outer equator, from the hole) and from inside it, balls apart
// from it or around it, and placements left to marching.
TEST(SphereTorus, TouchesAtTheNearestPointOrMissesOrLeavesItAlone) {
    const double slant = std::sqrt(0.5);
    // Outside contact needs a centre distance of radius + 0.5 from the tube's centre circle: 0.8 =
    // 0.3 + 0.5 above the top, 1.3 = 0.8 + 0.5 in the hole. Inside contact needs 0.5 - radius: 0.2
    // = 0.5 - 0.3. At 0.7 the first ball's distance falls between 0.2 and 0.8, so it crosses the
    // tube. The ball centred on the axis is equally far from the whole centre circle, so it
    // touches along a circle and no single point can answer.
    const Row rows[] = {
        {"above the top circle", {0, 2.5, 0.8}, 0.3, Point3{0, 2.5, 0.5}, false},
        {"slanted off the outer equator",
         {2.5 + 0.9 * slant, 0, 0.9 * slant},
         0.4,
         Point3{2.5 + 0.5 * slant, 0, 0.5 * slant},
         false},
        {"in the hole", {1.2, 0, 0}, 0.8, Point3{2.0, 0, 0}, false},
        {"inside the tube, under its top", {-2.5, 0, 0.2}, 0.3, Point3{-2.5, 0, 0.5}, false},
        {"within the tolerance", {0, -2.5, -0.8 - 1e-10}, 0.3, Point3{0, -2.5, -0.5}, false},
        {"clear above", {0, 2.5, 0.9}, 0.3, std::nullopt, true},
        {"round the whole torus", {0, 0, 0}, 3.5, std::nullopt, true},
        {"across the tube", {0, 2.5, 0.7}, 0.3, std::nullopt, false},
        {"centred on the axis", {0, 0, 1}, std::hypot(2.5, 1.0) - 0.5, std::nullopt, false},
        {"centred on the tube's centre circle, wider than the tube", {2.5, 0, 0}, 0.7, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Torus torus = Torus{Frame::xyz(), major, minor}.moved(placed);
        // The translation comes first because row.centre is given in the torus's own frame; placed
        // then moves the sphere just as it moved the torus.
        const Sphere sphere{Frame::xyz().moved(Rigid::translation_by(row.centre - Point3{0, 0, 0})).moved(placed),
                            row.radius};
        for (const bool sphere_first : {true, false}) {
            SCOPED_TRACE(sphere_first ? "sphere first" : "torus first");
            const auto answer = sphere_first ? intersect_analytic_surfaces(Surface{sphere}, Surface{torus}, {})
                                             : intersect_analytic_surfaces(Surface{torus}, Surface{sphere}, {});
            ASSERT_TRUE(answer.has_value());
            if (row.touching) {
                ASSERT_TRUE(answer->has_value());
                const auto* point = (*answer)->get_if<AnalyticSurfaceIntersection::Point>();
                ASSERT_NE(point, nullptr);
                // The touching point is tabulated in the torus's own frame, so it has to go
                // through the same motion before comparing.
                EXPECT_LT(distance(point->point, placed.apply(*row.touching)), 1e-9);
            } else if (row.empty) {
                ASSERT_TRUE(answer->has_value());
                EXPECT_TRUE((*answer)->is<AnalyticSurfaceIntersection::Empty>());
            } else {
                // The call succeeds but hands back no section, which differs from the empty
                // section expected above.
                EXPECT_FALSE(answer->has_value());
            }
        }
    }
}

// Balls of the tube's radius about points of its centre circle (within the
// tolerance) rest in its groove: the section is the tube's meridian circle
// about that point, every point of which lies on both surfaces, its plane
// square to the centre circle there.
TEST(SphereTorus, BallInTheGrooveTouchesAlongAMeridian) {
    struct GrooveRow {
        const char* name;
        double angle;
        // Shift of the ball's centre along the torus's axis, off the tube's centre circle.
        double off_circle;
        double radius;
    };
    const GrooveRow rows[] = {
        {"on the x axis", 0.0, 0.0, minor},
        {"at an angle", 2.2, 0.0, minor},
        {"off the circle within the tolerance", 4.0, 0.5e-9, minor},
        {"of a radius within the tolerance", 1.0, 0.0, minor + 0.5e-9},
    };
    for (const GrooveRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Unit vector from the torus's axis towards the ball, at right angles to that axis.
        const Vector3 out{std::cos(row.angle), std::sin(row.angle), 0.0};
        const Point3 on_circle = Point3{0, 0, 0} + major * out;
        const Point3 centre = on_circle + Vector3{0, 0, row.off_circle};
        const Torus torus = Torus{Frame::xyz(), major, minor}.moved(placed);
        const Sphere sphere{Frame::xyz().moved(Rigid::translation_by(centre - Point3{0, 0, 0})).moved(placed),
                            row.radius};
        // Taken from the point on the centre circle, not from the ball's slightly shifted centre,
        // since the expected meridian belongs to the torus.
        const Point3 expected_centre = placed.apply(on_circle);
        // The radial direction turned a quarter about z is the centre circle's tangent, hence the
        // meridian plane's normal. As a direction it must be rotated but not translated, and its
        // unit length makes the dot product below a distance.
        const Vector3 expected_normal = placed.apply_vector(Vector3{-out.y, out.x, 0.0});
        for (const bool sphere_first : {true, false}) {
            SCOPED_TRACE(sphere_first ? "sphere first" : "torus first");
            const Surface first = sphere_first ? Surface{sphere} : Surface{torus};
            const Surface second = sphere_first ? Surface{torus} : Surface{sphere};
            const auto answer = intersect_analytic_surfaces(first, second, {});
            ASSERT_TRUE(answer.has_value());
            ASSERT_TRUE(answer->has_value());
            const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
            ASSERT_NE(sections, nullptr);
            double turn = 0.0;
            for (const auto& section : sections->sections) {
                // The surfaces touch along this circle without crossing, so each piece must carry
                // the flag.
                EXPECT_TRUE(section.tangential);
                turn += section.curve.interval.end.value - section.curve.interval.start.value;
                // The extra 1e-8 leaves room for the 0.5e-9 by which a row's ball may miss the
                // ideal groove.
                const double slack = section.deviation.value_or(0.0) + 1e-8;
                for (const double f : {0.0, 0.3, 0.55, 0.8, 1.0}) {
                    const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
                    // This distance puts the point on a sphere about the expected centre and the
                    // next check puts it in the meridian plane; together they pin it to the
                    // circle.
                    EXPECT_NEAR(distance(p, expected_centre), minor, 1e-9);
                    EXPECT_NEAR(dot(p - expected_centre, expected_normal), 0.0, 1e-9);
                    const Point2 on_first = section.pcurve_a.point_at(f);
                    const Point2 on_second = section.pcurve_b.point_at(f);
                    EXPECT_LE(distance(first.point_at(on_first.x, on_first.y), p), slack);
                    EXPECT_LE(distance(second.point_at(on_second.x, on_second.y), p), slack);
                }
            }
            // The section may come in several pieces, so their angles are summed; a gap or an
            // overlap would miss the full turn.
            EXPECT_NEAR(turn, 2.0 * std::numbers::pi, 1e-12);
        }
    }
}

TEST(SphereTorus, RejectsInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = -1.0;
    // The unit ball at the torus's centre stays 1 short of the tube, whose inner equator has
    // radius 2.5 - 0.5 = 2, so the geometry is plain and the negative tolerance alone accounts for
    // the error.
    const auto answer = sphere_torus(Sphere{Frame::xyz(), 1.0}, Torus{Frame::xyz(), major, minor}, false, options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
