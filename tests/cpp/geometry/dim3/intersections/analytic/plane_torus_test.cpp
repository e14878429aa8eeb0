#include "geometry/dim3/intersections/analytic/plane_torus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double pi = std::numbers::pi;

// The torus of the tests: centre (1, -2, 3), axis (2, 1, 2)/3, major radius
// 3, tube radius 5/4. A plane square to the axis at height 3/4 cuts the tube
// 1 either side of the centre circle (a 3-4-5 triangle), so radii 4 and 2.
const Vector3 axis = Vector3{2, 1, 2} / 3.0;
const Vector3 x_dir = Vector3{1, 0, -1}.normalized();
const Point3 centre{1, -2, 3};
const Torus torus{Frame::from_xz(centre, x_dir, axis), 3.0, 1.25};

// How far `p` lies from the torus: its distance to the tube's centre circle
// against the tube radius.
double off_torus(const Point3& p) {
    const Vector3 w = p - centre;
    const double z = dot(w, axis);
    const double across = (w - z * axis).length();
    return std::fabs(std::hypot(across - 3.0, z) - 1.25);
}

double off_plane(const Plane& plane, const Point3& p) {
    return std::fabs(dot(p - plane.frame.origin, plane.frame.z_dir));
}

enum class Kind { Circles, Empty, Point, Marched };

struct Row {
    const char* name;
    Plane plane;
    Kind kind;
    // The expected circles: radii and the distances of their centres from
    // the torus's axis, in the same order.
    std::vector<double> radii;
    std::vector<double> centre_offsets;
    bool tangential = false;
};

Plane square_at(double height, double sign = 1.0) {
    const Vector3 n = sign * axis;
    return Plane{Frame::from_xz(centre + height * axis + 0.7 * x_dir, x_dir, n)};
}

Plane containing_axis(double offset, const Vector3& lean = {0, 0, 0}) {
    const Vector3 n = (cross(axis, x_dir) + lean).normalized();
    return Plane{Frame::from_xz(centre + offset * n + 2.0 * axis, cross(n, axis).normalized(), n)};
}

// The pieces of every section add up to whole circles, each piece on both
// surfaces, with pcurves that map onto the circle.
void expect_circles(const Row& row, const AnalyticSurfaceIntersection& answer, const Surface& first,
                    const Surface& second) {
    const auto* sections = answer.get_if<AnalyticSurfaceIntersection::Sections>();
    ASSERT_NE(sections, nullptr);
    std::vector<double> turns(row.radii.size(), 0.0);
    for (const auto& section : sections->sections) {
        EXPECT_EQ(section.tangential, row.tangential);
        const auto* circle = section.curve.curve.get_if<Circle>();
        ASSERT_NE(circle, nullptr);
        const Vector3 w = circle->plane.frame.origin - centre;
        const double from_axis = (w - dot(w, axis) * axis).length();
        bool known = false;
        for (std::size_t k = 0; k < row.radii.size(); ++k) {
            // Two circles alike (the meridians) fill one row each.
            const bool full = turns[k] > 2.0 * pi - 1e-9;
            if (!full && std::fabs(circle->radius - row.radii[k]) < 1e-12 &&
                std::fabs(from_axis - row.centre_offsets[k]) < 1e-12) {
                known = true;
                turns[k] += section.curve.interval.end.value - section.curve.interval.start.value;
                break;
            }
        }
        EXPECT_TRUE(known) << "radius " << circle->radius << " centre " << from_axis << " from the axis";
        const double slack = section.deviation.value_or(0.0) + 1e-8;
        // A touching plane within tolerance of the ring carries the ring.
        const double off_surface = row.tangential ? 1e-9 : 1e-12;
        for (const double f : {0.0, 0.2, 0.45, 0.7, 1.0}) {
            const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
            EXPECT_LT(off_torus(p), off_surface);
            EXPECT_LT(off_plane(row.plane, p), 1e-12);
            const Point2 on_first = section.pcurve_a.point_at(f);
            const Point2 on_second = section.pcurve_b.point_at(f);
            EXPECT_LE(distance(first.point_at(on_first.x, on_first.y), p), slack);
            EXPECT_LE(distance(second.point_at(on_second.x, on_second.y), p), slack);
        }
    }
    for (const double turn : turns) EXPECT_NEAR(turn, 2.0 * pi, 1e-12);
    // The meridians have one radius: they must lie on opposite sides.
    if (sections->sections.size() == 2 && row.radii.size() == 2 && row.radii[0] == row.radii[1]) {
        const Point3& a = sections->sections[0].curve.curve.get_if<Circle>()->plane.frame.origin;
        const Point3& b = sections->sections[1].curve.curve.get_if<Circle>()->plane.frame.origin;
        EXPECT_NEAR(distance(a, b), 6.0, 1e-12);
    }
}

