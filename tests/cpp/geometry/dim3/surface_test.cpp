/*
 * Exercises the Surface variant as one interface over its eight kinds: evaluation, domain,
 * inversion, motion, cloning and bounding boxes. Many tests loop over every_kind(), whose rows
 * stand in the order of the variant's alternatives; the tables of expected domains and of windows
 * are matched to those rows by index, so the order must agree in each place. The remaining tests
 * pin down single kinds with coordinates that can be worked out by hand, at poles, apexes, folds
 * and unbounded or NaN windows. Where a result should be forwarded or reproduced unchanged, the
 * comparison is exact; tolerances appear where rounding or a search is involved.
 */
#include "geometry/dim3/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/dim3/surface_checks.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using fixtures::expect_near;
constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();

// The order of the kinds is the order of their tags in the JSON form.
template <std::size_t I>
using KindAt = std::variant_alternative_t<I, Surface::Variant>;
// The count is asserted on its own because the index checks below would still hold if a ninth kind
// were appended.
static_assert(std::variant_size_v<Surface::Variant> == 8);
static_assert(std::is_same_v<KindAt<0>, Plane> && std::is_same_v<KindAt<1>, Cylinder> &&
              std::is_same_v<KindAt<2>, Sphere> && std::is_same_v<KindAt<3>, Cone> &&
              std::is_same_v<KindAt<4>, Torus> && std::is_same_v<KindAt<5>, RuledSurface> &&
              std::is_same_v<KindAt<6>, SurfaceOfRevolution> && std::is_same_v<KindAt<7>, nurbs::NurbsSurface>);

// One surface of every kind, with parameters inside its domain away from
// poles, apexes and collapsed rows.
struct NamedSurface {
    const char* name;
    Surface surface;
    std::vector<Point2> samples;
};

// Keep the rows in the order of Surface::Variant: the domain and window tables further down pair
// with them by position. Each kind needs at least two samples, since the param_near test reads
// samples[1].
std::vector<NamedSurface> every_kind() {
    const Frame frame = fixtures::tilted_frame();
    // The two points differ by (1, 0, 4), whose length is sqrt(17). With that as the scale,
    // parameters 0 to 1 run from the first point to the second.
    const Line meridian_segment{Axis::from_points({2, 0, 0}, {3, 0, 4}), std::sqrt(17.0)};
    // The second cone sample lies beyond the apex on purpose: the radius there is 10 - 30 *
    // sin(pi/6) = -5, so evaluation and inversion are also tried on the far half of the cone.
    return {
        {"plane", Plane{frame}, {{0.0, 0.0}, {-3.0, 2.5}}},
        {"cylinder", Cylinder{frame, 1.5}, {{0.5, -2.0}, {4.0, 3.0}}},
        {"sphere", Sphere{frame, 2.0}, {{1.0, 0.5}, {5.0, -1.2}}},
        {"cone", Cone{frame, 10.0, pi / 6.0}, {{0.5, 3.0}, {4.0, -30.0}}},
        {"torus", Torus{frame, 5.0, 1.5}, {{0.5, 1.0}, {4.0, 3.5}}},
        {"ruled", RuledSurface{fixtures::wavy_nurbs(), {0.5, -1.0, 2.0}}, {{0.5, 0.0}, {2.5, 0.05}}},
        {"revolution",
         SurfaceOfRevolution{meridian_segment, {{0, 0, 0}, {0, 0, 1}}}.moved(test::sample_motion()),
         {{0.2, 0.5}, {0.8, 4.0}}},
        {"nurbs", nurbs::fixtures::wavy_bicubic(), {{0.2, 0.3}, {0.7, 0.8}}},
    };
}

TEST(Surface, EveryKindMeetsTheSurfaceContract) {
    for (const NamedSurface& kind : every_kind()) {
        SCOPED_TRACE(kind.name);
        for (const Point2& uv : kind.samples) {
            if (kind.surface.is<Plane>()) {
                // The plane's normal is its stored Z; the tilted frame is orthonormal.
                expect_near(kind.surface.normal_at(uv.x, uv.y), fixtures::tilted_frame().z_dir, 0.0);
            }
            test::expect_surface_contract(kind.surface, uv.x, uv.y);
        }
    }
}

