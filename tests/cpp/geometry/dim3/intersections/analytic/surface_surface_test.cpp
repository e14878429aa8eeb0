#include "geometry/dim3/intersections/analytic/surface_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "support/check.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

using fixtures::expect_near;

constexpr double pi = std::numbers::pi;

Plane plane_at_height(double z) { return {Frame{{0, 0, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
// The plane x = c with chart axes y and z.
Plane plane_at_x(double c) { return Plane::create({c, 0, 0}, {0, 1, 0}, {1, 0, 0}); }
const Sphere sphere_r2{Frame::xyz(), 2.0};
const Cylinder cylinder_r2{Frame::xyz(), 2.0};

std::vector<AnalyticSection> sections_of(const std::expected<AnalyticSurfaceIntersection, IntersectionError>& r) {
    EXPECT_TRUE(r.has_value());
    if (!r) return {};
    const auto* sections = r->get_if<AnalyticSurfaceIntersection::Sections>();
    EXPECT_NE(sections, nullptr);
    return sections != nullptr ? sections->sections : std::vector<AnalyticSection>{};
}

// Every pcurve point maps onto the section curve on its surface.
void expect_pcurves_on_curve(const AnalyticSection& section, const Surface& a, const Surface& b, double tol) {
    for (int j = 0; j <= 16; ++j) {
        const double s = j / 16.0;
        const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{s}).value);
        const Point2 uv_a = section.pcurve_a.point_at(s);
        const Point2 uv_b = section.pcurve_b.point_at(s);
        EXPECT_LE(distance(a.point_at(uv_a.x, uv_a.y), p), tol) << "first surface at " << s;
        EXPECT_LE(distance(b.point_at(uv_b.x, uv_b.y), p), tol) << "second surface at " << s;
    }
}

void expect_line2(const dim2::TrimmedCurve2& pcurve, const Point2& from, const Point2& to, double tol) {
    EXPECT_TRUE(pcurve.curve.is<dim2::Line2>());
    const Point2 start = pcurve.point_at(0.0);
    const Point2 end = pcurve.point_at(1.0);
    EXPECT_NEAR(start.x, from.x, tol);
    EXPECT_NEAR(start.y, from.y, tol);
    EXPECT_NEAR(end.x, to.x, tol);
    EXPECT_NEAR(end.y, to.y, tol);
}

TEST(PlaneSphere, LevelPlaneCutsOneCircle) {
    const IntersectionOptions options;
    const auto sections = sections_of(plane_sphere(plane_at_height(1.0), sphere_r2, false, options));
    ASSERT_EQ(sections.size(), 1u);
    const AnalyticSection& section = sections[0];
    const Circle* circle = section.curve.curve.get_if<Circle>();
    ASSERT_NE(circle, nullptr);
    expect_near(circle->plane.frame.origin, {0, 0, 1}, 1e-15);
    EXPECT_NEAR(circle->radius, std::sqrt(3.0), 1e-15);
    EXPECT_EQ(section.curve.interval, (Interval{{0.0}, {2.0 * pi}}));
    EXPECT_TRUE(section.pcurve_a.curve.is<dim2::Circle2>());
    expect_line2(section.pcurve_b, {0.0, pi / 6.0}, {2.0 * pi, pi / 6.0}, 1e-9);
    EXPECT_FALSE(section.deviation.has_value());
    expect_pcurves_on_curve(section, plane_at_height(1.0), sphere_r2, 1e-9);
}

TEST(PlaneSphere, TouchingAndDistantPlanes) {
    const IntersectionOptions options;
    const auto touching = plane_sphere(plane_at_height(2.0), sphere_r2, false, options);
    ASSERT_TRUE(touching.has_value());
    const auto* point = touching->get_if<AnalyticSurfaceIntersection::Point>();
    ASSERT_NE(point, nullptr);
    expect_near(point->point, {0, 0, 2}, 1e-15);
    // Within the linear tolerance of touching still touches.
    EXPECT_TRUE(plane_sphere(plane_at_height(2.0 + 0.5e-9), sphere_r2, false, options)
                    ->is<AnalyticSurfaceIntersection::Point>());

    const auto apart = plane_sphere(plane_at_height(3.0), sphere_r2, false, options);
    ASSERT_TRUE(apart.has_value());
    EXPECT_TRUE(apart->is<AnalyticSurfaceIntersection::Empty>());
}

TEST(PlaneSphere, CircleThroughBothPolesIsCutAtThePoles) {
    const IntersectionOptions options;
    for (const bool sphere_first : {false, true}) {
        SCOPED_TRACE(sphere_first);
        const auto sections = sections_of(plane_sphere(plane_at_x(0.0), sphere_r2, sphere_first, options));
        ASSERT_EQ(sections.size(), 3u);
        const double ends[] = {0.0, pi / 2.0, 3.0 * pi / 2.0, 2.0 * pi};
        const double meridians[] = {pi / 2.0, 3.0 * pi / 2.0, pi / 2.0};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const AnalyticSection& section = sections[i];
            EXPECT_NEAR(section.curve.interval.start.value, ends[i], 1e-9);
            EXPECT_NEAR(section.curve.interval.end.value, ends[i + 1], 1e-9);
            const dim2::TrimmedCurve2& on_sphere = sphere_first ? section.pcurve_a : section.pcurve_b;
            const dim2::TrimmedCurve2& on_plane = sphere_first ? section.pcurve_b : section.pcurve_a;
            EXPECT_TRUE(on_sphere.curve.is<dim2::Line2>());
            EXPECT_NEAR(on_sphere.point_at(0.0).x, meridians[i], 1e-9);
            EXPECT_NEAR(on_sphere.point_at(1.0).x, meridians[i], 1e-9);
            EXPECT_TRUE(on_plane.curve.is<dim2::Circle2>());
            EXPECT_FALSE(section.deviation.has_value());
            if (sphere_first) {
                expect_pcurves_on_curve(section, sphere_r2, plane_at_x(0.0), 1e-9);
            } else {
                expect_pcurves_on_curve(section, plane_at_x(0.0), sphere_r2, 1e-9);
            }
        }
    }
}

TEST(PlaneSphere, PolesAreSplitAtEveryScale) {
    // The plane through the sphere's axis with normal x, its x axis along y
    // or turned about the normal: the section circle passes the poles at the
    // angles pi/2 - turn and 3pi/2 - turn.
    struct Row {
        const char* name;
        double radius;
        Point3 center;
        double turn;
    };
    const Row rows[] = {
        {"radius 2", 2.0, {0, 0, 0}, 0.0},
        {"radius 2 off the origin, turned", 2.0, {3, -7, 11}, 0.3},
        {"radius 1000", 1000.0, {0, 0, 0}, 0.0},
        {"radius 1000 turned", 1000.0, {0, 0, 0}, 0.3},
        {"radius 1000 off the origin", 1000.0, {3, -7, 11}, 0.0},
        {"radius 1e4", 1e4, {0, 0, 0}, 0.0},
        {"radius 1e4 off the origin, turned", 1e4, {3, -7, 11}, 0.3},
    };
    const IntersectionOptions options;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Sphere sphere{Frame{row.center, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, row.radius};
        const Plane plane = Plane::create(row.center, {0, std::cos(row.turn), std::sin(row.turn)}, {1, 0, 0});
        const auto sections = sections_of(plane_sphere(plane, sphere, false, options));
        ASSERT_EQ(sections.size(), 3u);
        const double poles[] = {pi / 2.0 - row.turn, 3.0 * pi / 2.0 - row.turn};
        EXPECT_NEAR(sections[0].curve.interval.end.value, poles[0], 1e-6);
        EXPECT_NEAR(sections[1].curve.interval.start.value, poles[0], 1e-6);
        EXPECT_NEAR(sections[1].curve.interval.end.value, poles[1], 1e-6);
        EXPECT_NEAR(sections[2].curve.interval.start.value, poles[1], 1e-6);
        for (const AnalyticSection& section : sections) {
            // A meridian: constant u on the sphere.
            const dim2::TrimmedCurve2& on_sphere = section.pcurve_b;
            EXPECT_TRUE(on_sphere.curve.is<dim2::Line2>());
            EXPECT_NEAR(on_sphere.point_at(0.0).x, on_sphere.point_at(1.0).x, 1e-9);
            EXPECT_FALSE(section.deviation.has_value());
            expect_pcurves_on_curve(section, plane, sphere, 1e-9 * row.radius);
        }
    }
}

TEST(PlaneSphere, PoleBesideWhereTheCircleStartsIsCutAtToo) {
    // The plane through the axis of the sphere of radius 2, turned about its
    // normal so that the circle's start (and end) lies `gap` rad short of a
    // pole, or past it when negative: closer than the trace's next sample,
    // which leaves the end sample the slowest in u. The circle is still cut
    // at both poles, into meridians.
    struct Row {
        const char* name;
        double gap;
    };
    const Row rows[] = {
        {"0.005 rad before a pole", 0.005},
        {"0.03 rad before a pole", 0.03},
        {"0.09 rad before a pole", 0.09},
        {"0.03 rad past a pole", -0.03},
    };
    const IntersectionOptions options;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The circle's angle t runs from the plane's x axis; the poles lie at
        // t = pi/2 - turn and 3pi/2 - turn.
        const double turn = pi / 2.0 - row.gap;
        const Plane plane = Plane::create({0, 0, 0}, {0, std::cos(turn), std::sin(turn)}, {1, 0, 0});
        const auto sections = sections_of(plane_sphere(plane, sphere_r2, false, options));
        ASSERT_EQ(sections.size(), 3u);
        std::vector<double> cuts;
        for (const AnalyticSection& section : sections) {
            cuts.push_back(section.curve.interval.end.value);
            const dim2::TrimmedCurve2& on_sphere = section.pcurve_b;
            EXPECT_TRUE(on_sphere.curve.is<dim2::Line2>());
            EXPECT_NEAR(on_sphere.point_at(0.0).x, on_sphere.point_at(1.0).x, 1e-9);
            // Not over the pole: a meridian ends on it, as its cut is found.
            EXPECT_LE(std::fabs(on_sphere.point_at(0.0).y), pi / 2.0 + 1e-6);
            EXPECT_LE(std::fabs(on_sphere.point_at(1.0).y), pi / 2.0 + 1e-6);
            expect_pcurves_on_curve(section, plane, sphere_r2, 1e-9);
        }
        const double first_pole = row.gap > 0.0 ? row.gap : pi + row.gap;
        EXPECT_NEAR(cuts[0], first_pole, 1e-6);
        EXPECT_NEAR(cuts[1], first_pole + pi, 1e-6);
    }
}

