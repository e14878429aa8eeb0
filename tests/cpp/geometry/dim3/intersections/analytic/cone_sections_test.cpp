/*
 * Checks the closed-form answers for a cone against a plane and against a cylinder, on one tilted
 * cone set away from the world origin. The distance helpers work from frames and radii alone, and
 * expect_axial_circles combines them with the pcurves to judge a whole answer. An answer has two
 * layers: the outer one carries an error for rejected options, and the inner one is empty when no
 * closed form is given, so the tests look at the outer layer first. The circle cases run in both
 * operand orders, because the order decides which surface pcurve_a belongs to.
 */
#include "geometry/dim3/intersections/analytic/cone_sections.h"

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

// The cone of the tests: reference radius 2 at its origin (1, -2, 3), axis
// along (2, 1, 2)/3, half angle 30 degrees, so the radius about the axis is
// 2 + z/sqrt(3) at height z and the apex lies at z = -2 sqrt(3).
const Vector3 axis = Vector3{2, 1, 2} / 3.0;
const Point3 origin{1, -2, 3};
const Cone cone{Frame::from_xz(origin, Vector3{1, 0, -1}.normalized(), axis), 2.0, pi / 6};

// How far `p` lies from the double cone: the distance across the axis
// against |2 + z tan 30|, measured along the cross-section.
double off_cone(const Point3& p) {
    const Vector3 w = p - origin;
    const double z = dot(w, axis);
    // The inner fabs lets the radius grow again past the apex, so both nappes count. This gap is
    // 1/cos 30, about 1.155 times, the perpendicular distance to the surface, which makes the
    // check slightly stricter.
    return std::fabs((w - z * axis).length() - std::fabs(2.0 + z / std::sqrt(3.0)));
}

double off_cylinder(const Cylinder& c, const Point3& p) {
    const Vector3 w = p - c.frame.origin;
    return std::fabs((w - dot(w, c.frame.z_dir) * c.frame.z_dir).length() - c.radius);
}

double off_plane(const Plane& plane, const Point3& p) {
    return std::fabs(dot(p - plane.frame.origin, plane.frame.z_dir));
}

// Every section is a full circle (its pieces add up to whole turns) about
// the axis at one of `heights`, on both surfaces, and each pcurve maps onto
// the circle on its own surface.
template <class OffOther>
void expect_axial_circles(const AnalyticSurfaceIntersection& answer, const std::vector<double>& heights,
                          const Surface& first, const Surface& second, OffOther off_other) {
    const auto* sections = answer.get_if<AnalyticSurfaceIntersection::Sections>();
    ASSERT_NE(sections, nullptr);
    // One sum per expected height: a circle may arrive in several pieces, and a height that no
    // section reaches stays at 0 and fails the final check.
    std::vector<double> turns(heights.size(), 0.0);
    for (const auto& section : sections->sections) {
        EXPECT_FALSE(section.tangential);
        const auto* circle = section.curve.curve.get_if<Circle>();
        ASSERT_NE(circle, nullptr);
        // The cross product vanishes for parallel and for opposite normals, so a circle may run
        // either way about the axis.
        EXPECT_LT(cross(circle->plane.frame.z_dir, axis).length(), 1e-15);
        // Heights are measured from the cone's origin along its axis, whatever the frame of the
        // other surface.
        const double height = dot(circle->plane.frame.origin - origin, axis);
        bool known = false;
        for (std::size_t k = 0; k < heights.size(); ++k) {
            if (std::fabs(height - heights[k]) < 1e-12 * 10) {
                known = true;
                turns[k] += section.curve.interval.end.value - section.curve.interval.start.value;
                EXPECT_NEAR(circle->radius, std::fabs(2.0 + heights[k] / std::sqrt(3.0)), 1e-12 * 10);
            }
        }
        EXPECT_TRUE(known) << height;
        // The pcurves may be approximate: they are allowed the deviation the section itself
        // reports plus 1e-8, while the 3D curve must hold to 1e-11.
        const double slack = section.deviation.value_or(0.0) + 1e-9 * 10;
        for (const double f : {0.0, 0.3, 0.7, 1.0}) {
            // The 3D curve needs the fraction f mapped into its own interval, whereas the pcurves
            // take f directly; the same f must name the same point on all three.
            const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
            EXPECT_LT(off_cone(p), 1e-12 * 10);
            EXPECT_LT(off_other(p), 1e-12 * 10);
            const Point2 on_first = section.pcurve_a.point_at(f);
            const Point2 on_second = section.pcurve_b.point_at(f);
            EXPECT_LE(distance(first.point_at(on_first.x, on_first.y), p), slack);
            EXPECT_LE(distance(second.point_at(on_second.x, on_second.y), p), slack);
        }
    }
    for (const double turn : turns) EXPECT_NEAR(turn, 2.0 * pi, 1e-12);
}