// Compares the wrapper with the record it holds without any tolerance. Both paths must run the
// same calculation, so a wrapper that worked out a point or normal in its own way would show up
// even if it differed only in the last bit.
TEST(Surface, EveryKindDispatchesToItsRecord) {
    for (const NamedSurface& kind : every_kind()) {
        SCOPED_TRACE(kind.name);
        std::visit(
            [&](const auto& record) {
                for (const Point2& uv : kind.samples) {
                    EXPECT_EQ(kind.surface.point_at(uv.x, uv.y), record.point_at(uv.x, uv.y));
                    EXPECT_EQ(kind.surface.normal_at(uv.x, uv.y), record.normal_at(uv.x, uv.y));
                }
            },
            kind.surface.value);
    }
}

// The points are compared after a round trip, not the parameters, so an inversion may answer with
// another pair that maps to the same point. The search from a guess starts at the true parameters,
// which is its easiest case; poor guesses are tried in the ParamNear tests.
TEST(Surface, EveryKindInvertsItsOwnPoints) {
    for (const NamedSurface& kind : every_kind()) {
        SCOPED_TRACE(kind.name);
        for (const Point2& uv : kind.samples) {
            const Point3 p = kind.surface.point_at(uv.x, uv.y);
            const auto found = kind.surface.param_at(p);
            ASSERT_TRUE(found.has_value());
            expect_near(kind.surface.point_at(found->x, found->y), p, 1e-10);
            const auto near = kind.surface.param_near(p, uv, 1e-9);
            ASSERT_TRUE(near.has_value());
            expect_near(kind.surface.point_at(near->x, near->y), p, 1e-10);
        }
    }
}

// Equality is exact, so moving by the identity must not introduce rounding. The index check says
// that a real motion keeps the kind, for example that a moved cylinder does not come back as a
// NURBS surface.
TEST(Surface, MovedByTheIdentityAndCloneAreEqualToTheSurface) {
    for (const NamedSurface& kind : every_kind()) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.surface.moved(Rigid::identity()), kind.surface);
        EXPECT_EQ(kind.surface.clone(), kind.surface);
        EXPECT_EQ(kind.surface.moved(test::sample_motion()).value.index(), kind.surface.value.index());
    }
}

TEST(Surface, CloneIsDeep) {
    const Surface original = nurbs::fixtures::wavy_bicubic();
    Surface copy = original.clone();
    // Inserting a knot changes the knots and control points while leaving the shape alone. It
    // therefore alters the stored data of the copy, which would show in the original if the two
    // shared storage.
    ASSERT_TRUE(std::get<nurbs::NurbsSurface>(copy.value).insert_knot_u(0.25).has_value());
    // The original is compared with a freshly built fixture, because comparing it with the copy
    // alone could not tell which of the two had changed.
    EXPECT_EQ(std::get<nurbs::NurbsSurface>(original.value), nurbs::fixtures::wavy_bicubic());
    EXPECT_NE(copy, original);
}

TEST(Surface, DomainOfEveryKind) {
    const std::vector<NamedSurface> kinds = every_kind();
    const Interval unbounded{{-inf}, {inf}};
    const Interval turn{{0.0}, {2.0 * pi}};
    // One row per kind in the order of every_kind(). The ruled surface takes its u range [0, 4]
    // from its generating curve, and the surface of revolution is unbounded in u because a line
    // generates it; its v is the angle of the turn.
    const SurfaceDomain expected[] = {
        {unbounded, unbounded},
        {turn, unbounded},
        {turn, {{-pi / 2.0}, {pi / 2.0}}},
        {turn, unbounded},
        {turn, turn},
        {{{0.0}, {4.0}}, {{0.0}, {1.0}}},
        {unbounded, turn},
        {{{0.0}, {1.0}}, {{0.0}, {1.0}}},
    };
    ASSERT_EQ(kinds.size(), std::size(expected));
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k].name);
        EXPECT_EQ(kinds[k].surface.domain(), expected[k]);
    }
}