TEST(PlaneSphere, CircleWithinTheToleranceOfThePolesIsCutAtThem) {
    // The plane x = c beside the axis of the sphere of radius 2: the circle
    // passes |c| from both poles. Within half the linear tolerance it meets
    // them, and its pieces between them lie within the tolerance of
    // meridians, so that lines on the sphere hold them; farther off it
    // passes them as one circle.
    struct Row {
        const char* name;
        double offset;
        double tolerance;
        std::size_t pieces;
    };
    const Row rows[] = {
        {"2.4e-9 off, within half of 5e-9", 2.4e-9, 5e-9, 3},
        {"2.4e-9 off on the other side, within half of 5e-9", -2.4e-9, 5e-9, 3},
        {"3e-9 off, beyond half of 5e-9", 3e-9, 5e-9, 1},
        {"4e-7 off, within half of 1e-6", 4e-7, 1e-6, 3},
        {"4e-7 off, beyond 1e-7", 4e-7, 1e-7, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IntersectionOptions options;
        options.linear_tolerance = row.tolerance;
        const Plane plane = plane_at_x(row.offset);
        const auto sections = sections_of(plane_sphere(plane, sphere_r2, false, options));
        ASSERT_EQ(sections.size(), row.pieces);
        if (row.pieces == 1) continue;
        EXPECT_NEAR(sections[0].curve.interval.end.value, pi / 2.0, 1e-6);
        EXPECT_NEAR(sections[1].curve.interval.end.value, 3.0 * pi / 2.0, 1e-6);
        for (const AnalyticSection& section : sections) {
            EXPECT_TRUE(section.pcurve_b.curve.is<dim2::Line2>());
            EXPECT_FALSE(section.deviation.has_value());
            expect_pcurves_on_curve(section, plane, sphere_r2, row.tolerance);
        }
    }
}

TEST(PlaneSphere, PolesAtOneDistanceFromThePlaneAreCutAlike) {
    // A ball of radius 0.77 with its pole axis level, centred 2.15e-9 above
    // the plane z = 2.15, its coordinates near 2: the circle passes both
    // poles 2.15e-9 off. Half the tolerance decides for both alike: short
    // of the distance the circle stays whole, past it it is cut at both
    // poles, never at one alone (the other piece's pcurve would run over the
    // pole it passes). A difference quotient of u's speed over a small step
    // measured that distance with a fifth of it lost to rounding.
    struct Row {
        const char* name;
        double tolerance;
        std::size_t pieces;
    };
    const Row rows[] = {
        {"half of 4.22e-9 short of the distance", 4.22183e-9, 1},
        {"half of 4.25e-9 short of the distance", 4.25e-9, 1},
        {"half of 4.4e-9 past the distance", 4.4e-9, 3},
    };
    const double top = 2.1543733562341867;
    const Vector3 pole_axis{-0.9563136952895702, -0.29234246390424873, 0.0};
    const Point3 centre{1.032521050768984, 0.9828921006350335, top + 1e-9 * top};
    const Sphere ball{Frame{centre, {0.29234246390424873, -0.9563136952895702, 0.0}, {0, 0, 1}, pole_axis},
                      0.7681555706833995};
    const Point3 poles[] = {centre - ball.radius * pole_axis, centre + ball.radius * pole_axis};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IntersectionOptions options;
        options.linear_tolerance = row.tolerance;
        const auto sections = sections_of(plane_sphere(plane_at_height(top), ball, false, options));
        ASSERT_EQ(sections.size(), row.pieces);
        for (const AnalyticSection& section : sections) {
            expect_pcurves_on_curve(section, plane_at_height(top), ball, row.tolerance);
            // Every pcurve keeps within the ball's rows: none runs over a pole.
            for (const double end : {0.0, 1.0}) {
                EXPECT_LE(std::fabs(section.pcurve_b.point_at(end).y), pi / 2.0 + 1e-9);
            }
        }
        if (row.pieces == 1) continue;
        // The inner cuts lie on the two poles, one on each.
        std::vector<std::size_t> nearest;
        for (std::size_t k = 1; k < sections.size(); ++k) {
            const auto& c = sections[k].curve;
            const Point3 cut = c.curve.point_at(c.interval.start.value);
            nearest.push_back(distance(cut, poles[0]) < distance(cut, poles[1]) ? 0 : 1);
            EXPECT_LT(distance(cut, poles[nearest.back()]), row.tolerance);
        }
        EXPECT_NE(nearest[0], nearest[1]);
    }
}

