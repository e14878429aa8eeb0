#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/trace_fixtures.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/torus.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using nurbs::NurbsSurface;
using Reason = IntersectionIncompleteReason;

constexpr double pi = fixtures::pi;

using fixtures::bilinear_grid;
using fixtures::bump;

PreparedSurface prepared_nurbs(const NurbsSurface& surface) {
    auto prepared = PreparedSurface::create(Surface{surface});
    EXPECT_TRUE(prepared.has_value());
    return std::move(*prepared);
}

PreparedSurface prepared_over(const Surface& surface, double u0, double u1, double v0, double v1) {
    auto prepared = PreparedSurface::over(surface, u0, u1, v0, v1);
    EXPECT_TRUE(prepared.has_value());
    return std::move(*prepared);
}

TEST(IntersectSurfaces, RefusesCheaplyBeforeAnySeedSearch) {
    // An L-shaped strip folded at x = 10 and a small upright patch inside the
    // triangle it spans: the nets' boxes meet, no pair of patch boxes does.
    const NurbsSurface folded = bilinear_grid({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 1}, {10, 0, 1}, {10, 10, 1}},
                                              3, 2);
    const NurbsSurface upright = bilinear_grid({{6.5, 3, 0}, {7.5, 3, 0}, {6.5, 3, 1}, {7.5, 3, 1}}, 2, 2);
    const NurbsSurface weightless = bilinear_grid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 2, 2,
                                                  {1.0, 0.0, 1.0, 1.0});
    NurbsSurface lifted = bump(0.5);
    lifted = lifted.moved(Rigid::translation_by({0, 0, 5}));

    struct Row {
        const char* name;
        NurbsSurface a;
        NurbsSurface b;
        bool answered;
        IncompleteReasons reasons;
        bool coincident;
    };
    IncompleteReasons invalid;
    invalid.push(Reason::InvalidWeights);
    IncompleteReasons coincident;
    coincident.push(Reason::CoincidentPatch);
    const std::vector<Row> rows = {
        {"a zero weight", weightless, bump(0.5), true, invalid, false},
        {"a zero weight on the second", bump(0.5), weightless, true, invalid, false},
        {"nets apart", bump(0.5), lifted, false, {}, false},
        {"nets meet, patches apart", folded, upright, false, {}, false},
        {"two copies of one surface", bump(0.5), bump(0.5), true, coincident, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = intersect_surfaces(prepared_nurbs(row.a), prepared_nurbs(row.b), IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->has_value(), row.answered);
        if (!row.answered) continue;
        EXPECT_EQ((*answer)->incomplete, row.reasons);
        if (row.coincident) {
            ASSERT_EQ((*answer)->intersections.size(), 1u);
            const auto* region = (*answer)->intersections[0].get_if<SurfaceSurfaceCoincident>();
            ASSERT_NE(region, nullptr);
            const UvDomain unit{{{0.0}, {1.0}}, {{0.0}, {1.0}}};
            EXPECT_EQ(region->domain_a, unit);
            EXPECT_EQ(region->domain_b, unit);
        } else {
            EXPECT_TRUE((*answer)->intersections.empty());
        }
    }
}

TEST(IntersectSurfaces, RefusesInvalidOptions) {
    IntersectionOptions options;
    options.max_trace_points = 0;
    const auto answer = intersect_surfaces(prepared_nurbs(bump(0.5)), prepared_nurbs(bump(0.5)), options);
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().is<IntersectionError::InvalidOptions>());
}

TEST(IntersectSurfaces, MarchesTwoCrossingCylinders) {
    // Radius 1 about z through radius 2 about x: two closed loops.
    const Cylinder thin{Frame::xyz(), 1.0};
    const Cylinder thick{Frame{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 2.0};
    IntersectionOptions options;
    const auto answer = intersect_surfaces(prepared_over(thin, 0, 2 * pi, -3, 3),
                                           prepared_over(thick, 0, 2 * pi, -3, 3), options);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    const auto& items = (*answer)->intersections;
    std::size_t branches = 0;
    for (const auto& item : items) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        ASSERT_NE(branch, nullptr);
        ++branches;
        EXPECT_TRUE(branch->closed);
        ASSERT_FALSE(branch->samples.empty());
        for (const auto& sample : branch->samples) {
            const Point3& p = sample.point;
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, options.fit_tolerance);
            EXPECT_NEAR(std::hypot(p.y, p.z), 2.0, options.fit_tolerance);
        }
    }
    EXPECT_EQ(branches, 2u);
}

