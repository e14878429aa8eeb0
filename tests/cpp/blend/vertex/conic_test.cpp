/*
 * Tests cylinder_section_arc, which cuts a cylinder with a plane and returns the arc of the
 * section between two given points. The section is a circle when the plane is square to the axis
 * and an ellipse when it is tilted. Two arcs join the points, and a reference point decides
 * between them. The shared checks measure sampled points against the cylinder and the plane
 * themselves, so they hold for either conic, and the last test lists input that must give no arc.
 */
#include "blend/vertex/conic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"

namespace vorel::builders::blend::vertex::conic {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;

constexpr double pi = std::numbers::pi;

// Takes the part along the axis out of the offset and measures what is left. The axis may have any
// length but zero.
double radial_distance(const Point3& p, const Point3& origin, const Vector3& axis) {
    const Vector3 unit = axis / axis.length();
    const Vector3 offset = p - origin;
    return (offset - dot(offset, unit) * unit).length();
}

// Unsigned, and the normal need not have unit length.
double plane_distance(const Point3& p, const Point3& on_plane, const Vector3& normal) {
    return std::abs(dot(p - on_plane, normal / normal.length()));
}

// Fraction 0 is the start and 1 the end. It divides the parameter evenly, not the arc length, and
// the two differ on an ellipse.
Point3 point_at_fraction(const TrimmedCurve& arc, double f) {
    return arc.curve.point_at(arc.interval.start.value + f * (arc.interval.end.value - arc.interval.start.value));
}

// The arc runs from `start` to `end` on the cylinder and in the plane.
void expect_section_arc(const TrimmedCurve& arc, const Point3& origin, const Vector3& axis, const Point3& plane_point,
                        const Vector3& normal, double radius, const Point3& start, const Point3& end) {
    EXPECT_NEAR(geometry::distance(point_at_fraction(arc, 0.0), start), 0.0, 1e-9);
    EXPECT_NEAR(geometry::distance(point_at_fraction(arc, 1.0), end), 0.0, 1e-9);
    // Seventeen samples with both ends included. A point that is at the radius from the axis and
    // also in the plane lies on the section, so no check on the type of conic is needed.
    for (int k = 0; k <= 16; ++k) {
        const Point3 p = point_at_fraction(arc, k / 16.0);
        EXPECT_NEAR(radial_distance(p, origin, axis), radius, 1e-9);
        EXPECT_NEAR(plane_distance(p, plane_point, normal), 0.0, 1e-9);
    }
}

// The span of the parameter, not reduced by full turns, so a closed circle gives 2 pi and not 0.
double sweep_of(const TrimmedCurve& arc) { return arc.interval.end.value - arc.interval.start.value; }

TEST(CylinderSectionArc, SquarePlaneGivesACircleOfTheRadius) {
    const Point3 origin{1, -1, 0};
    // The axis has length 2 and the normal has length 3 and points the other way, so neither
    // length nor sign may affect the result.
    const Vector3 axis{0, 0, 2};
    const Point3 plane_point{5, 5, 2};
    const Vector3 normal{0, 0, -3};
    const double r = 1.5;
    const Point3 s{2.5, -1, 2};
    const Point3 e{1, 0.5, 2};
    const auto arc = cylinder_section_arc(origin, axis, plane_point, normal, s, r, e, {2, 0, 2});
    ASSERT_TRUE(arc.has_value());
    const auto* circle = arc->curve.get_if<geometry::dim3::Circle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->radius, r);
    // The centre is where the axis meets the plane, not the given plane point (5, 5, 2), which
    // lies far from the axis.
    EXPECT_NEAR(geometry::distance(circle->plane.frame.origin, {1, -1, 2}), 0.0, 1e-12);
    EXPECT_NEAR(sweep_of(*arc), pi / 2, 1e-12);
    expect_section_arc(*arc, origin, axis, plane_point, normal, r, s, e);
}