TEST(PlaneSphere, PlaneFrameWithParallelAxesIsAnInternalFailure) {
    const Plane broken{Frame{{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}}};
    try {
        (void)plane_sphere(broken, sphere_r2, false, {});
        FAIL() << "no internal failure";
    } catch (const support::InternalFailure& failure) {
        EXPECT_NE(std::string_view{failure.what()}.find("frame directions are parallel"), std::string_view::npos)
            << failure.what();
    }
}

TEST(SectionsFor, RulingThroughAConeApexIsSplitThere) {
    // The cone of reference radius 1 and half angle pi/4 about z has its apex
    // at (0, 0, -1); the ruling x - z = 1 of the plane y = 0 passes it at the
    // middle of [0, 1].
    const Cone cone{Frame::xyz(), 1.0, pi / 4.0};
    const Plane plane = Plane::create({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const Curve ruling = Line{Axis{{-1, 0, -2}, Vector3{1, 0, 1}.normalized()}, 2.0 * std::sqrt(2.0)};
    const auto sections = sections_for(ruling, plane, cone, {}, 1.0);
    ASSERT_TRUE(sections.has_value());
    ASSERT_EQ(sections->size(), 2u);
    EXPECT_NEAR((*sections)[0].curve.interval.end.value, 0.5, 1e-6);
    EXPECT_NEAR((*sections)[1].curve.interval.start.value, 0.5, 1e-6);
    for (const AnalyticSection& section : *sections) expect_pcurves_on_curve(section, plane, cone, 1e-9);
}

TEST(PlaneCylinder, PerpendicularPlaneCutsCircleWithCylinderAxes) {
    const auto sections = sections_of(plane_cylinder(plane_at_height(0.0), cylinder_r2, true, {}));
    ASSERT_EQ(sections.size(), 1u);
    const Circle* circle = sections[0].curve.curve.get_if<Circle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius, 2.0);
    expect_near(circle->plane.frame.x_dir, {1, 0, 0}, 1e-15);
    expect_line2(sections[0].pcurve_a, {0.0, 0.0}, {2.0 * pi, 0.0}, 1e-9);
    EXPECT_FALSE(sections[0].deviation.has_value());
}

TEST(PlaneCylinder, ParallelPlanesCutTwoLinesOneOrNone) {
    const IntersectionOptions options;
    const auto two = sections_of(plane_cylinder(plane_at_x(1.0), cylinder_r2, false, options));
    ASSERT_EQ(two.size(), 2u);
    const Point3 origins[] = {{1, std::sqrt(3.0), 0}, {1, -std::sqrt(3.0), 0}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(two[i].curve.curve.is<Line>());
        expect_near(two[i].curve.curve.point_at(0.0), origins[i], 1e-12);
        expect_near(two[i].curve.curve.point_at(1.0), origins[i] + Vector3{0, 0, 1}, 1e-12);
        EXPECT_EQ(two[i].curve.interval, (Interval{{0.0}, {1.0}}));
        expect_pcurves_on_curve(two[i], plane_at_x(1.0), cylinder_r2, 1e-9);
        EXPECT_FALSE(two[i].tangential);
    }

    const auto tangent = sections_of(plane_cylinder(plane_at_x(2.0), cylinder_r2, false, options));
    ASSERT_EQ(tangent.size(), 1u);
    expect_near(tangent[0].curve.curve.point_at(0.0), {2, 0, 0}, 1e-12);
    expect_line2(tangent[0].pcurve_a, {0.0, 0.0}, {0.0, 1.0}, 1e-12);
    expect_line2(tangent[0].pcurve_b, {0.0, 0.0}, {0.0, 1.0}, 1e-12);
    EXPECT_TRUE(tangent[0].tangential);

    const auto apart = plane_cylinder(plane_at_x(3.0), cylinder_r2, false, options);
    ASSERT_TRUE(apart.has_value());
    EXPECT_TRUE(apart->is<AnalyticSurfaceIntersection::Empty>());
}

TEST(PlaneCylinder, ObliquePlaneCutsEllipseWithFittedCylinderPcurve) {
    const double s = std::sqrt(0.5);
    const Plane plane = Plane::create({0, 0, 0}, {1, 0, 0}, {0, -s, s});
    const IntersectionOptions options;
    const auto sections = sections_of(plane_cylinder(plane, cylinder_r2, false, options));
    ASSERT_EQ(sections.size(), 1u);
    const AnalyticSection& section = sections[0];
    const Ellipse* ellipse = section.curve.curve.get_if<Ellipse>();
    ASSERT_NE(ellipse, nullptr);
    EXPECT_NEAR(ellipse->major_radius, 2.0 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(ellipse->minor_radius, 2.0);
    expect_near(ellipse->frame.x_dir, {0, s, s}, 1e-15);
    expect_near(ellipse->frame.y_dir, {1, 0, 0}, 1e-15);

    ASSERT_TRUE(section.pcurve_a.curve.is<dim2::Ellipse2>());
    EXPECT_EQ(section.pcurve_a.interval, (Interval{{0.0}, {-2.0 * pi}}));
    EXPECT_TRUE(section.pcurve_b.curve.is<dim2::NurbsCurve2>());
    ASSERT_TRUE(section.deviation.has_value());
    EXPECT_GE(*section.deviation, 0.0);
    EXPECT_LE(*section.deviation, options.simplification_tolerance);
    expect_pcurves_on_curve(section, plane, cylinder_r2, options.simplification_tolerance);
}

// A cylinder turned by a few microradians off a plane's normal cuts it in
// an ellipse whose radii differ by less than the tolerance: the section is
// the circle in the plane, exact on it (a circle across the axis would
// leave the plane by r sin of the angle), and its plane pcurve is exact.
TEST(PlaneCylinder, NearlySquarePlaneCutsTheCircleInThePlane) {
    const IntersectionOptions options;
    for (const double angle : {1e-7, 1e-6, 1e-5}) {
        SCOPED_TRACE(angle);
        const Vector3 axis{0, -std::sin(angle), std::cos(angle)};
        const Cylinder turned{Frame::from_xz({0, 0, 0}, Vector3{1, 0, 0}, axis), 2.0};
        const Plane plane = plane_at_height(1.0);
        const auto sections = sections_of(plane_cylinder(plane, turned, false, options));
        ASSERT_EQ(sections.size(), 1u);
        const AnalyticSection& section = sections[0];
        ASSERT_TRUE(section.curve.curve.is<Circle>());
        ASSERT_TRUE(section.pcurve_a.curve.is<dim2::Circle2>());
        for (int j = 0; j <= 16; ++j) {
            const Point3 p = section.curve.curve.point_at(section.curve.interval.at(NormalizedParam{j / 16.0}).value);
            EXPECT_NEAR(p.z, 1.0, 1e-15);
            // Off the wall by the radii's difference, 2 (1 / cos a - 1).
            const Vector3 from_axis = p - Point3{0, 0, 0};
            const double off = std::sqrt(from_axis.length_squared() - std::pow(dot(from_axis, axis), 2)) - 2.0;
            EXPECT_LE(std::fabs(off), options.linear_tolerance);
        }
        expect_pcurves_on_curve(section, plane, turned, options.simplification_tolerance);
    }
}

// Planes within a few microradians of the axis of the cylinder of radius 2
// about z, through (x0, 0, 0) with the normal (cos a, 0, sin a), asked for
// the section within the ball about (0, 0, 0.5) of radius 1.5: their
// ellipses reach 2 / sin a along the axis, but within the ball's slab
// -1 <= z <= 2 each of their two parts lies within a tenth of the
// tolerance of its chord, and the section is those chords, from z = -1 to
// z = 2, on the plane and on the wall. A plane whose section lies beyond
// the slab cuts nothing there.
TEST(PlaneCylinder, PlaneNearlyAlongTheAxisCutsChordsWithinTheBound) {
    const IntersectionOptions options;
    const SectionBound bound{{0, 0, 0.5}, 1.5};
    struct Row {
        std::string_view name;
        double x0;
        double angle;
        std::size_t count;
    };
    const Row rows[] = {
        {"through the axis", 0.0, 1e-7, 2},           {"off the axis", 1.0, 1e-7, 2},
        {"off the axis, turned back", 1.0, -1e-7, 2}, {"near the wall", 1.9, 3e-8, 2},
        {"a microradian off", -1.2, 1e-6, 2},         {"beyond the slab", 2.0 + 1e-6, -1e-7, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Vector3 normal{std::cos(row.angle), 0.0, std::sin(row.angle)};
        const Plane plane = Plane::create({row.x0, 0, 0}, {0, 1, 0}, normal);
        for (const bool curved_first : {false, true}) {
            const auto answer = plane_cylinder(plane, cylinder_r2, curved_first, options, bound);
            ASSERT_TRUE(answer.has_value());
            if (row.count == 0) {
                EXPECT_TRUE(answer->is<AnalyticSurfaceIntersection::Empty>());
                continue;
            }
            const auto sections = sections_of(*answer);
            ASSERT_EQ(sections.size(), row.count);
            for (const AnalyticSection& section : sections) {
                ASSERT_TRUE(section.curve.curve.is<Line>());
                EXPECT_NEAR(section.curve.curve.point_at(section.curve.interval.start.value).z, -1.0, 1e-12);
                EXPECT_NEAR(section.curve.curve.point_at(section.curve.interval.end.value).z, 2.0, 1e-12);
                for (int j = 0; j <= 64; ++j) {
                    const Point3 p = section.curve.curve.point_at(
                        section.curve.interval.at(NormalizedParam{j / 64.0}).value);
                    EXPECT_LE(std::fabs(dot(p - plane.frame.origin, normal)), 1e-12);
                    EXPECT_LE(std::fabs(std::hypot(p.x, p.y) - 2.0), 0.1 * options.linear_tolerance);
                }
                const Surface first = curved_first ? Surface{cylinder_r2} : Surface{plane};
                const Surface second = curved_first ? Surface{plane} : Surface{cylinder_r2};
                expect_pcurves_on_curve(section, first, second, options.linear_tolerance);
            }
        }
    }
}

// The unit circle about the origin moved along a slanted direction (an
// oblique cylinder), and planes along that direction through (0, y, 0)
// with the x axis in them: each meets z = 0 in the line at y, so the rulings
// it holds start where that line meets the circle.
const Vector3 slant{0.3, 0.2, 1.5};
const RuledSurface oblique{fixtures::world_circle(1.0), slant};
Plane plane_along_slant_at_y(double y) {
    return Plane::create({0, y, 0}, {1, 0, 0}, cross(Vector3{1, 0, 0}, slant).normalized());
}

TEST(PlaneRuled, PlanesAlongTheRulingsCutTwoRulingsOneOrNone) {
    const IntersectionOptions options;
    struct Row {
        std::string_view name;
        double y;
        std::vector<double> starts;  // x where each ruling leaves z = 0
        bool tangential;
    };
    const Row rows[] = {
        {"across the middle", 0.0, {1.0, -1.0}, false},
        {"off the middle", 0.6, {0.8, -0.8}, false},
        {"tangent", -1.0, {0.0}, true},
        // Half a tolerance short of touching: still the one tangent ruling.
        {"within the tolerance of tangent", -1.0 + 0.5e-9, {0.0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool curved_first : {false, true}) {
            const Plane plane = plane_along_slant_at_y(row.y);
            const auto answer = plane_ruled(plane, oblique, curved_first, options);
            ASSERT_TRUE(answer.has_value() && answer->has_value());
            const auto sections = sections_of(**answer);
            ASSERT_EQ(sections.size(), row.starts.size());
            for (std::size_t i = 0; i < sections.size(); ++i) {
                ASSERT_TRUE(sections[i].curve.curve.is<Line>());
                const Point3 start = sections[i].curve.curve.point_at(sections[i].curve.interval.start.value);
                const Point3 end = sections[i].curve.curve.point_at(sections[i].curve.interval.end.value);
                // The rulings in either order.
                const double y = row.tangential ? -1.0 : row.y;
                const auto nearest = std::ranges::min(row.starts, {}, [&](double x) { return std::fabs(x - start.x); });
                expect_near(start, {nearest, y, 0.0}, 1e-9);
                expect_near(end, Point3{nearest, y, 0.0} + slant, 1e-9);
                const Surface first = curved_first ? Surface{oblique} : Surface{plane};
                const Surface second = curved_first ? Surface{plane} : Surface{oblique};
                expect_pcurves_on_curve(sections[i], first, second, 1e-9);
                EXPECT_EQ(sections[i].tangential, row.tangential);
            }
        }
    }
    const auto apart = plane_ruled(plane_along_slant_at_y(-1.5), oblique, false, options);
    ASSERT_TRUE(apart.has_value() && apart->has_value());
    EXPECT_TRUE((*apart)->is<AnalyticSurfaceIntersection::Empty>());
}

// The plane along the slant through (0, y, 0) turned by `angle` (rad)
// about its x axis, so that the rulings cross it at that small angle.
Plane plane_turned_off_the_slant(double y, double angle) {
    const Vector3 normal = cross(Vector3{1, 0, 0}, slant).normalized();
    const Vector3 up = cross(normal, Vector3{1, 0, 0});
    return Plane::create({0, y, 0}, {1, 0, 0}, std::cos(angle) * normal + std::sin(angle) * up);
}

TEST(PlaneRuled, PlanesTurnedOffTheRulingsCutArcsOfTheCarriedCircle) {
    const IntersectionOptions options;
    struct Row {
        std::string_view name;
        double y;
        double angle;
        std::size_t arcs;
    };
    // Through the middle each arc runs from the circle at z = 0 to its copy
    // at the top; from the seam at y = -1, turned into the wall, one arc
    // leaves the top, turns where the plane touches the wall at z = 0 and
    // comes back to the top, 1e6 and 1e4 radii along the ellipse it is part
    // of.
    const Row rows[] = {
        {"across the middle by 1e-3 rad", 0.0, 1e-3, 2},
        {"off the middle by -1e-5 rad", 0.6, -1e-5, 2},
        {"into the wall from the seam by 1e-6 rad", -1.0, 1e-6, 1},
        {"into the wall from the seam by 1e-4 rad", -1.0, 1e-4, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool curved_first : {false, true}) {
            const Plane plane = plane_turned_off_the_slant(row.y, row.angle);
            const auto answer = plane_ruled(plane, oblique, curved_first, options);
            ASSERT_TRUE(answer.has_value() && answer->has_value());
            const auto sections = sections_of(**answer);
            ASSERT_EQ(sections.size(), row.arcs);
            for (const AnalyticSection& section : sections) {
                double lowest = slant.z;
                for (int j = 0; j <= 64; ++j) {
                    const Point3 p = section.curve.curve.point_at(
                        section.curve.interval.at(NormalizedParam{j / 64.0}).value);
                    // On the plane, and slid down the slant onto z = 0 on the
                    // unit circle, within the surface's height.
                    EXPECT_LE(std::fabs(dot(p - plane.frame.origin, plane.frame.z_dir)), 1e-12);
                    const Point3 foot = p - (p.z / slant.z) * slant;
                    EXPECT_NEAR(std::hypot(foot.x, foot.y), 1.0, 1e-12);
                    EXPECT_GE(p.z, -1e-9);
                    EXPECT_LE(p.z, slant.z + 1e-9);
                    lowest = std::min(lowest, p.z);
                }
                const double start = section.curve.curve.point_at(section.curve.interval.start.value).z;
                const double end = section.curve.curve.point_at(section.curve.interval.end.value).z;
                EXPECT_NEAR(std::min(start, end), row.arcs == 2 ? 0.0 : slant.z, 1e-9);
                EXPECT_NEAR(std::max(start, end), slant.z, 1e-9);
                EXPECT_NEAR(lowest, 0.0, 1e-9);
                const Surface first = curved_first ? Surface{oblique} : Surface{plane};
                const Surface second = curved_first ? Surface{plane} : Surface{oblique};
                expect_pcurves_on_curve(section, first, second, 1e-9);
                EXPECT_FALSE(section.tangential);
            }
        }
    }
}

TEST(PlaneRuled, HasNoClosedFormAcrossTheRulingsOrForOtherProfiles) {
    const IntersectionOptions options;
    const auto across = plane_ruled(plane_at_height(0.5), oblique, false, options);
    ASSERT_TRUE(across.has_value());
    EXPECT_FALSE(across->has_value());
    const RuledSurface swept_ellipse{fixtures::world_ellipse(2.0, 1.0), slant};
    const auto ellipse = plane_ruled(plane_along_slant_at_y(0.0), swept_ellipse, false, options);
    ASSERT_TRUE(ellipse.has_value());
    EXPECT_FALSE(ellipse->has_value());
}

TEST(AnalyticSurfaceSections, RejectInvalidOptions) {
    IntersectionOptions options;
    options.linear_tolerance = std::numeric_limits<double>::quiet_NaN();
    const IntersectionError invalid = IntersectionError::InvalidOptions{};
    EXPECT_EQ(plane_sphere(plane_at_height(1.0), sphere_r2, false, options).error(), invalid);
    EXPECT_EQ(plane_cylinder(plane_at_height(1.0), cylinder_r2, false, options).error(), invalid);
    EXPECT_EQ(plane_ruled(plane_along_slant_at_y(0.0), oblique, false, options).error(), invalid);
    const Curve circle = fixtures::world_circle(2.0);
    EXPECT_EQ(sections_for(circle, plane_at_height(0.0), cylinder_r2, options, 2.0 * pi).error(), invalid);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
