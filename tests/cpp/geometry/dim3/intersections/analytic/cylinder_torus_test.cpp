#include "geometry/dim3/intersections/analytic/cylinder_torus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/analytic/intersect_analytic_surfaces.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

// The torus of the tests: centre (1, -2, 3), axis (2, 1, 2)/3, major radius
// 0.8, tube radius 0.2 (a rounded rim of a unit cylinder). Rows are written
// in its frame: `local` maps a point (x, y, z) of that frame to the world.
const Vector3 axis = Vector3{2, 1, 2} / 3.0;
const Vector3 x_dir = Vector3{1, 0, -1}.normalized();
const Vector3 y_dir = cross(axis, x_dir);
const Point3 centre{1, -2, 3};
const Torus torus{Frame::from_xz(centre, x_dir, axis), 0.8, 0.2};

Vector3 along(const Vector3& v) { return v.x * x_dir + v.y * y_dir + v.z * axis; }
Point3 local(const Vector3& v) { return centre + along(v); }

// The cylinder of `radius` about the line through local `through` along
// local `direction`.
Cylinder cylinder(const Vector3& through, const Vector3& direction, double radius) {
    const Vector3 z = along(direction).normalized();
    const Vector3 helper = std::fabs(z.x) < 0.9 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    return Cylinder{Frame::from_xz(local(through), cross(z, helper).normalized(), z), radius};
}

enum class Kind { Empty, Point, Marched, TangentCircle };

struct Row {
    const char* name;
    Cylinder cylinder;
    Kind kind;
    // The touching point in the torus's frame, worked out by hand.
    Vector3 touch;
};

TEST(CylinderTorus, TellsApartAndTouchingPlacementsFromThoseToMarch) {
    // An axis along x at y = -1.25, z = 0.6 comes nearest the tube's centre
    // circle at (0, -0.8, 0), 0.75 away along (0, -0.45, 0.6): a cylinder of
    // radius 0.55 touches the tube 0.2 along it, at (0, -0.92, 0.16).
    const Vector3 x{1, 0, 0};
    const Vector3 z{0, 0, 1};
    const double s = std::sqrt(0.5);
    const double between_samples = 34.5 * 2.0 * std::numbers::pi / 720.0;
    const Vector3 off_centre{0.1 * std::cos(between_samples), 0.1 * std::sin(between_samples), 0};
    const std::vector<Row> rows = {
        {"across the tube, touching it from outside",
         cylinder({0, -1.25, 0.6}, x, 0.55),
         Kind::Point,
         {0, -0.92, 0.16}},
        {"beside the torus, parallel to its axis, touching the outer equator",
         cylinder({1.5, 0, 5}, z, 0.5),
         Kind::Point,
         {1.0, 0, 0}},
        // The line 0.7 from the circle point (0.8, 0, 0) along (s, 0, s), parallel to
        // the circle's tangent there: the tube is touched at 0.2 along that normal.
        {"along the circle's tangent, over the tube's shoulder",
         cylinder({0.8 + 0.7 * s, 3.0, 0.7 * s}, {0, 1, 0}, 0.5),
         Kind::Point,
         {0.8 + 0.2 * s, 0, 0.2 * s}},
        {"across the tube, 1e-3 apart", cylinder({0, -1.25, 0.6}, x, 0.549), Kind::Empty, {}},
        {"beside the torus, far away", cylinder({3, 0, 0}, z, 0.5), Kind::Empty, {}},
        {"about the same axis, holding the whole tube", cylinder({0, 0, 0}, z, 1.5), Kind::Empty, {}},
        // The tube 0.1 off the axis of a cylinder about it, towards an angle
        // halfway between two of the circle's samples: its farthest point
        // lies 0.9 from the axis, 5e-7 inside the wall or across it.
        {"about a nearby axis, holding the whole tube by 5e-7", cylinder(off_centre, z, 1.1 + 5e-7), Kind::Empty, {}},
        {"about a nearby axis, the tube across its wall by 5e-7",
         cylinder(off_centre, z, 1.1 - 5e-7),
         Kind::Marched,
         {}},
        {"across the tube, cutting into it", cylinder({0, -1.25, 0.6}, x, 0.6), Kind::Marched, {}},
        // About the torus's axis: the closed form of `coaxial_cylinder_torus`.
        {"through the hole, touching the inner equator all round",
         cylinder({0, 0, 0}, z, 0.6),
         Kind::TangentCircle,
         {}},
        {"across the axis, touching both sides of the tube", cylinder({0, 0, 0.75}, x, 0.55), Kind::Marched, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool cylinder_first : {true, false}) {
            const Surface a = cylinder_first ? Surface{row.cylinder} : Surface{torus};
            const Surface b = cylinder_first ? Surface{torus} : Surface{row.cylinder};
            const auto answer = intersect_analytic_surfaces(a, b, IntersectionOptions{});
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
            if (row.kind == Kind::TangentCircle) {
                const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
                ASSERT_NE(sections, nullptr);
                ASSERT_EQ(sections->sections.size(), 1u);
                EXPECT_TRUE(sections->sections.front().tangential);
                continue;
            }
            const auto* point = (*answer)->get_if<AnalyticSurfaceIntersection::Point>();
            ASSERT_NE(point, nullptr);
            EXPECT_LT(distance(point->point, local(row.touch)), 1e-9);
        }
    }
}