TEST(PlaneTorus, SquarePlanesAndPlanesThroughTheAxisCutCircles) {
    const Vector3 across = cross(axis, x_dir);
    const std::vector<Row> rows = {
        {"square, above the centre circle", square_at(0.75), Kind::Circles, {4.0, 2.0}, {0.0, 0.0}},
        {"square, below it, normal reversed", square_at(-0.75, -1.0), Kind::Circles, {4.0, 2.0}, {0.0, 0.0}},
        {"square, through the centre circle", square_at(0.0), Kind::Circles, {4.25, 1.75}, {0.0, 0.0}},
        {"touching the top ring", square_at(1.25), Kind::Circles, {3.0}, {0.0}, true},
        {"touching the bottom ring within tolerance",
         square_at(-1.25 - 5e-10, -1.0),
         Kind::Circles,
         {3.0},
         {0.0},
         true},
        {"clear of the tube", square_at(1.25 + 1e-6), Kind::Empty, {}, {}},
        {"through the axis", containing_axis(0.0), Kind::Circles, {1.25, 1.25}, {3.0, 3.0}},
        {"through the axis within tolerance", containing_axis(5e-10), Kind::Circles, {1.25, 1.25}, {3.0, 3.0}},
        {"along the axis, off it", containing_axis(0.5), Kind::Marched, {}, {}},
        // Along the axis 4.25 = R + r off it the plane touches the outer
        // equator at one point, at the foot of the centre.
        {"along the axis, touching the outer equator", containing_axis(4.25), Kind::Point, {}, {}},
        {"along the axis, touching it within tolerance", containing_axis(-4.25 - 5e-10), Kind::Point, {}, {}},
        {"along the axis, clear of the tube", containing_axis(4.25 + 1e-6), Kind::Empty, {}, {}},
        {"along the axis, grazing the tube", containing_axis(4.25 - 1e-6), Kind::Marched, {}, {}},
        {"leaning off the axis", containing_axis(0.0, 1e-3 * axis), Kind::Marched, {}, {}},
        {"square plane tilted",
         Plane{Frame::from_xz(centre, x_dir, (axis + 1e-3 * across).normalized())},
         Kind::Marched,
         {},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool torus_first : {false, true}) {
            SCOPED_TRACE(torus_first ? "torus first" : "plane first");
            const auto answer = plane_torus(row.plane, torus, torus_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            if (row.kind == Kind::Marched) {
                EXPECT_FALSE(answer->has_value());
                continue;
            }
            ASSERT_TRUE(answer->has_value());
            if (row.kind == Kind::Empty) {
                EXPECT_NE((*answer)->get_if<AnalyticSurfaceIntersection::Empty>(), nullptr);
                continue;
            }
            if (row.kind == Kind::Point) {
                const auto* point = (*answer)->get_if<AnalyticSurfaceIntersection::Point>();
                ASSERT_NE(point, nullptr);
                // On the equator's circle in the torus's middle plane, and
                // on the plane.
                const Vector3 w = point->point - centre;
                EXPECT_LT(std::fabs(dot(w, axis)), 1e-12);
                EXPECT_NEAR((w - dot(w, axis) * axis).length(), 4.25, 1e-9);
                EXPECT_LT(off_plane(row.plane, point->point), 1e-12);
                continue;
            }
            const Surface first = torus_first ? Surface{torus} : Surface{row.plane};
            const Surface second = torus_first ? Surface{row.plane} : Surface{torus};
            expect_circles(row, **answer, first, second);
        }
    }
}

TEST(PlaneTorus, LeavesATubeThatReachesItsAxisToMarching) {
    const Torus spindle{torus.frame, 1.0, 1.25};
    const auto answer = plane_torus(square_at(0.5), spindle, false, IntersectionOptions{});
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

TEST(PlaneTorus, RefusesInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = -1.0;
    const auto answer = plane_torus(square_at(0.5), torus, false, options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