// At the pole a whole parallel shrinks to one point, so the derivative along u vanishes and the
// cross product of the derivatives gives no direction. The normal must still be Z whichever u is
// asked for.
TEST(Surface, SphereOfRadiusTwoHasItsNorthPoleOnZ) {
    const Surface sphere = Sphere{Frame::xyz(), 2.0};
    expect_near(sphere.point_at(0.0, pi / 2.0), {0.0, 0.0, 2.0}, 1e-15);
    for (const double u : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        expect_near(sphere.normal_at(u, pi / 2.0), {0.0, 0.0, 1.0}, 1e-15);
    }
}

// The apex is where 10 + v * sin(pi/6) = 0, that is v = -20. The values -30 and -10 lie equally
// far on either side of it, with radii -5 and 5, and the change of sign turns the normal round.
TEST(Surface, ConeNormalBeyondTheApexIsNegated) {
    const Surface cone = Cone{Frame::xyz(), 10.0, pi / 6.0};
    for (const double u : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        expect_near(cone.normal_at(u, -30.0), -cone.normal_at(u, -10.0), 1e-15);
    }
}

TEST(Surface, AnalyticInversionTable) {
    struct Row {
        const char* name;
        Surface surface;
        Point3 point;
        Point2 expected;
    };
    const Frame world = Frame::xyz();
    // In the plane row the point minus the origin is (-4, 3, 5); its components along X = (0, 1,
    // 0) and Y = (-1, 0, 0) are 3 and 4, and the 5 along Z is dropped. On the axis, at the poles
    // and at the apex the angle u is undetermined, and 0 is the expected answer. The cone's apex
    // has 1 + v * sin(pi/4) = 0, hence v = -sqrt(2).
    const Row table[] = {
        {"plane drops the height", Plane{{{1, 1, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {-3, 4, 6}, {3, 4}},
        {"cylinder below the x axis", Cylinder{world, 2.0}, {0, -2, 7}, {3.0 * pi / 2.0, 7}},
        {"cylinder axis", Cylinder{world, 2.0}, {0, 0, 7}, {0, 7}},
        {"sphere north pole", Sphere{world, 2.0}, {0, 0, 2}, {0, pi / 2.0}},
        {"sphere south pole", Sphere{world, 2.0}, {0, 0, -2}, {0, -pi / 2.0}},
        {"cone apex", Cone{world, 1.0, pi / 4.0}, {0, 0, -1}, {0, -std::sqrt(2.0)}},
        {"torus axis", Torus{world, 5.0, 1.0}, {0, 0, 1}, {0, std::atan2(1.0, -5.0)}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto uv = row.surface.param_at(row.point);
        ASSERT_TRUE(uv.has_value());
        // The angle is compared exactly, so an undetermined one must be 0 itself and not a small
        // leftover of rounding.
        EXPECT_EQ(uv->x, row.expected.x);
        EXPECT_NEAR(uv->y, row.expected.y, 1e-15);
    }
}

TEST(Surface, ParamNearIgnoresTheGuessOfAnalyticKinds) {
    for (const NamedSurface& kind : every_kind()) {
        if (kind.surface.is<nurbs::NurbsSurface>()) continue;
        SCOPED_TRACE(kind.name);
        // The shift takes the point about 0.037 off its place, so points off the surface are
        // covered too. With a guess far away and a tolerance of zero, equality with param_at shows
        // that neither argument has a say for these kinds.
        const Point3 p = kind.surface.point_at(kind.samples[1].x, kind.samples[1].y) + Vector3{0.01, -0.02, 0.03};
        EXPECT_EQ(kind.surface.param_near(p, {1e3, -1e3}, 0.0), kind.surface.param_at(p));
    }
}

// A cubic trough folded back on itself along u: its cross-section runs from
// (0, 0) out to x = 3 and back to (0, 2) in the xz-plane; v runs along y.
nurbs::NurbsSurface folded_trough() {
    // The four poles along u come first for v = 0, then again for v = 1. With no interior knots
    // this is a single Bezier patch: x = 12u(1 - u), y = 2v and z = 2u^2(3 - 2u), so u = 0.5 gives
    // the fold at x = 3, z = 1.
    std::vector<Point3> points = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2},
                                  {0, 2, 0}, {4, 2, 0}, {4, 2, 2}, {0, 2, 2}};
    return nurbs::fixtures::surface(3, 1, std::move(points), std::vector<double>(8, 1.0), 4, 2,
                                    {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1});
}

TEST(Surface, ParamNearKeepsARefinementWithinTheTolerance) {
    const nurbs::NurbsSurface trough = folded_trough();
    const Surface surface = trough;
    const Point3 p = trough.point_at(0.3, 0.7);
    const Point2 guess{0.32, 0.69};
    const auto near = surface.param_near(p, guess, 1e-9);
    ASSERT_TRUE(near.has_value());
    // Refinement from this nearby guess lands on the point itself, well within 1e-9, so its result
    // must be returned bit for bit.
    EXPECT_EQ(*near, trough.refine_closest_parameter(p, guess));
    EXPECT_NEAR(near->x, 0.3, 1e-12);
    EXPECT_NEAR(near->y, 0.7, 1e-12);
}

TEST(Surface, ParamNearFallsBackToTheGlobalSearchAcrossAFold) {
    const nurbs::NurbsSurface trough = folded_trough();
    const Surface surface = trough;
    // Between the two sheets of the trough, nearer the lower one; the guess
    // lies on the upper sheet, where refinement stops in a local minimum.
    const Point3 p{1.0, 1.0, 0.8};
    // At u = 0.9 the trough is at x = 1.08, z = 1.944, about 1.15 from the point. The lower sheet
    // passes x = 1 at z of about 0.05, only some 0.75 away.
    const Point2 upper_guess{0.9, 0.5};
    const Point2 local = trough.refine_closest_parameter(p, upper_guess);
    const Point2 global = trough.closest_parameter(p);
    const double local_distance = distance(trough.point_at(local.x, local.y), p);
    const double global_distance = distance(trough.point_at(global.x, global.y), p);
    // This guards the setup: if refinement reached the near sheet, local and global would agree
    // and the checks below would prove nothing.
    ASSERT_GT(local_distance, global_distance + 0.1) << "the guess must refine to the far sheet";

    // A tolerance halfway between the two distances is too tight for the local answer, which
    // forces the global search, yet loose enough for the global one.
    const double between = (local_distance + global_distance) / 2.0;
    EXPECT_EQ(surface.param_near(p, upper_guess, between), global);
    // A tolerance that the local answer meets keeps it.
    EXPECT_EQ(surface.param_near(p, upper_guess, local_distance), local);
}

// The extents of a box, or nothing for no box or the empty box.
std::optional<std::array<double, 3>> extents_of(const std::optional<BBox>& box) {
    if (!box || box->is_empty()) return std::nullopt;
    return box->box()->extents;
}

TEST(Surface, BBoxOverHasTheExtentsOfTheWindowInTheSurfaceFrame) {
    struct Row {
        const char* name;
        Surface surface;
        test::Window window;
        std::array<double, 3> extents;
    };
    const Frame frame = fixtures::tilted_frame();
    // At latitude pi/6 the sphere of radius 2 has a parallel of radius 2 * cos(pi/6) = sqrt(3),
    // the widest of the cap. Its height is 2 - 2 * sin(pi/6) = 1.
    const double cap_width = 2 * std::sqrt(3.0);
    // The arc rows show that the extremes come from the arc itself and not from the full circle:
    // from -pi/2 to pi/2 the cosine spans 0 to 1 and the sine -1 to 1, giving 1 by 2.
    const Row table[] = {
        {"plane", Plane{frame}, {0, 1, 0, 2}, {1, 2, 0}},
        {"plane, ends backwards", Plane{frame}, {1, 0, 2, 0}, {1, 2, 0}},
        {"cylinder full turn", Cylinder{frame, 1.0}, {0, 2 * pi, 0, 3}, {2, 2, 3}},
        {"cylinder quarter", Cylinder{frame, 1.0}, {0, pi / 2, 0, 3}, {1, 1, 3}},
        {"cylinder over many turns", Cylinder{frame, 1.0}, {0.5, 100, -1, 1}, {2, 2, 2}},
        {"cylinder half turn across the seam", Cylinder{frame, 1.0}, {-pi / 2, pi / 2, 0, 1}, {1, 2, 1}},
        {"whole sphere", Sphere{frame, 2.0}, {0, 2 * pi, -pi / 2, pi / 2}, {4, 4, 4}},
        {"northern cap of the sphere", Sphere{frame, 2.0}, {0, 2 * pi, pi / 6, pi / 2}, {cap_width, cap_width, 1}},
        // The apex lies at v = -sqrt(2); the far end circle has radius 1 again.
        {"cone through its apex", Cone{frame, 1.0, pi / 4}, {0, 2 * pi, -2 * std::sqrt(2.0), 0}, {2, 2, 2}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto box = row.surface.bbox_over(row.window.u0, row.window.u1, row.window.v0, row.window.v1);
        const auto extents = extents_of(box);
        ASSERT_TRUE(extents.has_value());
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR((*extents)[k], row.extents[k], 1e-12) << "extent " << k;
        // The box takes the surface's own axes.
        expect_near(box->box()->frame.x_dir, frame.x_dir, 1e-15);
        expect_near(box->box()->frame.y_dir, frame.y_dir, 1e-15);
        // Extents alone would also fit a box of the right size in the wrong place, so the box must
        // hold the surface as well.
        std::visit([&](const auto& kind) { test::expect_box_holds_surface(*box, kind, row.window, 1e-12); },
                   row.surface.value);
    }
}

TEST(Surface, BBoxOverHoldsEveryKindOverItsWindow) {
    const std::vector<NamedSurface> kinds = every_kind();
    const test::Window windows[] = {
        {-3, 2, 0.5, 4},       // plane
        {0.5, 4, -2, 3},       // cylinder
        {1, 5, -1.2, 0.5},     // sphere
        {0.5, 4, -30, 3},      // cone, across the apex
        {4, 0.5, 1, 3.5},      // torus, backwards in u
        {0.5, 2.5, 0, 1},      // ruled
        {0.2, 0.8, 0.5, 4},    // revolution
        {0.2, 0.7, 0.3, 0.8},  // nurbs
    };
    // This catches a missing row but not two swapped ones.
    ASSERT_EQ(kinds.size(), std::size(windows));
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k].name);
        const test::Window& w = windows[k];
        const auto box = kinds[k].surface.bbox_over(w.u0, w.u1, w.v0, w.v1);
        ASSERT_TRUE(box.has_value());
        test::expect_box_holds_surface(*box, kinds[k].surface, w, 1e-9);
    }
}