// Cylinders about the torus's axis: the equator they touch (radius R +- r),
// two circles where they cross the tube, nothing past it; off the axis or
// slanted, left to `cylinder_torus`. Every section lies on both surfaces
// along both pcurves, whichever surface comes first.
TEST(CylinderTorus, CoaxialCylindersMeetTheTubeInCircles) {
    const struct {
        const char* name;
        Cylinder cylinder;
        std::optional<std::vector<double>> heights;
        bool tangential;
    } rows[] = {
        {"outer equator", cylinder({0, 0, 0.4}, {0, 0, 1}, 1.0), std::vector<double>{0.0}, true},
        {"inner equator", cylinder({0, 0, -1}, {0, 0, -1}, 0.6), std::vector<double>{0.0}, true},
        {"across the tube", cylinder({0, 0, 0}, {0, 0, 1}, 0.7), std::vector<double>{std::sqrt(0.03), -std::sqrt(0.03)},
         false},
        {"outside the tube", cylinder({0, 0, 0}, {0, 0, 1}, 1.1), std::vector<double>{}, false},
        {"inside the hole", cylinder({0, 0, 0}, {0, 0, 1}, 0.5), std::vector<double>{}, false},
        {"off the axis", cylinder({0.01, 0, 0}, {0, 0, 1}, 1.0), std::nullopt, false},
        {"slanted", cylinder({0, 0, 0}, {0.01, 0, 1}, 1.0), std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool torus_first : {true, false}) {
            SCOPED_TRACE(torus_first ? "torus first" : "cylinder first");
            const auto answer = coaxial_cylinder_torus(row.cylinder, torus, torus_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            if (!row.heights) {
                EXPECT_FALSE(answer->has_value());
                continue;
            }
            ASSERT_TRUE(answer->has_value());
            if (row.heights->empty()) {
                EXPECT_NE((*answer)->get_if<AnalyticSurfaceIntersection::Empty>(), nullptr);
                continue;
            }
            const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
            ASSERT_NE(sections, nullptr);
            ASSERT_EQ(sections->sections.size(), row.heights->size());
            const Surface on_torus{torus};
            const Surface on_cylinder{row.cylinder};
            const Surface& first = torus_first ? on_torus : on_cylinder;
            const Surface& second = torus_first ? on_cylinder : on_torus;
            for (std::size_t k = 0; k < row.heights->size(); ++k) {
                const auto& section = sections->sections[k];
                EXPECT_EQ(section.tangential, row.tangential);
                for (int i = 0; i <= 16; ++i) {
                    const double f = i / 16.0;
                    const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
                    const Vector3 w = p - centre;
                    EXPECT_NEAR(dot(w, axis), (*row.heights)[k], 1e-12);
                    EXPECT_NEAR((w - dot(w, axis) * axis).length(), row.cylinder.radius, 1e-12);
                    const Point2 uv_a = section.pcurve_a.point_at(f);
                    const Point2 uv_b = section.pcurve_b.point_at(f);
                    EXPECT_LT(distance(first.point_at(uv_a.x, uv_a.y), p), 1e-9);
                    EXPECT_LT(distance(second.point_at(uv_b.x, uv_b.y), p), 1e-9);
                }
            }
        }
    }
}

// Cylinders of the tube's radius along tangents of the tube's centre
// circle continue the tube: the walls touch along the meridian circle at
// the tangent point and cross along a loop through its top and bottom that
// reaches 2 sqrt(R r) = 0.8 along the axis either way. Every section point,
// along the curve and along both pcurves, lies on both surfaces; a
// cylinder a little wider, lifted or tilted is left to the other
// placements.
TEST(CylinderTorus, CylinderContinuingTheTubeMeetsItInACircleAndALoop) {
    const double s = std::sqrt(0.5);
    const struct {
        const char* name;
        Cylinder cylinder;
        bool continuing;
        // The tangent point, in the torus's frame.
        Vector3 touch;
    } rows[] = {
        {"along y at (0.8, 0, 0)", cylinder({0.8, 0, 0}, {0, 1, 0}, 0.2), true, {0.8, 0, 0}},
        {"along -y at (0.8, 3, 0)", cylinder({0.8, 3, 0}, {0, -1, 0}, 0.2), true, {0.8, 0, 0}},
        {"along a diagonal tangent", cylinder({-0.8 * s, 0.8 * s, 0}, {1, 1, 0}, 0.2), true, {-0.8 * s, 0.8 * s, 0}},
        {"wider by 1e-3", cylinder({0.8, 0, 0}, {0, 1, 0}, 0.201), false, {}},
        {"lifted by 1e-3", cylinder({0.8, 0, 1e-3}, {0, 1, 0}, 0.2), false, {}},
        {"tilted by 1e-3", cylinder({0.8, 0, 0}, {0, 1, 1e-3}, 0.2), false, {}},
    };
    const auto on_torus = [](const Point3& p) {
        const Vector3 w = p - centre;
        const double height = dot(w, axis);
        return std::hypot((w - height * axis).length() - 0.8, height) - 0.2;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Point3 touch = local(row.touch);
        const auto off_axis = [&](const Point3& p) {
            const Vector3 w = p - row.cylinder.frame.origin;
            return (w - dot(w, row.cylinder.frame.z_dir) * row.cylinder.frame.z_dir).length();
        };
        for (const bool torus_first : {true, false}) {
            SCOPED_TRACE(torus_first ? "torus first" : "cylinder first");
            const auto answer = continuing_cylinder_torus(row.cylinder, torus, torus_first, IntersectionOptions{});
            ASSERT_TRUE(answer.has_value());
            if (!row.continuing) {
                EXPECT_FALSE(answer->has_value());
                continue;
            }
            ASSERT_TRUE(answer->has_value());
            const auto* sections = (*answer)->get_if<AnalyticSurfaceIntersection::Sections>();
            ASSERT_NE(sections, nullptr);
            ASSERT_EQ(sections->sections.size(), 4u);
            const Surface torus_surface{torus};
            const Surface cylinder_surface{row.cylinder};
            const Surface& first = torus_first ? torus_surface : cylinder_surface;
            const Surface& second = torus_first ? cylinder_surface : torus_surface;
            int tangential = 0;
            double reach = 0.0;
            for (const auto& section : sections->sections) {
                tangential += section.tangential ? 1 : 0;
                for (int i = 0; i <= 64; ++i) {
                    const double f = i / 64.0;
                    const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{f}).value);
                    EXPECT_NEAR(on_torus(p), 0.0, 1e-9);
                    EXPECT_NEAR(off_axis(p), 0.2, 1e-9);
                    const double along = dot(p - touch, row.cylinder.frame.z_dir);
                    reach = std::fmax(reach, std::fabs(along));
                    if (section.tangential) {
                        EXPECT_NEAR(along, 0.0, 1e-12);
                    }
                    const Point2 uv_a = section.pcurve_a.point_at(f);
                    const Point2 uv_b = section.pcurve_b.point_at(f);
                    EXPECT_LT(distance(first.point_at(uv_a.x, uv_a.y), p), 1e-6);
                    EXPECT_LT(distance(second.point_at(uv_b.x, uv_b.y), p), 1e-6);
                }
            }
            EXPECT_EQ(tangential, 2);
            EXPECT_NEAR(reach, 0.8, 1e-6);
        }
    }
}

TEST(CylinderTorus, RejectsInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = -1.0;
    const auto answer = cylinder_torus(cylinder({0, -1.25, 0.6}, {1, 0, 0}, 0.55), torus, options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
