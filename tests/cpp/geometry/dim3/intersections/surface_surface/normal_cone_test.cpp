#include "geometry/dim3/intersections/surface_surface/normal_cone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using nurbs::fixtures::surface;

constexpr double pi = std::numbers::pi;
constexpr double tol = 1e-9;

nurbs::BezierSurface only_patch(const nurbs::NurbsSurface& s) {
    auto patches = s.bezier_spans().value();
    EXPECT_EQ(patches.size(), 1u);
    return patches.front();
}

// A rational quadratic (in u) by linear (in v) patch on the cylinder of
// radius 1 about z, over the angle [a0, a0 + span], span < pi.
nurbs::BezierSurface cylinder_patch(double a0, double span) {
    const double half = span / 2.0;
    const double w = std::cos(half);
    const double mid = a0 + half;
    const Point3 p0{std::cos(a0), std::sin(a0), 0.0};
    const Point3 p1{std::cos(mid) / w, std::sin(mid) / w, 0.0};
    const Point3 p2{std::cos(a0 + span), std::sin(a0 + span), 0.0};
    const Vector3 up{0.0, 0.0, 2.0};
    return only_patch(surface(2, 1, {p0, p1, p2, p0 + up, p1 + up, p2 + up}, {1, w, 1, 1, w, 1}, 3, 2,
                              {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}));
}

// Every sampled unit normal lies within the cone, widened by `slack` (rad).
void expect_holds_normals(const nurbs::BezierSurface& patch, const NormalCone& cone, double slack = 1e-12) {
    const auto [u0, u1] = patch.domain_u();
    const auto [v0, v1] = patch.domain_v();
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            const double u = u0 + (u1 - u0) * i / 8.0;
            const double v = v0 + (v1 - v0) * j / 8.0;
            const Vector3 n = patch.as_nurbs().normal_at(u, v);
            EXPECT_LE(std::acos(std::clamp(dot(n, cone.axis), -1.0, 1.0)), cone.half_angle + slack)
                << "at " << u << ", " << v;
        }
    }
}

TEST(NormalCone, FlatBilinearPatchHasAZeroAngleAlongItsNormal) {
    const auto patch = only_patch(
        surface(1, 1, {{0, 0, 0}, {2, 0, 0}, {0, 1, 1}, {2, 1, 1}}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}));
    const auto cone = NormalCone::from_patch(patch, tol);
    ASSERT_TRUE(cone.has_value());
    EXPECT_NEAR(cone->half_angle, 0.0, 1e-7);
    const Vector3 expected = cross(Vector3{2, 0, 0}, Vector3{0, 1, 1}).normalized();
    EXPECT_NEAR(cone->axis.x, expected.x, 1e-12);
    EXPECT_NEAR(cone->axis.y, expected.y, 1e-12);
    EXPECT_NEAR(cone->axis.z, expected.z, 1e-12);
}

TEST(NormalCone, QuarterCylinderConeEnclosesTheSpreadOfItsNormals) {
    const auto patch = cylinder_patch(0.0, pi / 2.0);
    const auto cone = NormalCone::from_patch(patch, tol);
    ASSERT_TRUE(cone.has_value());
    EXPECT_GE(cone->half_angle, pi / 4.0 - 1e-12);
    EXPECT_LT(cone->half_angle, pi / 2.0);
    expect_holds_normals(patch, *cone);
    // Normals point outwards here (u runs anticlockwise, v up).
    EXPECT_GT(dot(cone->axis, Vector3{1, 1, 0}), 0.0);
}

TEST(NormalCone, WavyRationalPatchesHoldEverySampledNormal) {
    const auto patches = nurbs::fixtures::wavy_bicubic().bezier_spans().value();
    for (const auto& patch : patches) {
        const auto cone = NormalCone::from_patch(patch, tol);
        ASSERT_TRUE(cone.has_value());
        expect_holds_normals(patch, *cone);
        // A quarter of the patch has a cone no wider than the patch's.
        const auto [u0, u1] = patch.domain_u();
        const auto quarter = patch.subdivide_u((u0 + u1) / 2.0).value().first;
        const auto narrower = NormalCone::from_patch(quarter, tol);
        ASSERT_TRUE(narrower.has_value());
        expect_holds_normals(quarter, *narrower);
    }
}