TEST(IntersectSurfaces, CompletesASphereWithACylinderPassingNearItsPole) {
    // Radius 0.5 about the line through (0.3, 0.1, -2) along (0, -0.6, 0.8):
    // the wall passes 0.1 from the pole (0, 0, -1), whose patches have
    // no normal cone and whose boxes stay inside the wall's patch boxes.
    const Frame tilted = Frame::from_xy({0.3, 0.1, -2}, Vector3{1, 0, 0}, Vector3{0, 0.8, 0.6});
    const Cylinder wall{tilted, 0.5};
    IntersectionOptions options;
    const auto answer = intersect_surfaces(prepared_over(fixtures::unit_sphere(), 0, 2 * pi, -pi / 2, pi / 2),
                                           prepared_over(wall, 0, 2 * pi, 0, 4), options);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
    std::size_t branches = 0;
    for (const auto& item : (*answer)->intersections) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        ASSERT_NE(branch, nullptr);
        ++branches;
        for (const auto& sample : branch->samples) {
            const Point3& p = sample.point;
            EXPECT_NEAR(std::hypot(p.x, p.y, p.z), 1.0, options.fit_tolerance);
            const Vector3 from_axis = p - tilted.origin;
            const double along = dot(from_axis, tilted.z_dir);
            EXPECT_NEAR((from_axis - along * tilted.z_dir).length(), 0.5, options.fit_tolerance);
        }
    }
    EXPECT_GE(branches, 1u);
}

TEST(IntersectSurfaces, FollowsTheSectionOfABallFromPoleToPoleWhereItsPolesLieOnAWall) {
    // A ball of radius 0.5 centred on the wall of the cylinder of radius 1
    // about z, its poles (1, 0, 2) and (1, 0, 3) on the wall: the section
    // runs from pole to pole on each side of the plane y = 0. The wall is
    // given as its NURBS form, which the seed search cannot see as a
    // cylinder, closing on a seam through both poles; the ball as the
    // sphere itself.
    const Sphere ball{Frame::from_xy({1, 0, 2.5}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 0.5};
    const Cylinder tube{Frame::xyz(), 1.0};
    const auto wall = tube.to_nurbs_over(-pi / 2, pi / 2, 0, 5).value();
    IntersectionOptions options;
    const auto answer = intersect_surfaces(prepared_nurbs(wall), prepared_over(ball, 0, 2 * pi, -pi / 2, pi / 2),
                                           options);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
    // Two branches and no isolated point at a pole.
    ASSERT_EQ((*answer)->intersections.size(), 2u);
    std::vector<double> meridians;
    for (const auto& item : (*answer)->intersections) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        ASSERT_NE(branch, nullptr);
        EXPECT_TRUE(branch->accepted);
        const auto& curve = branch->curve;
        const Point3 ends[] = {curve.curve.point_at(curve.interval.start.value),
                               curve.curve.point_at(curve.interval.end.value)};
        EXPECT_NEAR(std::min(distance(ends[0], {1, 0, 2}), distance(ends[1], {1, 0, 2})), 0.0, 1e-9);
        EXPECT_NEAR(std::min(distance(ends[0], {1, 0, 3}), distance(ends[1], {1, 0, 3})), 0.0, 1e-9);
        for (const auto& sample : branch->samples) {
            EXPECT_NEAR(distance(sample.point, ball.frame.origin), 0.5, options.fit_tolerance);
            EXPECT_NEAR(std::hypot(sample.point.x, sample.point.y), 1.0, options.fit_tolerance);
        }
        // On the ball the pcurve reaches each pole along the meridian it
        // arrives on (a quarter or three quarters of a turn, to within the
        // turn between the last two trace points), not along the pole's
        // nominal u = 0.
        const auto& pcurve = branch->pcurve_b;
        const Point2 first = pcurve.curve.point_at(pcurve.interval.start.value);
        const Point2 last = pcurve.curve.point_at(pcurve.interval.end.value);
        EXPECT_NEAR(first.x, last.x, 1e-3);
        EXPECT_NEAR(std::abs(first.x - pi), pi / 2, 1e-3);
        meridians.push_back(first.x);
    }
    EXPECT_NEAR(std::abs(meridians[0] - meridians[1]), pi, 1e-3);
}

// The ball's pcurve (the branch's second) at each end of `branch` that lies
// on `pole`: its u there and a hundredth of the way in from it.
struct PoleEnd {
    double u;
    double beside;
};
std::vector<PoleEnd> pole_ends_on_ball(const SurfaceIntersectionBranch& branch, const Point3& pole) {
    std::vector<PoleEnd> ends;
    const auto& curve = branch.curve;
    for (const double end : {curve.interval.start.value, curve.interval.end.value}) {
        if (distance(curve.curve.point_at(end), pole) > 1e-9) continue;
        const bool at_start = end == curve.interval.start.value;
        ends.push_back(
            {branch.pcurve_b.point_at(at_start ? 0.0 : 1.0).x, branch.pcurve_b.point_at(at_start ? 0.01 : 0.99).x});
    }
    return ends;
}