TEST(CylinderSectionArc, TiltedPlaneGivesAnEllipseStretchedByTheTilt) {
    const Point3 origin{0, 0, 0};
    const Vector3 axis{0, 0, 1};
    const double r = 0.75;
    const double tilt = pi / 3;
    const Vector3 normal{std::sin(tilt), 0, std::cos(tilt)};
    // On the cylinder and in the plane through the origin: z = -x tan(tilt).
    const Point3 s{r, 0, -r * std::tan(tilt)};
    const Point3 e{0, r, 0};
    const auto arc = cylinder_section_arc(origin, axis, origin, normal, s, r, e, {0.5, 0.5, -0.5});
    ASSERT_TRUE(arc.has_value());
    const auto* ellipse = arc->curve.get_if<geometry::dim3::Ellipse>();
    ASSERT_NE(ellipse, nullptr);
    // The tilt stretches the section by 1 / cos(60 degrees) = 2 in one direction, so the radii are
    // 1.5 and 0.75.
    EXPECT_NEAR(ellipse->major_radius, 2 * r, 1e-12);
    EXPECT_NEAR(ellipse->minor_radius, r, 1e-12);
    expect_section_arc(*arc, origin, axis, origin, normal, r, s, e);
    // The quarter between the two points, not the three quarters round.
    const Point3 middle = point_at_fraction(*arc, 0.5);
    // The middle of the longer arc would have negative x and y.
    EXPECT_GT(middle.x, 0.0);
    EXPECT_GT(middle.y, 0.0);
}

