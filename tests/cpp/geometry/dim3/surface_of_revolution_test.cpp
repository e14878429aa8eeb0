/*
 * Checks a surface made by turning a profile curve about an axis: evaluation, normals, domain,
 * motion, inversion and the exact NURBS form. The parameter u runs along the profile and v is the
 * angle of the turn, with the profile itself at v = 0. Several tests share a list of profiles in
 * one half-plane beside the z axis, where a point's angle and profile parameter can be recovered
 * without ambiguity. They often move the finished surface by a sample motion, so that nothing
 * depends on the axis being a world axis.
 */
#include "geometry/dim3/surface_of_revolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/surface_checks.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using fixtures::expect_near;
constexpr double pi = std::numbers::pi;

const Axis z_axis{{0, 0, 0}, {0, 0, 1}};

// The straight edge from `a` to `b`, over [0, 1].
Line segment(const Point3& a, const Point3& b) { return {Axis::from_points(a, b), distance(a, b)}; }

// Profiles in the half-plane y = 0, x > 0, each turned about the world z axis.
std::vector<fixtures::NamedCurve> half_plane_profiles() {
    // The frame's normal is -Y, which puts the circle in the plane y = 0. With radius 1.5 about x
    // = 4 it spans x from 2.5 to 5.5 and stays clear of the axis.
    const Frame meridian = Frame::from_xz({4, 0, 1}, Vector3{1, 0, 0}, Vector3{0, -1, 0});
    return {
        {"segment", segment({2, 0, 0}, {3, 0, 4})},
        {"circle", Circle{{meridian}, 1.5}},
        {"nurbs", fixtures::nurbs_curve(2, {{1, 0, 0}, {3, 0, 1}, {2, 0, 3}, {4, 0, 5}}, {1, 0.7, 1.3, 1},
                                        {0, 0, 0, 0.5, 1, 1, 1})},
    };
}

TEST(SurfaceOfRevolution, MeetsTheSurfaceContract) {
    const Rigid placement = test::sample_motion();
    for (const fixtures::NamedCurve& profile : half_plane_profiles()) {
        SCOPED_TRACE(profile.name);
        // Moved as a whole so that the axis lies off the world axes.
        const SurfaceOfRevolution surface = SurfaceOfRevolution{profile.curve, z_axis}.moved(placement);
        // These values leave room for the difference step inside the [0, 1] profiles, and 0.45
        // keeps off the NURBS profile's inner knot at 0.5.
        for (const double u : {0.1, 0.45, 0.9}) {
            for (const double v : {0.0, 1.0, 2.5, 5.0, -0.5}) test::expect_surface_contract(surface, u, v);
        }
    }
}

TEST(SurfaceOfRevolution, AtZeroAngleIsTheProfileWhateverTheAxis) {
    const Axis tilted_axis{{1, -1, 2}, Vector3{1, 2, 2} / 3.0};
    // These profiles need not lie in a half-plane through the axis: a turn by 0 must leave any
    // point where it is.
    for (const fixtures::NamedCurve& profile : fixtures::every_kind()) {
        SCOPED_TRACE(profile.name);
        const SurfaceOfRevolution surface{profile.curve, tilted_axis};
        for (const double u : {0.2, 1.5, 3.7}) expect_near(surface.point_at(u, 0.0), profile.curve.point_at(u), 1e-14);
    }
}

TEST(SurfaceOfRevolution, TurnsTheProfileAboutTheAxis) {
    const SurfaceOfRevolution surface{segment({2, 0, 0}, {3, 0, 4}), {{0, 0, 1}, {0, 0, 1}}};
    // The profile's middle is (2.5, 0, 2), and a quarter turn about +Z carries x into y. The axis
    // origin at height 1 must not shift the result's height.
    expect_near(surface.point_at(0.5, pi / 2.0), {0.0, 2.5, 2.0}, 1e-15);
    expect_near(surface.point_at(0.5, pi), {-2.5, 0.0, 2.0}, 1e-15);
    const SurfaceDerivatives d = surface.point_and_derivative_at(0.5, pi / 2.0);
    // The profile's derivative (1, 0, 4) turns with the point, while dP/dv is the axis direction
    // crossed with the radius: Z x (0, 2.5, 0) = (-2.5, 0, 0).
    expect_near(d.d_u, {0.0, 1.0, 4.0}, 1e-15);
    expect_near(d.d_v, {-2.5, 0.0, 0.0}, 1e-15);
}

