/*
 * Checks the search for starting points of an intersection trace along the edges of a surface.
 * boundary_curve turns an edge into a curve and boundary_parameters maps a parameter on it back to
 * (u, v). collect_surface_boundaries meets the four edges of one surface with the other surface
 * and adds the crossings to an accumulator. It keeps duplicates, so dedup_seeds has to run
 * afterwards, and it reports an edge lying on the other surface by a flag.
 */
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/dim3/nurbs/surface_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using nurbs::fixtures::surface;

constexpr double tol = 1e-9;

// A degree 1 x 1 surface through four corners: (u, v) = (0, 0), (1, 0),
// (0, 1), (1, 1) over the domain [u0, u1] x [v0, v1].
nurbs::NurbsSurface quad(Point3 c00, Point3 c10, Point3 c01, Point3 c11, double u0 = 0, double u1 = 1, double v0 = 0,
                         double v1 = 1) {
    // With two points per direction and degree 1, the doubled end knots make the patch run
    // linearly from corner to corner, so its parameters can be read straight off the coordinates
    // when the domain matches the size.
    return surface(1, 1, {c00, c10, c01, c11}, {1, 1, 1, 1}, 2, 2, {u0, u0, u1, u1}, {v0, v0, v1, v1});
}

// The square [0, 2] x [0, 2] in z = 0, u along x over [0, 2], v along y over [0, 2].
nurbs::NurbsSurface floor_square() { return quad({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, 0, 2, 0, 2); }

// The vertical wall x = y from (-1, -1) to (3, 3), z in [-1, 1].
nurbs::NurbsSurface diagonal_wall() { return quad({-1, -1, -1}, {3, 3, -1}, {-1, -1, 1}, {3, 3, 1}); }

// Evaluates both surfaces at the seed's two parameter pairs. The points must agree within 1e-9,
// the stored point must be their midpoint and the gap their distance. The order of the surfaces
// matters: first belongs to u_a, v_a and second to u_b, v_b.
void expect_seed_on_both(const TraceState& seed, const nurbs::NurbsSurface& first, const nurbs::NurbsSurface& second) {
    const Point3 p = first.point_at(seed.u_a, seed.v_a);
    const Point3 q = second.point_at(seed.u_b, seed.v_b);
    EXPECT_LE(distance(p, q), 1e-9);
    EXPECT_LE(distance(seed.point, midpoint(p, q)), 1e-12);
    EXPECT_NEAR(seed.gap, distance(p, q), 1e-15);
}

TEST(BoundaryCurve, FollowsEachBoundaryOfTheSurface) {
    const auto s = nurbs::fixtures::wavy_bicubic();
    const auto [u0, u1] = s.domain_u();
    const auto [v0, v1] = s.domain_v();
    for (const BoundarySide side : {BoundarySide::UMin, BoundarySide::UMax, BoundarySide::VMin, BoundarySide::VMax}) {
        SCOPED_TRACE(static_cast<int>(side));
        const auto curve = boundary_curve(s, side).value();
        // On the edges of constant u the running parameter is v, so the curve takes its degree and
        // its number of control points from the v direction, and the other way round for constant
        // v.
        const bool along_v = side == BoundarySide::UMin || side == BoundarySide::UMax;
        EXPECT_EQ(curve.degree(), along_v ? s.degree_v() : s.degree_u());
        EXPECT_EQ(curve.control_points().size(), along_v ? s.control_points().nv() : s.control_points().nu());
        for (int k = 0; k <= 8; ++k) {
            // The curve keeps the surface's own parameter range, so the same t is valid for the
            // curve and for boundary_parameters.
            const double t = along_v ? v0 + (v1 - v0) * k / 8.0 : u0 + (u1 - u0) * k / 8.0;
            const Point2 uv = boundary_parameters(s, side, t);
            const Point3 expected = s.point_at(uv.x, uv.y);
            EXPECT_LE(distance(curve.point_at(t), expected), 1e-12);
        }
    }
    EXPECT_EQ(boundary_parameters(s, BoundarySide::UMin, 0.3), (Point2{u0, 0.3}));
    EXPECT_EQ(boundary_parameters(s, BoundarySide::UMax, 0.3), (Point2{u1, 0.3}));
    EXPECT_EQ(boundary_parameters(s, BoundarySide::VMin, 0.3), (Point2{0.3, v0}));
    EXPECT_EQ(boundary_parameters(s, BoundarySide::VMax, 0.3), (Point2{0.3, v1}));
}

TEST(BoundaryCurve, EmptyNetHasNoBoundary) {
    // Without control points there is nothing to take an edge from, and the result is an error in
    // place of an empty curve.
    const auto empty = surface(0, 0, {}, {}, 0, 0, {0}, {0});
    EXPECT_EQ(boundary_curve(empty, BoundarySide::VMax).error(),
              geometry::nurbs::NurbsError{geometry::nurbs::NurbsError::EmptyControlPolygon{}});
}

TEST(CollectSurfaceBoundaries, CornerCrossingsAreKeptFromBothSidesUntilDedup) {
    const auto a = floor_square();
    const auto b = diagonal_wall();
    SurfaceSeeds acc;
    // The argument true says that the surface whose edges are walked, a, fills the first parameter
    // pair of the seeds. The wall x = y cuts the floor along its diagonal and so meets the edges
    // at (0, 0) and (2, 2).
    ASSERT_TRUE(collect_surface_boundaries(acc, a, b, true, {}).has_value());
    // Each of the two corners on the wall is met by two boundaries of a.
    ASSERT_EQ(acc.seeds.size(), 4u);
    for (const TraceState& seed : acc.seeds) expect_seed_on_both(seed, a, b);
    EXPECT_TRUE(acc.incomplete.empty());
    EXPECT_FALSE(acc.boundary_overlap);

    dedup_seeds(acc.seeds, tol, 1e-10);
    ASSERT_EQ(acc.seeds.size(), 2u);
    const Point3 first = acc.seeds[0].point;
    const Point3 second = acc.seeds[1].point;
    // The order of the seeds is left open: the first may be either corner, and the distance of 2
    // sqrt(2) then places the second at the opposite one.
    EXPECT_LE(std::min(distance(first, {0, 0, 0}), distance(first, {2, 2, 0})), 1e-9);
    EXPECT_LE(distance(first, second), 2.0 * std::sqrt(2.0) + 1e-9);
    EXPECT_GE(distance(first, second), 2.0 * std::sqrt(2.0) - 1e-9);
}

TEST(CollectSurfaceBoundaries, SecondPlaceKeepsTheCallersSurfaceOrder) {
    const auto a = floor_square();
    const auto b = diagonal_wall();
    SurfaceSeeds acc;
    // The edges of a are still the ones walked; with false their parameters go into the second
    // pair, so the caller's order of surfaces survives when the roles are swapped.
    ASSERT_TRUE(collect_surface_boundaries(acc, a, b, false, {}).has_value());
    ASSERT_FALSE(acc.seeds.empty());
    // The first parameters are b's, the second a's.
    for (const TraceState& seed : acc.seeds) expect_seed_on_both(seed, b, a);
}

TEST(CollectSurfaceBoundaries, BoundaryLyingOnTheOtherSurfaceSetsOverlap) {
    const auto a = floor_square();
    // The wall x = 0 holds a's boundary u = u_min.
    const auto wall = quad({0, -1, -1}, {0, 3, -1}, {0, -1, 1}, {0, 3, 1});
    SurfaceSeeds acc;
    ASSERT_TRUE(collect_surface_boundaries(acc, a, wall, true, {}).has_value());
    EXPECT_TRUE(acc.boundary_overlap);
    // The wall also meets the ends of the two neighbouring edges at (0, 0, 0) and (0, 2, 0). The
    // number of seeds is not fixed here, but whichever are added must lie on both surfaces.
    for (const TraceState& seed : acc.seeds) expect_seed_on_both(seed, a, wall);
}

TEST(CollectSurfaceBoundaries, OverlapAloneAddsNoSeed) {
    const auto a = floor_square();
    // A strip of the wall x = 0 over y in [0.5, 1.5]: it holds the middle of
    // a's boundary u = u_min, and no other boundary of a reaches it.
    const auto strip = quad({0, 0.5, -1}, {0, 1.5, -1}, {0, 0.5, 1}, {0, 1.5, 1});
    SurfaceSeeds acc;
    ASSERT_TRUE(collect_surface_boundaries(acc, a, strip, true, {}).has_value());
    EXPECT_TRUE(acc.boundary_overlap);
    // The overlap runs from y = 0.5 to y = 1.5, and its two ends are not added as seeds either. A
    // caller that looks at the seeds alone would miss this contact, so it must read the flag as
    // well.
    EXPECT_TRUE(acc.seeds.empty());
}

TEST(CollectSurfaceBoundaries, SurfacesApartGiveNothing) {
    const auto a = floor_square();
    const auto far = quad({10, 0, 1}, {12, 0, 1}, {10, 2, 1}, {12, 2, 1});
    SurfaceSeeds acc;
    ASSERT_TRUE(collect_surface_boundaries(acc, a, far, true, {}).has_value());
    // Comparing with a fresh accumulator covers the seeds, the reasons and the overlap flag at
    // once.
    EXPECT_EQ(acc, SurfaceSeeds{});
}

TEST(CollectSurfaceBoundaries, InvalidOptionsAreTheError) {
    IntersectionOptions options;
    // A depth of 0 makes the options invalid, and the call must return that error although these
    // two surfaces do cross.
    options.max_depth = 0;
    SurfaceSeeds acc;
    const auto result = collect_surface_boundaries(acc, floor_square(), diagonal_wall(), true, options);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<IntersectionError::InvalidOptions>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