const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Surface, BBoxOverOfTheWindowedKindsNeedsAFiniteWindow) {
    const test::Window unbounded[] = {
        {-inf, 1, 0, 1}, {0, inf, 0, 1}, {0, 1, -inf, 1}, {0, 1, 0, inf}, {nan, 1, 0, 1}, {0, 1, 0, nan},
    };
    for (const NamedSurface& kind : every_kind()) {
        // These two kinds do not need both directions of the window to be finite; the tests below
        // cover what they do with it.
        if (kind.surface.is<SurfaceOfRevolution>() || kind.surface.is<nurbs::NurbsSurface>()) continue;
        SCOPED_TRACE(kind.name);
        // A finite window must give a box first, so that the refusals that follow are due to the
        // unbounded or NaN end.
        EXPECT_TRUE(kind.surface.bbox_over(0.2, 0.7, 0.3, 0.8).has_value());
        for (const test::Window& w : unbounded) EXPECT_FALSE(kind.surface.bbox_over(w.u0, w.u1, w.v0, w.v1));
    }
}

TEST(Surface, BBoxOverOfAWholeSurfaceKindIgnoresTheWindow) {
    // This frame puts the circle in the xz-plane. Its centre is 4 from the z axis and its radius
    // is 1.5, so it stays 2.5 clear of the axis it is turned about.
    const Frame meridian = Frame::from_xz({4, 0, 1}, Vector3{1, 0, 0}, Vector3{0, -1, 0});
    const Surface whole_kinds[] = {
        nurbs::fixtures::wavy_bicubic(),
        SurfaceOfRevolution{Circle{{meridian}, 1.5}, {{0, 0, 0}, {0, 0, 1}}},
        SurfaceOfRevolution{fixtures::wavy_nurbs(), {{0, -3, 0}, {1, 0, 0}}},
    };
    const test::Window windows[] = {{0, 1, 0, 1}, {5, -5, 2, 2}, {-inf, inf, nan, inf}};
    for (const Surface& surface : whole_kinds) {
        SCOPED_TRACE(surface.value.index());
        const auto reference = surface.bbox_over(0.2, 0.7, 0.3, 0.8);
        ASSERT_TRUE(reference.has_value());
        const SurfaceDomain d = surface.domain();
        test::expect_box_holds_surface(*reference, surface,
                                       {d.u.start.value, d.u.end.value, d.v.start.value, d.v.end.value}, 1e-9);
        // Exact equality holds even for a window that is backwards, empty in v, infinite or NaN.
        for (const test::Window& w : windows) EXPECT_EQ(surface.bbox_over(w.u0, w.u1, w.v0, w.v1), reference);
    }
}