TEST(SurfaceOfRevolution, NormalOnTheAxisIsTheAxisDirection) {
    // The profile starts on the axis, where dP/dv vanishes.
    const Axis axis{{0, 0, 0}, Vector3{0, 3, 4} / 5.0};
    const SurfaceOfRevolution surface{segment({0, 0, 0}, {2, 0, 1}), axis};
    // Compared exactly, so the normal here must be the stored direction itself and not a value
    // computed from nearly vanishing derivatives.
    for (const double v : {0.0, 1.0, 4.0}) EXPECT_EQ(surface.normal_at(0.0, v), axis.direction);
}

TEST(SurfaceOfRevolution, DomainIsTheProfileDomainByOneTurn) {
    // Index 1 picks the circle out of half_plane_profiles, so the order of that list matters here
    // and in the tests below that index it.
    const SurfaceOfRevolution over_circle{half_plane_profiles()[1].curve, z_axis};
    EXPECT_EQ(over_circle.domain().u, (Interval{{0.0}, {2.0 * pi}}));
    EXPECT_EQ(over_circle.domain().v, (Interval{{0.0}, {2.0 * pi}}));
    // A line's length only scales its parameter and does not bound it, so the u range is infinite.
    const SurfaceOfRevolution over_line{Line{{{2, 0, 0}, {0, 0, 1}}, 1.0}, z_axis};
    EXPECT_EQ(over_line.domain().u.start.value, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(over_line.domain().u.end.value, std::numeric_limits<double>::infinity());
}

TEST(SurfaceOfRevolution, MovedCarriesProfileAndAxis) {
    const SurfaceOfRevolution surface{half_plane_profiles()[2].curve, z_axis};
    const Rigid motion = test::sample_motion();
    const SurfaceOfRevolution moved = surface.moved(motion);
    EXPECT_EQ(moved.curve, surface.curve.moved(motion));
    EXPECT_EQ(moved.axis, surface.axis.moved(motion));
    // Exact equality means that the identity must not disturb even the last bit of the profile or
    // the axis.
    EXPECT_EQ(surface.moved(Rigid::identity()), surface);
}

TEST(SurfaceOfRevolution, MeridianDirectionIsTheLongestSampledRadius) {
    struct Row {
        const char* name;
        Curve profile;
        Vector3 expected;
    };
    // The expected vector is the sample's offset from the axis with the height removed and the
    // length kept. The line of length 2 reaches (3, 0, 2) at t = 1 and (-1, 0, -2) at t = -1, so
    // the first wins with (3, 0, 0).
    const Row table[] = {
        {"outermost point of a circle", half_plane_profiles()[1].curve, {5.5, 0, 0}},
        // A line is unbounded and sampled over [-1, 1].
        {"line sampled over the unit range", Line{{{1, 0, 0}, {1, 0, 1}}, 2.0}, {3, 0, 0}},
        // Both ends at radius 2: the later sample wins the tie.
        {"tie across the axis", Line{{{0, 0, 0}, {1, 0, 0}}, 2.0}, {2, 0, 0}},
        {"profile on the axis", segment({0, 0, -1}, {0, 0, 3}), {0, 0, 0}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ((SurfaceOfRevolution{row.profile, z_axis}.meridian_direction()), row.expected);
    }
}

TEST(SurfaceOfRevolution, InvertsThePolarAngleAndTheTurnedBackProfilePoint) {
    const SurfaceOfRevolution surface{segment({2, 0, 0}, {3, 0, 4}), z_axis};
    struct Row {
        const char* name;
        double turn;
        double expected_v;
    };
    // Angles come back within one turn from 0, so 4.0 stays as it is instead of becoming 4 - 2 pi,
    // and -1 becomes 2 pi - 1.
    const Row table[] = {
        {"in the profile's half-plane", 0.0, 0.0},
        {"a quarter turn", pi / 2.0, pi / 2.0},
        {"past half a turn", 4.0, 4.0},
        {"a negative turn wraps", -1.0, 2.0 * pi - 1.0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const Point3 p = Rigid::rotation_about(z_axis, row.turn).apply(surface.curve.point_at(0.25));
        const Point2 uv = surface.param_at(p);
        EXPECT_NEAR(uv.y, row.expected_v, 1e-14);
        EXPECT_NEAR(uv.x, 0.25, 1e-14);
    }
    // Off the surface: the profile parameter of the point turned back.
    const Point2 off = surface.param_at({0.0, 10.0, 2.0});
    // The point lies at a quarter turn, and turning it back by that angle gives (10, 0, 2), whose
    // profile parameter is the expected u.
    EXPECT_NEAR(off.y, pi / 2.0, 1e-15);
    EXPECT_NEAR(off.x, surface.curve.parameter_at({10.0, 0.0, 2.0}), 1e-14);
}

TEST(SurfaceOfRevolution, ProfileOnTheAxisInvertsWithZeroAngle) {
    const SurfaceOfRevolution surface{segment({0, 0, -1}, {0, 0, 3}), z_axis};
    const Point2 uv = surface.param_at({1.0, 1.0, 1.0});
    // A profile on the axis has no radius to measure an angle from, so v is exactly 0. Only the
    // height counts for u: z = 1 is halfway from -1 to 3.
    EXPECT_EQ(uv.y, 0.0);
    EXPECT_NEAR(uv.x, 0.5, 1e-15);
}

TEST(SurfaceOfRevolution, InversionRoundTripsForEveryHalfPlaneProfile) {
    const Rigid placement = test::sample_motion();
    for (const fixtures::NamedCurve& profile : half_plane_profiles()) {
        const SurfaceOfRevolution surface = SurfaceOfRevolution{profile.curve, z_axis}.moved(placement);
        for (const double u : {0.1, 0.45, 0.9}) {
            // The angles keep away from 0 and 2 pi, where rounding could bring a point back at the
            // other end of the range.
            for (const double v : {0.3, 2.5, 5.0}) {
                SCOPED_TRACE(testing::Message() << profile.name << " u " << u << " v " << v);
                const Point2 uv = surface.param_at(surface.point_at(u, v));
                EXPECT_NEAR(uv.x, u, 1e-12);
                EXPECT_NEAR(uv.y, v, 1e-12);
            }
        }
    }
}

TEST(SurfaceOfRevolution, ToNurbsOverALineTurnsEachEndOnTheNinePointCircle) {
    const SurfaceOfRevolution surface{segment({2, 0, 0}, {3, 0, 4}), z_axis};
    const auto converted = surface.to_nurbs();
    ASSERT_TRUE(converted.has_value());
    const auto& net = converted->control_points();
    // The first index runs along the profile, here the line's two ends; the second runs around the
    // turn, with 2 * 4 + 1 points for four quadratic quarter arcs.
    ASSERT_EQ(net.nu(), 2u);
    ASSERT_EQ(net.nv(), 9u);
    EXPECT_EQ(converted->degree_v(), 2u);
    // Each inner angle is a double knot, where two quarter arcs join, and the triple end knots
    // make the patch start and end on its outer rows.
    EXPECT_EQ(converted->knots_v(), *nurbs::KnotVector::create({0, 0, 0, pi / 2, pi / 2, pi, pi, 3 * pi / 2, 3 * pi / 2,
                                                                2 * pi, 2 * pi, 2 * pi}));
    const double radii[] = {2.0, 3.0};
    const double heights[] = {0.0, 4.0};
    for (std::size_t j = 0; j < 9; ++j) {
        // The odd rows are the corners of the circumscribed square.
        const bool corner = j % 2 == 1;
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "point (" << i << ", " << j << ")");
            const Point3 p = net.at(i, j).cartesian();
            EXPECT_NEAR(std::hypot(p.x, p.y), corner ? std::sqrt(2.0) * radii[i] : radii[i], 1e-14);
            // Rows are pi/4 apart, but atan2 jumps from pi to negative angles after row 4: row 5
            // is expected at (5 - 8) pi/4 = -3 pi/4, and row 8 is back at 0.
            EXPECT_NEAR(std::atan2(p.y, p.x), j == 8 ? 0.0 : (j > 4 ? j - 8.0 : j * 1.0) * pi / 4, 1e-14);
            EXPECT_NEAR(p.z, heights[i], 1e-15);
            // The middle weight of a quadratic arc is the cosine of half its angle, cos(pi/4) for
            // a quarter turn.
            EXPECT_NEAR(net.at(i, j).w, corner ? std::sqrt(0.5) : 1.0, 1e-15);
        }
    }
    // Row 8 is row 0 after a full turn.
    for (std::size_t i = 0; i < 2; ++i) expect_near(net.at(i, 8).cartesian(), net.at(i, 0).cartesian(), 1e-15);
}

TEST(SurfaceOfRevolution, ToNurbsTracesTheWholeSurfaceWhateverTheAxis) {
    const Rigid placement = test::sample_motion();
    for (const fixtures::NamedCurve& profile : half_plane_profiles()) {
        SCOPED_TRACE(profile.name);
        const SurfaceOfRevolution surface = SurfaceOfRevolution{profile.curve, z_axis}.moved(placement);
        const auto converted = surface.to_nurbs();
        ASSERT_TRUE(converted.has_value());
        // The u range is read from the profile's own NURBS form, because the check compares the
        // window's ends with the knot domain of the converted surface.
        const auto [start, end] = surface.curve.to_nurbs()->domain();
        test::expect_nurbs_form_over(surface, *converted, {start, end, 0.0, 2 * pi}, 1e-12);
    }
}

// A face turned part of a turn is searched over its own span: the form
// over [v0, v1] covers only that turn, its knots at the angles themselves;
// a window of a full turn or more, or of no turn, gives the whole turn.
TEST(SurfaceOfRevolution, ToNurbsOverTurnsOnlyTheWindowsSpan) {
    const Rigid placement = test::sample_motion();
    const struct {
        const char* name;
        double v0;
        double v1;
    } windows[] = {{"quarter", 0.0, pi / 2}, {"across zero", -0.1, 1.3}, {"past a half", 0.2, 4.0}};
    for (const fixtures::NamedCurve& profile : half_plane_profiles()) {
        const SurfaceOfRevolution surface = SurfaceOfRevolution{profile.curve, z_axis}.moved(placement);
        const auto [start, end] = surface.curve.to_nurbs()->domain();
        for (const auto& window : windows) {
            SCOPED_TRACE(testing::Message() << profile.name << ", " << window.name);
            const auto converted = surface.to_nurbs_over(start, end, window.v0, window.v1);
            ASSERT_TRUE(converted.has_value());
            // The angles are kept as given: a window from -0.1 must start at -0.1 and not at the
            // wrapped 2 pi - 0.1.
            EXPECT_DOUBLE_EQ(converted->domain_v().first, window.v0);
            EXPECT_DOUBLE_EQ(converted->domain_v().second, window.v1);
            test::expect_nurbs_form_over(surface, *converted, {start, end, window.v0, window.v1}, 1e-12);
        }
    }
    const SurfaceOfRevolution surface{segment({2, 0, 0}, {3, 0, 4}), z_axis};
    // The first pair spans 2 pi + 0.2, more than a turn, and the second spans nothing. Unlike a
    // sphere, which refuses an empty arc, both must equal the plain conversion.
    for (const auto& [v0, v1] : {std::pair{-0.1, 2 * pi + 0.1}, std::pair{1.0, 1.0}}) {
        SCOPED_TRACE(testing::Message() << "[" << v0 << ", " << v1 << "]");
        EXPECT_EQ(surface.to_nurbs_over(0.0, 1.0, v0, v1), surface.to_nurbs());
    }
}

TEST(SurfaceOfRevolution, ToNurbsKeepsAProfilePointOnTheAxisThere) {
    const SurfaceOfRevolution surface{segment({0, 0, 1}, {2, 0, 3}), z_axis};
    const auto converted = surface.to_nurbs();
    ASSERT_TRUE(converted.has_value());
    const auto& net = converted->control_points();
    // At radius 0 the corner factor sqrt(2) has nothing to scale, so all nine points of the row
    // must coincide exactly with the profile's end.
    for (std::size_t j = 0; j < 9; ++j) EXPECT_EQ(net.at(0, j).cartesian(), (Point3{0, 0, 1}));
}

TEST(SurfaceOfRevolution, ToNurbsOfAHelixProfileIsUnsupported) {
    const SurfaceOfRevolution surface{fixtures::world_helix(1.0, 0.5).moved(Rigid::translation_by({3, 0, 0})), z_axis};
    // A helix has no exact rational form, so the conversion fails on the profile and the error
    // names its kind.
    EXPECT_EQ(surface.to_nurbs().error(), NurbsError::UnsupportedCurveRepresentation{"Helix"});
}

}  // namespace
}  // namespace vorel::geometry::dim3