// The points stand a quarter turn apart. The middle of the short arc is above (1.41, 1.41) and
// that of the long arc above (-1.41, -1.41), so the reference at (2, 2) or (-2, -2) settles the
// choice.
TEST(CylinderSectionArc, TakesTheArcWhoseMiddleIsNearerTheReference) {
    const Point3 origin{0, 0, 0};
    const Vector3 axis{0, 0, 1};
    const Vector3 tilted{0.3, -0.2, 1};
    const double r = 2;
    struct Case {
        const char* name;
        Vector3 normal;
        Point3 reference;
        double sweep;
    };
    const std::vector<Case> cases{
        {"square, near the short way", {0, 0, 1}, {2, 2, 0}, pi / 2},
        {"square, near the long way", {0, 0, 1}, {-2, -2, 0}, 3 * pi / 2},
        {"tilted, near the short way", tilted, {2, 2, 0}, pi / 2},
        {"tilted, near the long way", tilted, {-2, -2, 0}, 3 * pi / 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The points of the section above (2, 0) and (0, 2).
        const auto height = [&](double x, double y) { return -(row.normal.x * x + row.normal.y * y) / row.normal.z; };
        // Lifts both points into the plane through the origin. For the tilted normal the heights
        // are -0.6 at the start and 0.4 at the end.
        const Point3 s{r, 0, height(r, 0)};
        const Point3 e{0, r, height(0, r)};
        const auto arc = cylinder_section_arc(origin, axis, origin, row.normal, s, r, e, row.reference);
        ASSERT_TRUE(arc.has_value());
        expect_section_arc(*arc, origin, axis, origin, row.normal, r, s, e);
        // The angle about the axis swept from s to e, whatever the conic's
        // own parameter.
        double turned = 0.0;
        Point3 previous = s;
        for (int k = 1; k <= 64; ++k) {
            const Point3 p = point_at_fraction(*arc, k / 64.0);
            // The signed angle between two neighbouring samples, from their cross and dot
            // products. Even the long arc turns by only about 0.07 per step, far below pi, so no
            // step wraps and the sum may exceed half a turn.
            turned += std::atan2(previous.x * p.y - previous.y * p.x, previous.x * p.x + previous.y * p.y);
            previous = p;
        }
        // The long arc runs clockwise about the axis and gives a negative sum, so only the size is
        // compared.
        EXPECT_NEAR(std::abs(turned), row.sweep, 1e-9);
    }
}

TEST(CylinderSectionArc, TieKeepsTheForwardArcAndCoincidentEndsMakeAFullTurn) {
    const Point3 origin{0, 0, 0};
    const Vector3 axis{0, 0, 1};
    const Vector3 normal{0, 0, 1};
    const Point3 s{1, 0, 0};
    const Point3 e{-1, 0, 0};
    // The reference on the axis is as far from both half circles' middles.
    const auto half = cylinder_section_arc(origin, axis, origin, normal, s, 1.0, e, origin);
    ASSERT_TRUE(half.has_value());
    const auto* circle = half->curve.get_if<geometry::dim3::Circle>();
    ASSERT_NE(circle, nullptr);
    // The circle keeps the direction of the axis, so the forward arc runs counterclockwise from
    // (1, 0, 0) over (0, 1, 0) to (-1, 0, 0).
    EXPECT_EQ(circle->plane.frame.z_dir, axis);
    EXPECT_NEAR(sweep_of(*half), pi, 1e-12);
    EXPECT_NEAR(point_at_fraction(*half, 0.5).y, 1.0, 1e-12);

    // The same point at both ends means the whole circle, not an arc of length zero.
    const auto full = cylinder_section_arc(origin, axis, origin, normal, s, 1.0, s, {0, 1, 0});
    ASSERT_TRUE(full.has_value());
    EXPECT_NEAR(sweep_of(*full), 2 * pi, 1e-12);
    expect_section_arc(*full, origin, axis, origin, normal, 1.0, s, s);
}

// Input without a usable section, or with an end that is not on it, gives no arc.
TEST(CylinderSectionArc, DegenerateInputGivesNone) {
    const Point3 origin{0, 0, 0};
    const Vector3 axis{0, 0, 1};
    const Vector3 square{0, 0, 1};
    const Vector3 tilted{1, 0, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 axis;
        Vector3 normal;
        Point3 start;
        double radius;
        Point3 end;
    };
    // The normal with z = 1e-5 would stretch the ellipse to about 100000 times the radius, so it
    // counts as along the axis. In the row off the ellipse, the plane is z = -x: the start (1, 0,
    // -1) lies in it, while the end stands 0.1 above it. The NaN rows matter because each ordered
    // comparison with NaN is false, so a test for a distance above a tolerance would let them
    // through.
    const std::vector<Case> cases{
        {"plane containing the axis", axis, {1, 0, 0}, {0, 1, 0}, 1.0, {0, -1, 0}},
        {"plane nearly along the axis", axis, {1, 0, 1e-5}, {0, 1, 0}, 1.0, {0, -1, 0}},
        {"zero axis", {0, 0, 0}, square, {1, 0, 0}, 1.0, {0, 1, 0}},
        {"zero normal", axis, {0, 0, 0}, {1, 0, 0}, 1.0, {0, 1, 0}},
        {"start on the axis", axis, square, {0, 0, 0}, 1.0, {0, 1, 0}},
        {"start off the square plane", axis, square, {1, 0, 0.5}, 1.0, {0, 1, 0}},
        {"start off the circle", axis, square, {1.1, 0, 0}, 1.0, {0, 1, 0}},
        {"end off the circle", axis, square, {1, 0, 0}, 1.0, {0, 0.9, 0}},
        {"end off the ellipse", axis, tilted, {1, 0, -1}, 1.0, {0, 1, 0.1}},
        {"NaN radius", axis, square, {1, 0, 0}, nan, {0, 1, 0}},
        {"NaN point", axis, tilted, {nan, 0, 0}, 1.0, {0, 1, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Origin, plane point and reference are the same for all rows, so the outcome depends on
        // the row alone.
        EXPECT_FALSE(
            cylinder_section_arc(origin, row.axis, origin, row.normal, row.start, row.radius, row.end, {1, 1, 0})
                .has_value());
    }
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::conic