TEST(IntersectSurfaces, FollowsTheSectionOfABallThroughItsPoleOnAPlanarNet) {
    // Slanted walls of a square frustum as bilinear nets over the
    // trapezoids between the squares of sides 2 at z = 0 and 1 at z = 1.5,
    // and balls whose bottom or top pole lies on the wall: the section, a
    // circle through the pole, leaves it tangent to a meridian a quarter
    // turn from the next. The patches that hold the pole beside the circle
    // touch the plane there only, or graze it along that meridian within
    // the tolerance; those across the circle meet the plane within the
    // tolerance along it, which parts from their meridian as the square of
    // the distance from the pole.
    struct Row {
        const char* name;
        std::vector<Point3> corners;
        Point3 centre;
        double radius;
        Point3 pole;
    };
    const std::vector<Row> rows = {
        // The circle runs out over the top edge and a slanted edge.
        {"bottom pole on the wall x = -1 + z / 3",
         {{-1, -1, 0}, {-1, 1, 0}, {-0.5, -0.5, 1.5}, {-0.5, 0.5, 1.5}},
         {-0.67, 0.38, 1.44},
         0.45,
         {-0.67, 0.38, 0.99}},
        // The circle curves off the meridian at u = 0 into the patch below
        // it, grazing the one above it.
        {"bottom pole on the wall y = 1 - z / 3",
         {{-1, 1, 0}, {1, 1, 0}, {-0.5, 0.5, 1.5}, {0.5, 0.5, 1.5}},
         {0.2, 0.8, 1.1},
         0.5,
         {0.2, 0.8, 0.6}},
        // The whole circle lies on the wall: one loop from the pole back to
        // it, which no closed pcurve on the ball can follow.
        {"top pole on the wall x = 1 - z / 3",
         {{1, -1, 0}, {1, 1, 0}, {0.5, -0.5, 1.5}, {0.5, 0.5, 1.5}},
         {0.7, -0.3, 0.5},
         0.4,
         {0.7, -0.3, 0.9}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const NurbsSurface wall = bilinear_grid(row.corners, 2, 2);
        const Sphere ball{Frame::from_xy(row.centre, Vector3{1, 0, 0}, Vector3{0, 1, 0}), row.radius};
        // The wall's unit normal, and the circle's centre and radius.
        const Vector3 across = cross(row.corners[1] - row.corners[0], row.corners[2] - row.corners[0]);
        const Vector3 normal = across / across.length();
        const double offset = dot(normal, row.centre - row.pole);
        const Point3 circle_centre = row.centre - offset * normal;
        const double circle_radius = std::sqrt(row.radius * row.radius - offset * offset);
        IntersectionOptions options;
        const auto answer = intersect_surfaces(prepared_nurbs(wall), prepared_over(ball, 0, 2 * pi, -pi / 2, pi / 2),
                                               options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
        std::size_t at_pole = 0;
        for (const auto& item : (*answer)->intersections) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            EXPECT_TRUE(branch->accepted);
            EXPECT_FALSE(branch->closed);
            for (const auto& sample : branch->samples) {
                EXPECT_NEAR(distance(sample.point, circle_centre), circle_radius, options.fit_tolerance);
                EXPECT_NEAR(dot(normal, sample.point - row.pole), 0.0, options.fit_tolerance);
            }
            for (const PoleEnd& end : pole_ends_on_ball(*branch, row.pole)) {
                ++at_pole;
                // On the ball the pcurve reaches the pole along the meridian
                // it arrives on, a quarter turn from the next to within the
                // turn between the last two trace points, not along the
                // pole's nominal u = 0 nor swinging along the pole's row.
                EXPECT_NEAR(std::remainder(end.u, pi / 2), 0.0, 5e-3);
                EXPECT_NEAR(end.u, end.beside, 0.05);
            }
        }
        // The circle runs through the pole once: two branch ends lie there.
        EXPECT_EQ(at_pole, 2u);
    }
}

// The wall lofted through the circles of radii 1, 2, 1 about z at heights
// 0, 1, 2: each row a rational quadratic circle in quarter arcs over u in
// [0, 1], each column the quadratic of radii 1, 3, 1 over v in [0, 1], so
// the wall is r = 2 - (z - 1)^2 with z = 2 v.
NurbsSurface vase_wall() {
    const double corner = std::sqrt(0.5);
    const Point2 round[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const double radii[] = {1, 3, 1};
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t i = 0; i < 9; ++i) {
            points.push_back({radii[j] * round[i].x, radii[j] * round[i].y, static_cast<double>(j)});
            weights.push_back(i % 2 == 0 ? 1.0 : corner);
        }
    }
    auto net = nurbs::ControlNet::from_cartesian(std::move(points), weights, 9, 3).value();
    auto knots_u = nurbs::KnotVector::create({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}).value();
    auto knots_v = nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}).value();
    return NurbsSurface::create(2, 2, std::move(net), std::move(knots_u), std::move(knots_v)).value();
}

