#include "geometry/dim3/ruled_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/surface_checks.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using fixtures::expect_near;
constexpr double pi = std::numbers::pi;

// A line through the origin along X with scale 1.
Line unit_line_x() { return {{{0, 0, 0}, {1, 0, 0}}, 1.0}; }

TEST(RuledSurface, MeetsTheSurfaceContractOverEveryProfileKind) {
    for (const fixtures::NamedCurve& profile : fixtures::every_kind()) {
        SCOPED_TRACE(profile.name);
        const RuledSurface surface{profile.curve, {0.5, -1.0, 2.0}};
        for (const double u : {0.3, 1.7, 3.2}) {
            for (const double v : {-0.5, 0.0, 1.0, 2.5}) test::expect_surface_contract(surface, u, v);
        }
    }
}

TEST(RuledSurface, EvaluatesBeyondTheFarEndWithoutClamping) {
    const RuledSurface surface{fixtures::wavy_nurbs(), {0.0, 0.0, 3.0}};
    const Point3 c = surface.curve.point_at(2.0);
    EXPECT_EQ(surface.point_at(2.0, 2.5), c + Vector3(0.0, 0.0, 7.5));
    EXPECT_EQ(surface.point_at(2.0, -1.0), c - Vector3(0.0, 0.0, 3.0));
}

TEST(RuledSurface, NormalFallsBackToZWhereTheProfileRunsAlongTheDirection) {
    const RuledSurface surface{unit_line_x(), {2.0, 0.0, 0.0}};
    EXPECT_EQ(surface.normal_at(0.5, 0.5), (Vector3{0.0, 0.0, 1.0}));
    // |n|^2 = 4e-18 is above the squared length tolerance and normalised;
    // 2.5e-19 is not.
    const RuledSurface above{unit_line_x(), {2.0, 0.0, -2e-9}};
    expect_near(above.normal_at(0.5, 0.5), {0.0, 1.0, 0.0}, 1e-15);
    const RuledSurface below{unit_line_x(), {2.0, 0.0, -5e-10}};
    EXPECT_EQ(below.normal_at(0.5, 0.5), (Vector3{0.0, 0.0, 1.0}));
}

