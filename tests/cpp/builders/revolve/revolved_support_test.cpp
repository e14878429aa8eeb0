/*
 * Checks which surface a curve sweeps about an axis, and that the parameters on that surface agree
 * with really turning the curve. `revolved_support` returns a surface together with a map from
 * curve parameter and angle to surface coordinates, and `swept` uses the same pair to give the
 * pcurve of one curve point over a range of angles. The tests compare these with an independent
 * rigid rotation or with exact numbers. `revolve_circle_curve` is tested separately as the path of
 * one point in space.
 */
#include "builders/revolve/revolved_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "builders/revolve/revolve_fixtures.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/rigid.h"

namespace vorel::builders::revolve {
namespace {

using fixtures::z_axis;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim2::Axis2;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;

// Stores a unit direction and keeps the length as the line's scale, so parameter 0 is `from` and 1
// is `to`. The points must differ, since the chord is divided by its length; the zero-length row
// below builds its line directly for that reason.
dim3::Curve segment(const Point3& from, const Point3& to) {
    const Vector3 chord = to - from;
    return dim3::Line{{from, chord / chord.length()}, chord.length()};
}

enum class Kind { Plane, Cylinder, Cone, Generic };

// The three special surfaces are tried first, and what is left must be a surface of revolution. An
// unexpected type fails the test and is still reported as Generic.
Kind kind_of(const dim3::Surface& surface) {
    if (surface.is<dim3::Plane>()) return Kind::Plane;
    if (surface.is<dim3::Cylinder>()) return Kind::Cylinder;
    if (surface.is<dim3::Cone>()) return Kind::Cone;
    EXPECT_TRUE(surface.is<dim3::SurfaceOfRevolution>());
    return Kind::Generic;
}

TEST(RevolvedSupport, ChoosesTheSurfaceThatALineSweeps) {
    // A line gets a special surface when it lies in one plane with the axis: square to it gives a
    // plane, parallel a cylinder, slanted a cone. A slanted line starting on the axis gets the
    // general surface, as do skew lines, conics and a line of no length.
    const struct {
        const char* name;
        dim3::Curve curve;
        Kind kind;
    } rows[] = {
        {"radial", segment({1, 0, 0}, {3, 0, 0}), Kind::Plane},
        {"radial from the axis", segment({0, 0, 0}, {2, 0, 0}), Kind::Plane},
        {"parallel", segment({2, 0, 0}, {2, 0, 3}), Kind::Cylinder},
        {"slanted", segment({1, 0, 0}, {2, 0, 1}), Kind::Cone},
        {"slanted inwards", segment({2, 0, 0}, {1, 0, 2}), Kind::Cone},
        {"from the axis, slanted", segment({0, 0, 0}, {1, 0, 1}), Kind::Generic},
        {"skew, square to the axis", segment({1, 1, 0}, {2, 1, 0}), Kind::Generic},
        {"skew, slanted", segment({1, 1, 0}, {2, 1, 1}), Kind::Generic},
        {"point on the axis", dim3::Line{{{0, 0, 1}, {1, 0, 0}}, 0.0}, Kind::Generic},
        {"circle", dim3::Circle{dim3::Plane{dim3::Frame::from_xz({3, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0})}, 1.0},
         Kind::Generic},
        {"ellipse", dim3::Ellipse{dim3::Frame::from_xz({3, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 1.0, 0.5},
         Kind::Generic},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto support = revolved_support(row.curve, z_axis());
        EXPECT_EQ(kind_of(support.surface), row.kind);
        // The centre is the point of a planar support about which the sweep turns, so supports of
        // the other kinds must leave it empty.
        EXPECT_EQ(support.center.has_value(), row.kind == Kind::Plane);
        // Whatever the support, the map sends (t, theta) to the curve point
        // at t turned by theta.
        for (const double t : {0.0, 0.25, 1.0}) {
            // The angles include 0 and the whole turn, so both ends of a closed sweep are tested
            // as well as angles between them.
            for (const double theta : {0.0, 1.0, 2.5, 2.0 * pi}) {
                const auto uv = support.map(t, theta);
                // The expected point comes from turning the curve point itself, without using the
                // support, so an error shared by surface and map would still show.
                const auto turned = geometry::Rigid::rotation_about(z_axis(), theta).apply(row.curve.point_at(t));
                EXPECT_LE(geometry::distance(support.surface.point_at(uv.x, uv.y), turned), 1e-12)
                    << "t " << t << " theta " << theta;
            }
        }
    }
}

TEST(RevolvedSupport, GivesThePlaneConeAndCylinderTheirNumbers) {
    const auto plane = revolved_support(segment({1, 0, 0}, {3, 0, 0}), z_axis());
    const auto& frame = plane.surface.get_if<dim3::Plane>()->frame;
    EXPECT_EQ(frame.z_dir, (Vector3{0, 0, 1}));
    EXPECT_EQ(*plane.center, (geometry::Point2{0, 0}));
    // The segment starts at radius 1 and is 2 long, so the radius at t is 1 + 2t: 1 at the start
    // and 3 at the end.
    EXPECT_EQ(plane.map, (RevolvedMap{RevolvedMap::Kind::Polar, 1.0, 2.0}));

    const auto from_axis = revolved_support(segment({0, 0, 0}, {0, 2, 0}), z_axis());
    // The start lies on the axis and gives no outward direction, so the frame's x direction has to
    // follow the segment, here along y.
    EXPECT_EQ(from_axis.surface.get_if<dim3::Plane>()->frame.x_dir, (Vector3{0, 1, 0}));
    EXPECT_EQ(from_axis.map.c, 0.0);

    const auto cylinder = revolved_support(segment({2, 0, 0}, {2, 0, 3}), z_axis());
    EXPECT_DOUBLE_EQ(cylinder.surface.get_if<dim3::Cylinder>()->radius, 2.0);

    const auto cone = revolved_support(segment({1, 0, 0}, {2, 0, 1}), z_axis());
    const auto* record = cone.surface.get_if<dim3::Cone>();
    // The reference radius is that of the segment's start. The radius grows by 1 while the height
    // grows by 1, which makes the half angle 45 degrees.
    EXPECT_DOUBLE_EQ(record->reference_radius, 1.0);
    EXPECT_DOUBLE_EQ(record->half_angle, pi / 4.0);
}

TEST(RevolvedSupport, SweepsPcurvesAlongTheAngle) {
    // A point at the centre of a planar support stays there.
    const auto plane = revolved_support(segment({0, 0, 0}, {2, 0, 0}), z_axis());
    // The arguments are the curve parameter, then the angles at which the sweep begins and ends.
    // At parameter 0 the radius is 0, so the pcurve is a line of scale 0 that still has a unit
    // direction.
    const auto still = plane.swept(0.0, 0.0, pi);
    const auto* line = still.curve.get_if<geometry::dim2::Line2>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->direction, (geometry::Vector2{1, 0}));
    EXPECT_EQ(line->scale, 0.0);

    // Off the centre a circle whose parameter is the angle travelled.
    const auto arc = plane.swept(0.5, 0.0, pi / 2.0);
    ASSERT_TRUE(arc.curve.is<geometry::dim2::Circle2>());
    // Parameter 0.5 of a segment of length 2 lies at radius 1, and a quarter turn carries (1, 0)
    // to (0, 1).
    EXPECT_LE(geometry::distance(arc.point_at(1.0), {0.0, 1.0}), 1e-12);

    const auto cylinder = revolved_support(segment({2, 0, 0}, {2, 0, 3}), z_axis());
    // Sweeping from 2 pi down to 0 runs the side backwards. The pcurve starts at u = 2 pi on
    // height 3, and the sense is held by the direction, so the scale stays positive.
    const auto back = cylinder.swept(1.0, 2.0 * pi, 0.0);
    const auto* straight = back.curve.get_if<geometry::dim2::Line2>();
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->direction, (geometry::Vector2{-1, 0}));
    EXPECT_DOUBLE_EQ(straight->scale, 2.0 * pi);
    EXPECT_EQ(back.point_at(0.0), (geometry::Point2{2.0 * pi, 3.0}));
}

TEST(SweptPeriodAxis, FindsTheDirectionInWhichBothPcurvesClose) {
    const auto cylinder = revolved_support(segment({2, 0, 0}, {2, 0, 3}), z_axis());
    // The two sides run in opposite senses, yet both cover a whole period in u, so the axis is
    // found whichever way they go. Half a turn covers no period and gives none.
    EXPECT_EQ(swept_period_axis(cylinder.surface, cylinder.swept(0.0, 0.0, 2.0 * pi),
                                cylinder.swept(1.0, 2.0 * pi, 0.0)),
              Axis2::U);
    EXPECT_EQ(swept_period_axis(cylinder.surface, cylinder.swept(0.0, 0.0, pi), cylinder.swept(1.0, 0.0, pi)),
              std::nullopt);
    const auto generic = revolved_support(segment({0, 0, 0}, {1, 0, 1}), z_axis());
    // On the general surface the angle is the second coordinate, so the period is found along V.
    EXPECT_EQ(swept_period_axis(generic.surface, generic.swept(1.0, 0.0, 2.0 * pi), generic.swept(1.0, 0.0, 2.0 * pi)),
              Axis2::V);
    const auto plane = revolved_support(segment({1, 0, 0}, {2, 0, 0}), z_axis());
    // The pcurves on a plane are closed circles that end where they began, so no coordinate
    // advances by a period even after a whole turn.
    EXPECT_EQ(swept_period_axis(plane.surface, plane.swept(0.0, 0.0, 2.0 * pi), plane.swept(1.0, 2.0 * pi, 0.0)),
              std::nullopt);
}

TEST(RevolveCircleCurve, TracesThePointTurnedEitherWay) {
    const geometry::Axis slanted{{1, 2, 3}, Vector3{1, 1, 1} / std::sqrt(3.0)};
    for (const double angle : {pi / 3.0, -pi / 3.0, 2.0 * pi, -2.0 * pi}) {
        SCOPED_TRACE(angle);
        const Point3 point{4, -1, 2};
        // The circle's parameter is the angle travelled and counts up from 0. For a negative angle
        // the circle itself has to run the other way, which is why the end is read at the absolute
        // value.
        const auto circle = revolve_circle_curve(slanted, point, angle);
        ASSERT_TRUE(circle.is<dim3::Circle>());
        EXPECT_LE(geometry::distance(circle.point_at(0.0), point), 1e-12);
        const auto turned = geometry::Rigid::rotation_about(slanted, angle).apply(point);
        EXPECT_LE(geometry::distance(circle.point_at(std::fabs(angle)), turned), 1e-12);
    }
}

// A point on the axis has no radial direction to build a frame from, so the directions must come
// from a fixed choice. The exact comparisons hold that choice still: -x about the z axis and -y
// about the x axis, with the origin at the point itself.
TEST(RevolveCircleCurve, PicksAFrameForAPointOnTheAxis) {
    const auto on_z = revolve_circle_curve(z_axis(), {0, 0, 2}, 1.0);
    const auto* about_z = on_z.get_if<dim3::Circle>();
    ASSERT_NE(about_z, nullptr);
    EXPECT_EQ(about_z->plane.frame.x_dir, (Vector3{-1, 0, 0}));
    EXPECT_EQ(about_z->plane.frame.y_dir, (Vector3{0, -1, 0}));
    EXPECT_EQ(about_z->plane.frame.origin, (Point3{0, 0, 2}));
    const geometry::Axis x_axis{{0, 0, 0}, {1, 0, 0}};
    const auto on_x = revolve_circle_curve(x_axis, {3, 0, 0}, 1.0);
    const auto* about_x = on_x.get_if<dim3::Circle>();
    ASSERT_NE(about_x, nullptr);
    EXPECT_EQ(about_x->plane.frame.x_dir, (Vector3{0, -1, 0}));
}

}  // namespace
}  // namespace vorel::builders::revolve