TEST(IntersectSurfaces, FollowsTheSectionOfATurnedBallFromItsPoleOnALoftedWall) {
    // Balls whose bottom pole lies on the vase's wall, their pole axes
    // turned off z: the section is one loop from the pole back to it. The
    // march into the pole lands within the linear tolerance of it in space
    // while its parameters stand short of the pole's row; a step on from
    // there slides along the collapsed row and comes back off the pole on
    // another meridian, and the loop's fit through that detour strays by
    // 7e-4 to 8e-3 mm.
    struct Row {
        const char* name;
        double height;
        double angle;
        double radius;
        Vector3 axis;
    };
    const Row rows[] = {
        {"radius 0.4854", 0.5305, 4.7195, 0.4854, {-0.5508, 0.1641, 0.8184}},
        {"radius 0.4594", 0.5305, 4.7195, 0.4594, {-0.5508, 0.1641, 0.8184}},
        {"radius 0.4307", 0.5305, 4.7195, 0.4307, {-0.5508, 0.1641, 0.8184}},
    };
    const PreparedSurface wall = prepared_nurbs(vase_wall());
    // The tolerances scaled by the diagonal of the wall's box, 6 mm, as a
    // Boolean of the vase and a ball inside that box takes them.
    IntersectionOptions options;
    options.linear_tolerance = 6e-9;
    options.fit_tolerance = 6e-9;
    options.box_margin = 6e-9;
    options.simplification_tolerance *= 6.0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double wall_radius = 2 - (row.height - 1) * (row.height - 1);
        const Point3 pole{wall_radius * std::cos(row.angle), wall_radius * std::sin(row.angle), row.height};
        const Vector3 axis = row.axis / row.axis.length();
        const Vector3 x = cross(Vector3{1, 0, 0}, axis);
        const Sphere ball{Frame::from_xy(pole + row.radius * axis, x / x.length(), cross(axis, x)), row.radius};
        const auto answer = intersect_surfaces(wall, prepared_over(ball, 0, 2 * pi, -pi / 2, pi / 2), options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
        std::size_t at_pole = 0;
        for (const auto& item : (*answer)->intersections) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            EXPECT_TRUE(branch->accepted);
            EXPECT_LE(branch->deviation, options.simplification_tolerance);
            for (const auto& sample : branch->samples) {
                const Point3& p = sample.point;
                EXPECT_NEAR(distance(p, ball.frame.origin), row.radius, options.fit_tolerance);
                EXPECT_NEAR(std::hypot(p.x, p.y), 2 - (p.z - 1) * (p.z - 1), options.fit_tolerance);
            }
            for (const PoleEnd& end : pole_ends_on_ball(*branch, pole)) {
                ++at_pole;
                // On the ball the pcurve reaches the pole along the meridian
                // it arrives on.
                EXPECT_NEAR(end.u, end.beside, 0.05);
            }
        }
        EXPECT_EQ(at_pole, 2u);
    }
}