TEST(RuledSurface, DomainIsTheProfileDomainByTheUnitRange) {
    const RuledSurface over_line{unit_line_x(), {0, 0, 1}};
    EXPECT_EQ(over_line.domain().u.start.value, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(over_line.domain().u.end.value, std::numeric_limits<double>::infinity());
    EXPECT_EQ(over_line.domain().v, (Interval{{0.0}, {1.0}}));
    const RuledSurface over_nurbs{fixtures::wavy_nurbs(), {0, 0, 1}};
    EXPECT_EQ(over_nurbs.domain().u, (Interval{{0.0}, {4.0}}));
    const RuledSurface over_circle{fixtures::world_circle(2.0), {0, 0, 1}};
    EXPECT_EQ(over_circle.domain().u, (Interval{{0.0}, {2.0 * pi}}));
}

TEST(RuledSurface, TranslationMovesTheProfileAndKeepsTheDirection) {
    const RuledSurface surface{fixtures::wavy_nurbs(), {0.5, -1.0, 2.0}};
    const Rigid shift = Rigid::translation_by({1.0, 2.0, -3.0});
    const RuledSurface moved = surface.moved(shift);
    EXPECT_EQ(moved.direction, surface.direction);
    EXPECT_EQ(moved.curve, surface.curve.moved(shift));
    EXPECT_EQ(surface.moved(Rigid::identity()), surface);
}

TEST(RuledSurface, SingularNormalEquationsReturnTheStartValue) {
    // The profile tangent (1, 0, 0) is parallel to the direction (2, 0, 0):
    // the first Gauss-Newton system is singular.
    const RuledSurface surface{unit_line_x(), {2.0, 0.0, 0.0}};
    const Point2 uv = surface.param_at({3.0, 1.0, 0.5});
    EXPECT_EQ(uv.x, 3.0);
    EXPECT_EQ(uv.y, 0.0);
}

TEST(RuledSurface, InversionOverACircleKeepsTheCircleAngleUnwrapped) {
    // The circle's own inversion answers in [-pi, pi], unlike the cylinder's.
    const RuledSurface surface{fixtures::world_circle(2.0), {0.0, 0.0, 10.0}};
    const Point2 uv = surface.param_at({0.0, -2.0, 7.0});
    EXPECT_NEAR(uv.x, -pi / 2.0, 1e-15);
    EXPECT_NEAR(uv.y, 0.7, 1e-15);
}

TEST(RuledSurface, InversionRefinesAnObliqueStart) {
    // The start takes the profile parameter of p itself, which an oblique
    // direction shifts; the linear problem is solved by the first step.
    const RuledSurface surface{unit_line_x(), {1.0, 1.0, 0.0}};
    const Point2 uv = surface.param_at(surface.point_at(0.75, 2.0));
    EXPECT_NEAR(uv.x, 0.75, 1e-14);
    EXPECT_NEAR(uv.y, 2.0, 1e-14);
}

TEST(RuledSurface, InversionOverAConicFollowsASlantedDirection) {
    // The wall of a disc or an ellipse extruded along a direction that
    // slants past the profile's size: a point high up the wall lies beyond
    // the profile when dropped square onto its plane, at another angle, and
    // the refinement from there found a point a slant away from it.
    struct Row {
        const char* name;
        RuledSurface surface;
    };
    const Row rows[] = {
        {"circle along x", {fixtures::world_circle(1.0), {2.0, 0.0, 1.0}}},
        {"circle along x and y", {fixtures::world_circle(1.0), {1.2, -0.9, 1.0}}},
        {"circle in a tilted plane", {Circle{{fixtures::tilted_frame()}, 0.5}, {3.0, 1.0, -2.0}}},
        {"ellipse", {fixtures::world_ellipse(1.0, 0.4), {-1.5, 2.5, 0.7}}},
    };
    for (const Row& row : rows) {
        for (const double u : {0.0, 1.0, 2.5, 4.0, 5.9}) {
            for (const double v : {0.0, 0.3, 0.7, 1.0}) {
                SCOPED_TRACE(testing::Message() << row.name << " u " << u << " v " << v);
                const Point2 uv = row.surface.param_at(row.surface.point_at(u, v));
                EXPECT_NEAR(std::remainder(uv.x - u, 2.0 * pi), 0.0, 1e-12);
                EXPECT_NEAR(uv.y, v, 1e-12);
            }
        }
    }
}

TEST(RuledSurface, InversionFindsPointsNearTheProfileOfEveryKind) {
    for (const fixtures::NamedCurve& profile : fixtures::every_kind()) {
        const RuledSurface surface{profile.curve, {0.5, -1.0, 2.0}};
        for (const double u : {0.3, 1.7, 3.0}) {
            for (const double v : {-0.05, 0.0, 0.1}) {
                for (const double offset : {0.0, 0.05}) {
                    SCOPED_TRACE(testing::Message()
                                 << profile.name << " u " << u << " v " << v << " offset " << offset);
                    const Point3 on = surface.point_at(u, v);
                    const Point2 uv = surface.param_at(on + offset * surface.normal_at(u, v));
                    // Gauss-Newton converges only linearly once the residual
                    // is not zero, and stops after 16 steps.
                    expect_near(surface.point_at(uv.x, uv.y), on, offset == 0.0 ? 1e-12 : 1e-8);
                }
            }
        }
    }
}

TEST(RuledSurface, InversionAlongTheProfileNormalGivesTheNearestPoint) {
    // An ellipse extruded along its own Z: the start is already exact and
    // the answer is the foot of the point.
    const RuledSurface surface{Ellipse{fixtures::tilted_frame(), 3.0, 1.25}, fixtures::tilted_frame().z_dir * 4.0};
    for (const double u : {0.5, 2.0, 4.0, 5.5}) {
        for (const double v : {-1.0, 0.5, 3.0}) {
            SCOPED_TRACE(testing::Message() << "u " << u << " v " << v);
            const Point2 uv = surface.param_at(surface.point_at(u, v) + 0.2 * surface.normal_at(u, v));
            EXPECT_NEAR(uv.x, u, 1e-12);
            EXPECT_NEAR(uv.y, v, 1e-12);
        }
    }
}

TEST(RuledSurface, ToNurbsOverALineIsTwoByTwo) {
    const RuledSurface surface{fixtures::line_x(), {0.0, 2.0, 1.0}};
    const auto converted = surface.to_nurbs();
    ASSERT_TRUE(converted.has_value());
    const auto& net = converted->control_points();
    ASSERT_EQ(net.nu(), 2u);
    ASSERT_EQ(net.nv(), 2u);
    EXPECT_EQ(converted->knots_v(), *nurbs::KnotVector::create({0, 0, 1, 1}));
    expect_near(net.at(0, 0).cartesian(), {1, 2, 3}, 0.0);
    expect_near(net.at(1, 0).cartesian(), {11, 2, 3}, 0.0);
    expect_near(net.at(0, 1).cartesian(), {1, 4, 4}, 0.0);
    expect_near(net.at(1, 1).cartesian(), {11, 4, 4}, 0.0);
}

TEST(RuledSurface, ToNurbsTracesTheWholeSurfaceOverEveryConvertibleProfile) {
    for (const fixtures::NamedCurve& profile : fixtures::every_kind()) {
        if (profile.curve.is<Helix>()) continue;
        SCOPED_TRACE(profile.name);
        const RuledSurface surface{profile.curve, {0.5, -1.0, 2.0}};
        const auto converted = surface.to_nurbs();
        ASSERT_TRUE(converted.has_value());
        const auto profile_nurbs = profile.curve.to_nurbs();
        const auto [start, end] = profile_nurbs->domain();
        test::expect_nurbs_knots_on_window(surface, *converted, {start, end, 0.0, 1.0}, 1e-12);
        // Between the knots: the profile's NURBS point moved along D.
        for (int i = 0; i <= 16; ++i) {
            const double s = start + (end - start) * i / 16;
            for (const double t : {0.0, 0.3, 1.0}) {
                expect_near(converted->point_at(s, t), profile_nurbs->point_at(s) + t * surface.direction, 1e-13);
            }
        }
        // The far row keeps the weights of the profile.
        const auto& net = converted->control_points();
        for (std::size_t i = 0; i < net.nu(); ++i) EXPECT_EQ(net.at(i, 1).w, net.at(i, 0).w);
    }
}

TEST(RuledSurface, ToNurbsOverAHelixIsUnsupported) {
    const RuledSurface surface{fixtures::world_helix(1.0, 0.5), {0, 0, 1}};
    EXPECT_EQ(surface.to_nurbs().error(), NurbsError::UnsupportedCurveRepresentation{"Helix"});
}

TEST(RuledSurface, BBoxOverSweepsTheProfileSegment) {
    const RuledSurface surface{unit_line_x(), {0, 0, 2}};
    const auto box = surface.bbox_over(0, 1, 0, 1);
    ASSERT_TRUE(box.has_value());
    // The unit-wide, two-high rectangle in the plane y = 0.
    test::expect_box_holds_surface(*box, surface, {0, 1, 0, 1}, 1e-12);
    std::array<double, 3> extents = box->box()->extents;
    std::sort(extents.begin(), extents.end());
    EXPECT_NEAR(extents[0], 0.0, 1e-12);
    EXPECT_NEAR(extents[1], 1.0, 1e-12);
    EXPECT_NEAR(extents[2], 2.0, 1e-12);
}

TEST(RuledSurface, BBoxOverHoldsThePieceOverEveryProfileKind) {
    for (const fixtures::NamedCurve& profile : fixtures::every_kind()) {
        SCOPED_TRACE(profile.name);
        const RuledSurface surface{profile.curve, {0.5, -1.0, 2.0}};
        // Backwards in u, and beyond the far end in v.
        const test::Window window{3.5, 0.2, -0.5, 1.5};
        const auto box = surface.bbox_over(window.u0, window.u1, window.v0, window.v1);
        ASSERT_TRUE(box.has_value());
        test::expect_box_holds_surface(*box, surface, window, 1e-9);
    }
}

TEST(RuledSurface, BBoxOverNeedsAUsableProfileBox) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NURBS profile with a zero weight has no control-point box.
    const RuledSurface zero_weight{fixtures::nurbs_curve(1, {{0, 0, 0}, {1, 0, 0}}, {1, 0}, {0, 0, 1, 1}), {0, 0, 1}};
    EXPECT_FALSE(zero_weight.bbox_over(0, 1, 0, 1).has_value());
    // A circle without a finite point gives the empty profile box.
    const RuledSurface no_radius{fixtures::world_circle(nan), {0, 0, 1}};
    EXPECT_FALSE(no_radius.bbox_over(0, 1, 0, 1).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3