TEST(NormalCone, AbsentWhereNoNarrowConeExists) {
    const Point3 pole{0, 0, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        nurbs::BezierSurface patch;
    };
    const Row rows[] = {
        // A looping cubic profile, extruded: its normals turn by more than
        // half a turn.
        {"looping profile",
         only_patch(
             surface(3, 1,
                     {{0, 0, 0}, {2, 2, 0}, {-2, 2, 0}, {0, 0.5, 0}, {0, 0, 1}, {2, 2, 1}, {-2, 2, 1}, {0, 0.5, 1}},
                     std::vector<double>(8, 1.0), 4, 2, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1}))},
        // One row collapsed to a point, as at a sphere's pole.
        {"collapsed edge",
         only_patch(surface(1, 1, {{1, 0, 0}, {0, 1, 0}, pole, pole}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}))},
        {"degree 0 in u", only_patch(surface(0, 1, {{0, 0, 0}, {0, 1, 0}}, {1, 1}, 1, 2, {0, 1}, {0, 0, 1, 1}))},
        {"degree 0 in v", only_patch(surface(1, 0, {{0, 0, 0}, {1, 0, 0}}, {1, 1}, 2, 1, {0, 0, 1, 1}, {0, 1}))},
        {"NaN point", only_patch(surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, nan, 0}}, {1, 1, 1, 1}, 2, 2,
                                         {0, 0, 1, 1}, {0, 0, 1, 1}))},
        // Control points all within the tolerance of each other.
        {"tiny", only_patch(surface(1, 1, {{0, 0, 0}, {1e-6, 0, 0}, {0, 1e-6, 0}, {1e-6, 1e-6, 0}}, {1, 1, 1, 1}, 2, 2,
                                    {0, 0, 1, 1}, {0, 0, 1, 1}))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(NormalCone::from_patch(row.patch, row.name == std::string("tiny") ? 1e-3 : tol).has_value());
    }
}

// The patch of the sphere of radius 0.5 about `centre` over the angles
// [u0, u1] x [v0, v1], one span each way.
nurbs::BezierSurface sphere_patch(const Sphere& sphere, double u0, double u1, double v0, double v1) {
    return only_patch(sphere.to_nurbs_over(u0, u1, v0, v1).value());
}

TEST(NormalCone, SpherePatchesHoldingAPoleAreConedAboutTheCentre) {
    const Sphere sphere{Frame::from_xy({1, 2, 3}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 0.5};
    // Around the south pole, a quarter turn wide, and a thin sliver of a
    // turn's tenth beside the north pole.
    const double windows[][4] = {{0.0, pi / 2.0, -pi / 2.0, -pi / 2.0 + 0.3},
                                 {1.0, 1.0 + 0.2 * pi, pi / 2.0 - 0.01, pi / 2.0}};
    for (const auto& w : windows) {
        const auto patch = sphere_patch(sphere, w[0], w[1], w[2], w[3]);
        // The net collapses at the pole: no cone from the patch alone.
        EXPECT_FALSE(NormalCone::from_patch(patch, tol).has_value());
        const auto cone = NormalCone::about_centre(patch, sphere.frame.origin, tol);
        ASSERT_TRUE(cone.has_value());
        EXPECT_LT(cone->half_angle, pi / 2.0);
        // The sphere's outward normal over the window, the pole's included.
        for (int i = 0; i <= 8; ++i) {
            for (int j = 0; j <= 8; ++j) {
                const Vector3 n = sphere.normal_at(w[0] + (w[1] - w[0]) * i / 8.0, w[2] + (w[3] - w[2]) * j / 8.0);
                EXPECT_LE(std::acos(std::clamp(dot(n, cone->axis), -1.0, 1.0)), cone->half_angle + 1e-12);
            }
        }
        // A narrow window near the pole has a narrow cone.
        EXPECT_LT(cone->half_angle, 0.5);
    }
}

TEST(NormalCone, NoConeAboutACentreWhereTheDirectionsSpreadOrDegenerate) {
    // Directions from the centre that spread over a right angle from any
    // axis: one control point lies below the centre's level, three above.
    const auto wrapped = only_patch(surface(1, 1, {{1, 0, 0.5}, {0, 1, 0.5}, {-1, 0, 0.5}, {0, -1, -0.5}}, {1, 1, 1, 1},
                                            2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}));
    EXPECT_FALSE(NormalCone::about_centre(wrapped, {0, 0, 0}, tol).has_value());
    // A patch through the centre itself.
    const auto through = only_patch(
        surface(1, 1, {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}, {2, 3, 3}}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}));
    EXPECT_FALSE(NormalCone::about_centre(through, {1, 2, 3}, tol).has_value());
    // A control point that is not a number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto broken = only_patch(
        surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, nan, 0}}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}));
    EXPECT_FALSE(NormalCone::about_centre(broken, {0, 0, 5}, tol).has_value());
}

// The piece of `patch` over [s0, s1] x [t0, t1] of its domain, cut out the
// way the seed search splits patches.
nurbs::BezierSurface piece_of(const nurbs::BezierSurface& patch, double s0, double s1, double t0, double t1) {
    const auto [u0, u1] = patch.domain_u();
    const auto [v0, v1] = patch.domain_v();
    auto piece = patch.subdivide_u(u0 + (u1 - u0) * s0).value().second;
    const auto [a, b] = piece.domain_u();
    piece = piece.subdivide_u(a + (b - a) * (s1 - s0) / (1.0 - s0)).value().first;
    piece = piece.subdivide_v(v0 + (v1 - v0) * t0).value().second;
    const auto [c, d] = piece.domain_v();
    return piece.subdivide_v(c + (d - c) * (t1 - t0) / (1.0 - t0)).value().first;
}