TEST(IntersectSurfaces, TracesTheWholeSectionOfALargePlaneThroughATorus) {
    // The plane z = 0.2 s through the torus (2 s, 0.5 s) cuts it in two
    // circles about its axis, of radii 2 s -+ s sqrt(0.25 - 0.04). The
    // plane's parameters are lengths, so at s = 1000 the joint parameter
    // space is a thousand times longer along the circles than at s = 1.
    const double rows[] = {1.0, 1e3, 1e5};
    for (const double s : rows) {
        SCOPED_TRACE(s);
        const Torus torus{Frame::xyz(), 2.0 * s, 0.5 * s};
        const Plane plane{Frame{{0, 0, 0.2 * s}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        IntersectionOptions options;
        options.linear_tolerance = 1e-9 * s;
        options.fit_tolerance = 1e-9 * s;
        options.box_margin = 1e-9 * s;
        options.simplification_tolerance *= s;
        const auto answer = intersect_surfaces(prepared_over(torus, 0, 2 * pi, 0, 2 * pi),
                                               prepared_over(plane, -3 * s, 3 * s, -3 * s, 3 * s), options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
        const double half_width = s * std::sqrt(0.25 - 0.04);
        std::vector<double> radii;
        for (const auto& item : (*answer)->intersections) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            EXPECT_TRUE(branch->closed);
            ASSERT_FALSE(branch->samples.empty());
            const double radius = std::hypot(branch->samples.front().point.x, branch->samples.front().point.y);
            radii.push_back(radius);
            for (const auto& sample : branch->samples) {
                EXPECT_NEAR(sample.point.z, 0.2 * s, options.fit_tolerance);
                EXPECT_NEAR(std::hypot(sample.point.x, sample.point.y), radius, 10.0 * options.fit_tolerance);
            }
        }
        std::ranges::sort(radii);
        ASSERT_EQ(radii.size(), 2u);
        EXPECT_NEAR(radii[0], 2.0 * s - half_width, 10.0 * options.fit_tolerance);
        EXPECT_NEAR(radii[1], 2.0 * s + half_width, 10.0 * options.fit_tolerance);
    }
}

// Distances (mm) from the surfaces by their formulas, not by the surfaces'
// own projections: the torus (2, 0.5) about z through the origin, a plane
// through `origin` with unit normal `normal`, a sphere and a cylinder.
double off_torus(const Point3& p, double major = 2.0, double minor = 0.5) {
    return std::fabs(std::hypot(std::hypot(p.x, p.y) - major, p.z) - minor);
}
double off_plane(const Point3& p, const Point3& origin, const Vector3& normal) {
    return std::fabs(dot(p - origin, normal));
}
double off_sphere(const Point3& p, const Point3& centre, double radius) {
    return std::fabs(distance(p, centre) - radius);
}
double off_cylinder(const Point3& p, const Point3& origin, const Vector3& axis, double radius) {
    const Vector3 d = p - origin;
    return std::fabs((d - dot(d, axis) * axis).length() - radius);
}

// The largest distance (mm) at 4001 even samples of `branch` between its
// curve, its pcurves' images on `torus_like` (the torus (2, 0.5) in any
// form) and `other`, and those surfaces by their formulas.
double worst_off_torus_and(const SurfaceIntersectionBranch& branch, const Surface& torus_like, const Surface& other,
                           const std::function<double(const Point3&)>& off_other) {
    double worst = 0.0;
    constexpr int samples = 4000;
    for (int k = 0; k <= samples; ++k) {
        const double s = static_cast<double>(k) / samples;
        const Point3 p = branch.curve.curve.point_at(branch.curve.interval.at(NormalizedParam{s}).value);
        const Point2 uv_a = branch.pcurve_a.point_at(s);
        const Point2 uv_b = branch.pcurve_b.point_at(s);
        const Point3 on_torus = torus_like.point_at(uv_a.x, uv_a.y);
        const Point3 on_other = other.point_at(uv_b.x, uv_b.y);
        worst = std::max({worst, off_torus(p), off_other(p), off_other(on_torus), off_torus(on_other),
                          distance(p, on_torus), distance(p, on_other)});
    }
    return worst;
}

TEST(IntersectSurfaces, FollowsTheSectionsOfATorusWithinATenthOfTheLinearTolerance) {
    // Sections of the torus (2, 0.5) that no closed form gives: each branch's
    // curve and both pcurve images, sampled far more densely than the fit's
    // pieces, lie on both surfaces within a tenth of the linear tolerance
    // (the goal of the closed-form sections' pcurves), and the three agree
    // at every parameter; every loop is closed. Before the sections were
    // followed exactly, these curves strayed 1e-7 to 1e-6 off the torus.
    const Torus torus{Frame::xyz(), 2.0, 0.5};
    const Point3 tilted_origin{0, 0, 0.1};
    const Vector3 tilted_normal = Vector3{-0.3, 0.2, 1}.normalized();
    const Plane tilted{Frame::from_xz(tilted_origin, Vector3{1, 0, 0.3}.normalized(), tilted_normal)};
    const Point3 ball_centre{2.3, 0.4, 0.2};
    const Sphere ball{Frame::from_xz(ball_centre, Vector3{1, 0, 0}, Vector3{0, 0, 1}), 0.6};
    const Point3 wall_origin{2.0, -1.0, 0.1};
    const Vector3 wall_axis = Vector3{0, 1, 0.2}.normalized();
    const Cylinder wall{Frame::from_xz(wall_origin, Vector3{1, 0, 0}, wall_axis), 0.3};
    struct Row {
        const char* name;
        PreparedSurface other;
        std::function<double(const Point3&)> off_other;
        std::size_t loops;
    };
    const Row rows[] = {
        {"a tilted plane through both sides of the tube", prepared_over(tilted, -3, 3, -3, 3),
         [&](const Point3& p) { return off_plane(p, tilted_origin, tilted_normal); }, 2},
        {"a sphere through the tube", prepared_over(ball, 0, 2 * pi, -pi / 2, pi / 2),
         [&](const Point3& p) { return off_sphere(p, ball_centre, 0.6); }, 1},
        {"a cylinder through the tube", prepared_over(wall, 0, 2 * pi, -2.0, 4.0),
         [&](const Point3& p) { return off_cylinder(p, wall_origin, wall_axis, 0.3); }, 2},
    };
    const IntersectionOptions options;
    const double goal = 0.1 * options.linear_tolerance;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Surface& other = row.other.surface();
        const auto answer = intersect_surfaces(prepared_over(torus, 0, 2 * pi, 0, 2 * pi), row.other, options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        std::size_t loops = 0;
        for (const auto& item : (*answer)->intersections) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            loops += branch->closed ? 1 : 0;
            EXPECT_TRUE(branch->accepted);
            EXPECT_LE(worst_off_torus_and(*branch, torus, other, row.off_other), goal);
        }
        EXPECT_EQ(loops, row.loops);
    }
}

TEST(IntersectSurfaces, FollowsTheSectionsOfATurnedCircleWithinATenthOfTheLinearTolerance) {
    // The torus (2, 0.5) given as a revolved ring's tube is: the circle of
    // radius 0.5 about (2, 0, 0) in the xz plane turned about z. Its
    // sections with a sphere and a cylinder through the tube, sampled far
    // more densely than the fit's pieces, lie on both surfaces within a
    // tenth of the linear tolerance, curve and pcurve images alike. Before
    // the sections of turned circles were followed exactly they strayed
    // 1e-7 and more off both, and a ring's Boolean read back from STEP
    // measured another volume than it had.
    const SurfaceOfRevolution tube{Curve{Circle{Plane{Frame::from_xz({2, 0, 0}, {1, 0, 0}, {0, -1, 0})}, 0.5}},
                                   Axis{{0, 0, 0}, {0, 0, 1}}};
    const Point3 ball_centre{2.3, 0.4, 0.2};
    const Sphere ball{Frame::from_xz(ball_centre, Vector3{1, 0, 0}, Vector3{0, 0, 1}), 0.6};
    const Point3 wall_origin{2.0, -1.0, 0.1};
    const Vector3 wall_axis = Vector3{0, 1, 0.2}.normalized();
    const Cylinder wall{Frame::from_xz(wall_origin, Vector3{1, 0, 0}, wall_axis), 0.3};
    struct Row {
        const char* name;
        PreparedSurface other;
        std::function<double(const Point3&)> off_other;
    };
    const Row rows[] = {
        {"a sphere through the tube", prepared_over(ball, 0, 2 * pi, -pi / 2, pi / 2),
         [&](const Point3& p) { return off_sphere(p, ball_centre, 0.6); }},
        {"a cylinder through the tube", prepared_over(wall, 0, 2 * pi, -2.0, 4.0),
         [&](const Point3& p) { return off_cylinder(p, wall_origin, wall_axis, 0.3); }},
    };
    const IntersectionOptions options;
    const double goal = 0.1 * options.linear_tolerance;
    const Surface turned{tube};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Surface& other = row.other.surface();
        const auto answer = intersect_surfaces(prepared_over(turned, 0, 2 * pi, 0, 2 * pi), row.other, options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
        std::size_t branches = 0;
        for (const auto& item : (*answer)->intersections) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            ++branches;
            EXPECT_TRUE(branch->accepted);
            EXPECT_LE(worst_off_torus_and(*branch, turned, other, row.off_other), goal);
        }
        EXPECT_GE(branches, 1u);
    }
}