TEST(ConeSections, PlanesAcrossTheAxisCutCircles) {
    enum class Kind { Circle, Apex, Refused };
    struct Row {
        const char* name;
        double height;
        Vector3 normal;
        Kind kind;
    };
    // The radius 2 + z/sqrt(3) is zero here, about -3.464. The row 3 below it has radius
    // |-3/sqrt(3)| = 1.732 on the other nappe.
    const double apex = -2.0 * std::sqrt(3.0);
    // The added vector is a unit vector across the axis, so the normal leans by about 1e-3 rad,
    // and the exact section is no longer a circle.
    const Vector3 leaning = (axis + 1e-3 * Vector3{1, 0, -1}.normalized()).normalized();
    const std::vector<Row> rows = {
        {"above the reference circle", 1.5, axis, Kind::Circle},
        {"below it, normal reversed", -2.0, -1.0 * axis, Kind::Circle},
        {"beyond the apex", apex - 3.0, axis, Kind::Circle},
        {"through the apex", apex, axis, Kind::Apex},
        {"leaning off the axis", 1.5, leaning, Kind::Refused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Vector3 x = cross(row.normal, Vector3{0, 1, 0}).normalized();
        // The shift by 0.7 x stays within the plane but takes its origin off the axis, so the
        // circle's centre cannot simply be copied from the plane's frame.
        const Plane plane{Frame::from_xz(origin + row.height * axis + 0.7 * x, x, row.normal)};
        for (const bool cone_first : {false, true}) {
            SCOPED_TRACE(cone_first ? "cone first" : "plane first");
            const auto answer = plane_cone(plane, cone, cone_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            // Refused means a successful call with an empty inner value, not an error.
            if (row.kind == Kind::Refused) {
                EXPECT_FALSE(answer->has_value());
                continue;
            }
            ASSERT_TRUE(answer->has_value());
            if (row.kind == Kind::Apex) {
                const auto* point = (*answer)->get_if<AnalyticSurfaceIntersection::Point>();
                ASSERT_NE(point, nullptr);
                EXPECT_LT(distance(point->point, origin + apex * axis), 1e-12 * 10);
                continue;
            }
            // The surfaces are ordered as cone_first says, to match pcurve_a and pcurve_b.
            const Surface first = cone_first ? Surface{cone} : Surface{plane};
            const Surface second = cone_first ? Surface{plane} : Surface{cone};
            expect_axial_circles(**answer, {row.height}, first, second,
                                 [&](const Point3& p) { return off_plane(plane, p); });
        }
    }
}

TEST(ConeSections, CoaxialCylindersCutOneCircleOnEachNappe) {
    struct Row {
        const char* name;
        Frame frame;
        double radius;
        bool closed_form;
    };
    const Vector3 x = Vector3{1, 0, -1}.normalized();
    // A unit vector perpendicular to both the axis and x, used to shift or tilt the cylinder by a
    // known amount.
    const Vector3 across = cross(axis, x);
    const std::vector<Row> rows = {
        {"coaxial, wider than the reference circle", Frame::from_xz(origin - 5.0 * axis, x, axis), 3.0, true},
        {"coaxial, narrower, axis reversed", Frame::from_xz(origin + 2.0 * axis, across, -1.0 * axis), 0.5, true},
        {"axis off by 1e-6", Frame::from_xz(origin + 1e-6 * across, x, axis), 3.0, false},
        {"axis turned by 1e-3", Frame::from_xz(origin, x, (axis + 1e-3 * across).normalized()), 3.0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Cylinder cylinder{row.frame, row.radius};
        // Where 2 + z / sqrt(3) is +-r.
        const std::vector<double> heights = {(row.radius - 2.0) * std::sqrt(3.0), (-row.radius - 2.0) * std::sqrt(3.0)};
        for (const bool cone_first : {false, true}) {
            SCOPED_TRACE(cone_first ? "cone first" : "cylinder first");
            // The cone is the first argument in both orders; cone_first only says which operand
            // the answer treats as first.
            const auto answer = cone_cylinder(cone, cylinder, cone_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            ASSERT_EQ(answer->has_value(), row.closed_form);
            if (!row.closed_form) continue;
            const Surface first = cone_first ? Surface{cone} : Surface{cylinder};
            const Surface second = cone_first ? Surface{cylinder} : Surface{cone};
            expect_axial_circles(**answer, heights, first, second,
                                 [&](const Point3& p) { return off_cylinder(cylinder, p); });
        }
    }
}

TEST(ConeSections, LeavesConesThatAreFlatOrStraightToBeMarched) {
    const Plane across_axis{Frame::from_xz(origin + axis, Vector3{1, 0, -1}.normalized(), axis)};
    const Cylinder coaxial{Frame::from_xz(origin, Vector3{1, 0, -1}.normalized(), axis), 3.0};
    // The first angle makes the cone nearly a cylinder, the second nearly a flat plane. Both calls
    // must succeed with an empty inner value, even though the plane and cylinder are placed
    // exactly about the axis.
    for (const double half_angle : {1e-12, pi / 2 - 1e-12}) {
        SCOPED_TRACE(half_angle);
        const Cone degenerate{cone.frame, 2.0, half_angle};
        const auto with_plane = plane_cone(across_axis, degenerate, false, IntersectionOptions{});
        ASSERT_TRUE(with_plane.has_value());
        EXPECT_FALSE(with_plane->has_value());
        const auto with_cylinder = cone_cylinder(degenerate, coaxial, true, IntersectionOptions{});
        ASSERT_TRUE(with_cylinder.has_value());
        EXPECT_FALSE(with_cylinder->has_value());
    }
    // The plane crosses the regular cone squarely at height 1, which would otherwise give a
    // circle, so the error can only come from the zero tolerance.
    IntersectionOptions invalid;
    invalid.linear_tolerance = 0.0;
    const auto refused = plane_cone(across_axis, cone, false, invalid);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