TEST(NormalCone, SmallPiecesKeepTheirConesUnlessNarrowerThanTheTolerance) {
    // The seed search's tolerance for parts of a few mm.
    constexpr double search_tol = 1e-8;
    const auto quarter = cylinder_patch(0.3, pi / 2.0);
    struct Row {
        const char* name;
        nurbs::BezierSurface patch;
        // The angle (rad) the piece spans around the cylinder's axis; none
        // where no cone is expected.
        std::optional<double> spread;
    };
    const Row rows[] = {
        // 1.6e-5 mm around by 2e-5 mm up: |Su x Sv| is near 3e-10, far
        // below the tolerance, yet the piece is a clean cylinder patch.
        {"1e-5 square", piece_of(quarter, 0.4, 0.4 + 1e-5, 0.6, 0.6 + 1e-5), pi / 2.0 * 1e-5},
        {"1e-7 square", piece_of(quarter, 0.7, 0.7 + 1e-7, 0.2, 0.2 + 1e-7), pi / 2.0 * 1e-7},
        // 1e-3 around but 2e-11 up: narrower than the tolerance.
        {"thinner than the tolerance", piece_of(quarter, 0.5, 0.501, 0.3, 0.3 + 1e-11), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto cone = NormalCone::from_patch(row.patch, search_tol);
        ASSERT_EQ(cone.has_value(), row.spread.has_value());
        if (!cone) continue;
        // Control points 1e-7 apart near 1 from the origin round their
        // differences, and the normals with them, by about 1e-9 rad: the
        // search widens every cone by its angular tolerance, 1e-8 rad.
        expect_holds_normals(row.patch, *cone, 1e-8);
        // The normals turn by the spread: a cone much wider would keep pairs
        // of such pieces from separating.
        EXPECT_GE(cone->half_angle, *row.spread / 2.0 * (1.0 - 1e-3));
        EXPECT_LE(cone->half_angle, 2.0 * *row.spread + 1e-9);
    }
}

TEST(NormalCone, DegreeAboveTheCapGivesNoCone) {
    const std::size_t n = NormalCone::max_degree + 2;
    std::vector<Point3> points;
    for (std::size_t j = 0; j < 2; ++j) {
        for (std::size_t i = 0; i < n; ++i) points.push_back({static_cast<double>(i), static_cast<double>(j), 0.0});
    }
    std::vector<double> knots(n, 0.0);
    knots.resize(2 * n, 1.0);
    const auto patch = only_patch(
        surface(n - 1, 1, points, std::vector<double>(2 * n, 1.0), n, 2, knots, {0, 0, 1, 1}));
    EXPECT_FALSE(NormalCone::from_patch(patch, tol).has_value());
}

TEST(NormalCone, ScalingKeepsTheConeAndReversingUFlipsItsAxis) {
    const auto patch = nurbs::fixtures::wavy_bicubic().bezier_spans().value().front();
    const auto cone = NormalCone::from_patch(patch, tol).value();

    const auto& net = patch.control_points();
    std::vector<Point3> scaled_points;
    std::vector<double> scaled_weights;
    std::vector<Point3> reversed_points;
    std::vector<double> reversed_weights;
    for (std::size_t j = 0; j < net.nv(); ++j) {
        for (std::size_t i = 0; i < net.nu(); ++i) {
            const nurbs::HPoint& h = net.at(i, j);
            scaled_points.push_back(Point3{} + 3.0 * (h.cartesian() - Point3{}));
            scaled_weights.push_back(2.0 * h.w);
            const nurbs::HPoint& r = net.at(net.nu() - 1 - i, j);
            reversed_points.push_back(r.cartesian());
            reversed_weights.push_back(r.w);
        }
    }
    const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
    const auto scaled = NormalCone::from_patch(only_patch(
                                                   surface(3, 3, scaled_points, scaled_weights, 4, 4, knots, knots)),
                                               tol);
    ASSERT_TRUE(scaled.has_value());
    EXPECT_NEAR(scaled->half_angle, cone.half_angle, 1e-12);
    EXPECT_NEAR(dot(scaled->axis, cone.axis), 1.0, 1e-12);

    const auto reversed = NormalCone::from_patch(only_patch(surface(3, 3, reversed_points, reversed_weights, 4, 4,
                                                                    knots, knots)),
                                                 tol);
    ASSERT_TRUE(reversed.has_value());
    EXPECT_NEAR(reversed->half_angle, cone.half_angle, 1e-12);
    EXPECT_NEAR(dot(reversed->axis, cone.axis), -1.0, 1e-12);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