TEST(IntersectSurfaces, CompletesTheSectionsOfATorusWithACylinderOrASphere) {
    // The torus (1.5, 0.5) with a bar lying along y whose lower wall sinks
    // into the top of the tube, and with balls across the tube below its
    // middle plane: the general patch-pair search ran out of visits or
    // stalled on these. Each answer is complete, in either order of the
    // surfaces, and every sample lies on both surfaces by their formulas.
    const Torus torus{Frame::xyz(), 1.5, 0.5};
    const Point3 bar_origin{-1.28, 1.4, 0.44};
    const Cylinder bar{Frame::from_xz(bar_origin, Vector3{0, 0, 1}, Vector3{0, 1, 0}), 0.44};
    const Point3 centre_a{-1.45, 1.11, -0.3};
    const Point3 centre_b{1.71, -0.8, -0.58};
    const Sphere ball_a{Frame::from_xz(centre_a, Vector3{1, 0, 0}, Vector3{0, 0, 1}), 0.68};
    const Sphere ball_b{Frame::from_xz(centre_b, Vector3{1, 0, 0}, Vector3{0, 0, 1}), 0.9};
    struct Row {
        const char* name;
        PreparedSurface other;
        std::function<double(const Point3&)> off_other;
    };
    const Row rows[] = {
        {"a bar over the tube", prepared_over(bar, 0, 2 * pi, 0, 4),
         [&](const Point3& p) { return off_cylinder(p, bar_origin, Vector3{0, 1, 0}, 0.44); }},
        {"a ball across the tube", prepared_over(ball_a, 0, 2 * pi, -pi / 2, pi / 2),
         [&](const Point3& p) { return off_sphere(p, centre_a, 0.68); }},
        {"a ball under the tube", prepared_over(ball_b, 0, 2 * pi, -pi / 2, pi / 2),
         [&](const Point3& p) { return off_sphere(p, centre_b, 0.9); }},
    };
    const PreparedSurface ring = prepared_over(torus, 0, 2 * pi, 0, 2 * pi);
    const IntersectionOptions options;
    for (const Row& row : rows) {
        for (const bool torus_first : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (torus_first ? ", torus first" : ", torus second"));
            const auto answer = torus_first ? intersect_surfaces(ring, row.other, options)
                                            : intersect_surfaces(row.other, ring, options);
            ASSERT_TRUE(answer.has_value());
            ASSERT_TRUE(answer->has_value());
            EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
            std::size_t branches = 0;
            for (const auto& item : (*answer)->intersections) {
                const auto* branch = item.get_if<SurfaceIntersectionBranch>();
                ASSERT_NE(branch, nullptr);
                ++branches;
                EXPECT_TRUE(branch->accepted);
                for (const auto& sample : branch->samples) {
                    EXPECT_LE(off_torus(sample.point, 1.5, 0.5), options.linear_tolerance);
                    EXPECT_LE(row.off_other(sample.point), options.linear_tolerance);
                }
            }
            EXPECT_GE(branches, 1u);
        }
    }
}