TEST(Surface, RevolutionOfALineBoxesThePieceOverTheWindow) {
    const Line generator{Axis::from_points({2, 0, 0}, {3, 0, 4}), std::sqrt(17.0)};
    const Surface surface = SurfaceOfRevolution{generator, {{0, 0, 0}, {0, 0, 1}}};
    // Beyond [0, 1], where the line's NURBS form ends.
    const auto box = surface.bbox_over(-2, 3, 0, 1);
    ASSERT_TRUE(box.has_value());
    // The window asked for v in [0, 1] only, but the box must hold the whole turn. In u it has to
    // reach from the axis, at radius 2 - 2 = 0, out to radius 2 + 3 = 5.
    test::expect_box_holds_surface(*box, surface, {-2, 3, 0, 2 * pi}, 1e-9);
    // Ends in v may be infinite or NaN without effect, whereas those in u bound the piece of the
    // line and must be finite.
    EXPECT_EQ(surface.bbox_over(-2, 3, -inf, nan), box);
    EXPECT_FALSE(surface.bbox_over(-inf, 3, 0, 1).has_value());
    EXPECT_FALSE(surface.bbox_over(0, nan, 0, 1).has_value());
}

TEST(Surface, TorusBBoxOverAnEmptyArcIsAbsent) {
    const Surface torus = Torus{fixtures::tilted_frame(), 5.0, 1.5};
    EXPECT_FALSE(torus.bbox_over(1, 1, 0, 2 * pi).has_value());
    EXPECT_FALSE(torus.bbox_over(0, 2 * pi, 2, 2).has_value());
    // The whole torus: its control net spans the outer equator and the tube's height.
    const auto whole = extents_of(torus.bbox_over(0, 2 * pi, 0, 2 * pi));
    ASSERT_TRUE(whole.has_value());
    // Sorting avoids relying on which axis of the box holds which extent. The smallest is the
    // tube's height, 2 * 1.5 = 3; the others must reach at least the outer diameter, 2 * (5 + 1.5)
    // = 13, and may exceed it because a control net can stand out from its surface.
    std::array<double, 3> sorted = *whole;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 3.0, 1e-12);
    EXPECT_GE(sorted[1], 13.0);
}

TEST(Surface, NurbsBBoxNeedsPositiveFiniteWeights) {
    const nurbs::NurbsSurface good = nurbs::fixtures::quarter_cylinder();
    // The window is a single point, yet the box is checked over the full domain: this kind ignores
    // the window.
    const auto box = Surface(good).bbox_over(0, 0, 0, 0);
    ASSERT_TRUE(box.has_value());
    test::expect_box_holds_surface(*box, good, {0, 1, 0, 1}, 1e-12);
    for (const double weight : {0.0, -1.0, inf, nan}) {
        SCOPED_TRACE(testing::Message() << "weight " << weight);
        std::vector<Point3> points;
        std::vector<double> weights;
        for (const auto& h : good.control_points().points()) {
            points.push_back(h.cartesian());
            weights.push_back(h.w);
        }
        // One bad weight among the six is enough to refuse. With positive weights each surface
        // point is a weighted average of the control points, so their box holds it; a zero or
        // negative weight takes that guarantee away.
        weights[4] = weight;
        const Surface bad = nurbs::fixtures::surface(2, 1, points, weights, 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
        EXPECT_FALSE(bad.bbox_over(0, 1, 0, 1).has_value());
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3