TEST(IntersectSurfaces, FollowsEachTurnOfTheSectionsOfTwoToriThatNearlyTouch) {
    // The torus (1.5, 0.5) and its copy moved by d mostly along x: moved in
    // the plane, they would cross along two loops round the axis near the
    // top and bottom of the tube (each about a circle of radius 1.5) and two
    // loops in the plane x = d / 2 (each about a circle of radius 0.5),
    // which meet at four points where the tori touch. Lifted a little out
    // of the plane, each touch opens into two turns of the section about
    // sqrt(0.5 dz) apart, which a step of the march used to reach across,
    // giving loops the section does not have. Every branch is a closed loop
    // on both tori by their formulas, and the loops, each traced once, are
    // as long together as the four loops, 4 pi (1.5 + 0.5), to within the
    // ellipse the moved top loop makes and the stretch of the plane's loops.
    const Torus torus{Frame::xyz(), 1.5, 0.5};
    struct Row {
        const char* name;
        Vector3 shift;
    };
    const Row rows[] = {
        {"(0.3, 0, 3e-5)", {0.3, 0.0, 3e-5}},
        {"(0.1, 0, 1e-5)", {0.1, 0.0, 1e-5}},
        {"(0.05, 0, 5e-6)", {0.05, 0.0, 5e-6}},
        {"(0.2, 0, 2e-6)", {0.2, 0.0, 2e-6}},
        // Beside the turns the tori meet at about 1e-3 rad: a trace point
        // within the fit tolerance of both lies up to 3e-7 off the section,
        // and a loop fitted through such points strayed 2e-4 to the side of
        // the same loop traced from another seed, which was kept again.
        {"(0.1, 0, 1e-6)", {0.1, 0.0, 1e-6}},
        {"(0.001, 0, 1e-8)", {0.001, 0.0, 1e-8}},
        {"(0.1, 1e-4, 1e-8)", {0.1, 1e-4, 1e-8}},
    };
    const PreparedSurface ring = prepared_over(torus, 0, 2 * pi, 0, 2 * pi);
    const IntersectionOptions options;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point3 centre = Point3{0, 0, 0} + row.shift;
        const Torus moved{Frame::from_xy(centre, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 1.5, 0.5};
        const auto answer = intersect_surfaces(ring, prepared_over(moved, 0, 2 * pi, 0, 2 * pi), options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
        double length = 0.0;
        for (const auto& item : (*answer)->intersections) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            EXPECT_TRUE(branch->accepted);
            EXPECT_TRUE(branch->closed);
            const auto& samples = branch->samples;
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const Point3& p = samples[i].point;
                EXPECT_LE(off_torus(p, 1.5, 0.5), options.linear_tolerance);
                EXPECT_LE(off_torus(Point3{0, 0, 0} + (p - centre), 1.5, 0.5), options.linear_tolerance);
                if (i > 0) length += distance(p, samples[i - 1].point);
            }
        }
        EXPECT_NEAR(length, 4.0 * pi * (1.5 + 0.5), 0.01 * 4.0 * pi * (1.5 + 0.5));
    }
}

// The unit sphere and the plane y = 1 touching it at (0, 1, 0), where the
// tracer finds no direction.
class TracedIntersections : public ::testing::Test {
protected:
    const PreparedSurface sphere = prepared_over(fixtures::unit_sphere(), 0, 2 * pi, -pi / 2, pi / 2);
    const PreparedSurface touching = prepared_over(Plane{Frame{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, -2, 2, -2,
                                                   2);

    TraceState seed_at(const Point3& p) const { return fixtures::seed_at(sphere.nurbs(), touching.nurbs(), p); }

    SurfaceSeeds seeds_at(const std::vector<Point3>& points) const {
        SurfaceSeeds seeds;
        for (const auto& p : points) seeds.seeds.push_back(seed_at(p));
        return seeds;
    }
};

TEST_F(TracedIntersections, SeedWithoutDirectionBecomesOnePoint) {
    const double tol = IntersectionOptions{}.linear_tolerance;
    const auto answer = traced_intersections(sphere, touching, seeds_at({{0, 1, 0}, {0.5 * tol, 1, 0}}),
                                             IntersectionOptions{});
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->intersections.size(), 1u);
    const auto* point = answer->intersections[0].get_if<SurfaceSurfacePoint>();
    ASSERT_NE(point, nullptr);
    EXPECT_LT(distance(point->point, {0, 1, 0}), 1e-9);
    EXPECT_FALSE(point->tangent.has_value());
    IncompleteReasons tangency;
    tangency.push(Reason::UnresolvedTangency);
    EXPECT_EQ(answer->incomplete, tangency);
}

// A finished tangential branch along the line x = 0 of the plane y = `y`
// from z = `from` to z = `to`, the way the planar seed search hands it over.
SurfaceIntersectionBranch branch_along_z(double from, double to, double y = 1.0) {
    const dim2::TrimmedCurve2 pcurve{dim2::Line2{{from, 0}, {1, 0}, to - from}, {{0.0}, {1.0}}};
    SurfaceIntersectionBranch branch{TrimmedCurve{Line{Axis{{0, y, from}, {0, 0, 1}}, to - from}, {{0.0}, {1.0}}},
                                     {BranchSample{{0, y, from}, {}, {}, 0.0, true},
                                      BranchSample{{0, y, to}, {}, {}, 0.0, true}},
                                     pcurve,
                                     pcurve};
    branch.tangential = true;
    return branch;
}

TEST_F(TracedIntersections, SeedsOnAKeptBranchAreNotTraced) {
    // The seed at the touching point, where the tracer finds no direction:
    // passed over when it lies on the finished branch, so that it raises no
    // tangency and leaves no point; traced when it lies only on the
    // branch's line beyond its end.
    struct Row {
        const char* name;
        double from;
        double to;
        bool traced;
    };
    const std::vector<Row> rows = {
        {"on the branch", -1.0, 1.0, false},
        {"at the branch's end", 0.0, 1.0, false},
        {"on the line beyond the branch", 0.5, 1.5, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SurfaceSeeds seeds = seeds_at({{0, 1, 0}});
        // The repeated finished branch is kept once.
        seeds.branches = {branch_along_z(row.from, row.to), branch_along_z(row.from, row.to)};
        seeds.incomplete.push(Reason::SeedDepthLimit);

        const auto answer = traced_intersections(sphere, touching, std::move(seeds), IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->intersections.size(), row.traced ? 2u : 1u);
        const auto* kept = answer->intersections[0].get_if<SurfaceIntersectionBranch>();
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(kept->tangential);
        IncompleteReasons reasons;
        reasons.push(Reason::SeedDepthLimit);
        if (row.traced) {
            EXPECT_TRUE(answer->intersections[1].is<SurfaceSurfacePoint>());
            reasons.push(Reason::UnresolvedTangency);
        }
        EXPECT_EQ(answer->incomplete, reasons);
    }
}

TEST(TracedIntersectionsOfLoops, ASeedAtAKeptBranchsOpenEndTracesWhatLiesPastIt) {
    // The tracing stops where a section only touches a domain's boundary,
    // though the section runs on inside. Here the kept branch ends on the
    // circle where the unit sphere meets the plane y = 0.5, and the seed at
    // that end must bring the circle.
    const PreparedSurface sphere = prepared_over(fixtures::unit_sphere(), 0, 2 * pi, -pi / 2, pi / 2);
    const PreparedSurface plane = prepared_over(Plane{Frame{{0, 0.5, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, -2, 2, -2,
                                                2);
    const double z = std::sqrt(0.75);
    SurfaceSeeds seeds;
    seeds.branches = {branch_along_z(0.0, z, 0.5)};
    seeds.seeds = {fixtures::seed_at(sphere.nurbs(), plane.nurbs(), {0, 0.5, z})};
    const IntersectionOptions options;

    const auto answer = traced_intersections(sphere, plane, std::move(seeds), options);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->is_complete()) << answer->incomplete.debug();
    ASSERT_EQ(answer->intersections.size(), 2u);
    const auto* circle = answer->intersections[1].get_if<SurfaceIntersectionBranch>();
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->closed);
    for (const auto& sample : circle->samples) {
        EXPECT_NEAR(distance(sample.point, {0, 0, 0}), 1.0, options.linear_tolerance);
        EXPECT_NEAR(sample.point.y, 0.5, options.linear_tolerance);
    }
}

TEST(TracedIntersectionsOfLoops, ASeedJustBeforeWhereAClosedBranchClosesRetracesNothing) {
    // The unit sphere and the cylinder of radius 0.5 about x = 0.7, y = 0
    // meet in one loop. The second seed lies on it just before the first,
    // where the kept branch closes: its foot on the branch's curve must not
    // clamp to the start of the curve, or the loop is traced a second time.
    const PreparedSurface sphere = prepared_over(fixtures::unit_sphere(), 0, 2 * pi, -pi / 2, pi / 2);
    const Cylinder cylinder{Frame{{0.7, 0, -2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.5};
    const PreparedSurface tube = prepared_over(cylinder, 0, 2 * pi, 0, 4);
    SurfaceSeeds first;
    first.seeds.push_back(fixtures::seed_at(sphere.nurbs(), tube.nurbs(), {0.7, 0.5, -std::sqrt(0.26)}));
    const auto once = traced_intersections(sphere, tube, first, IntersectionOptions{});
    ASSERT_TRUE(once.has_value());
    ASSERT_EQ(once->intersections.size(), 1u);
    const auto* loop = once->intersections[0].get_if<SurfaceIntersectionBranch>();
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->closed);
    ASSERT_GE(loop->samples.size(), 3u);

    for (const double fraction : {1.0 - 1e-4, 1.0 - 1e-3}) {
        SCOPED_TRACE(fraction);
        SurfaceSeeds both = first;
        const Point3 before = loop->curve.curve.point_at(loop->curve.interval.at(NormalizedParam{fraction}).value);
        both.seeds.push_back(fixtures::seed_at(sphere.nurbs(), tube.nurbs(), before));
        const auto answer = traced_intersections(sphere, tube, std::move(both), IntersectionOptions{});
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->intersections.size(), 1u);
    }
}

TEST(TracedIntersectionsFit, FitStillRejectedAfterRefittingRaisesFitNotAccepted) {
    // The unit sphere cut by x = -0.5, with a deviation no fit can meet.
    const PreparedSurface sphere = prepared_over(fixtures::unit_sphere(), 0, 2 * pi, -pi / 2, pi / 2);
    const PreparedSurface plane = prepared_over(fixtures::plane_x_minus_half(), -2, 2, -2, 2);
    IntersectionOptions options;
    options.simplification_tolerance = 1e-300;
    options.recognize_analytic = false;
    SurfaceSeeds seeds;
    seeds.seeds.push_back(fixtures::seed_at(sphere.nurbs(), plane.nurbs(), {-0.5, 0, std::sqrt(0.75)}));
    const auto answer = traced_intersections(sphere, plane, std::move(seeds), options);
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->intersections.size(), 1u);
    const auto* branch = answer->intersections[0].get_if<SurfaceIntersectionBranch>();
    ASSERT_NE(branch, nullptr);
    EXPECT_FALSE(branch->accepted);
    EXPECT_TRUE(answer->incomplete.contains(Reason::FitNotAccepted));
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
