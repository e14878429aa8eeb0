#include "geometry/dim3/intersections/surface_surface/pair_seed_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/dim3/rodrigues.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using nurbs::fixtures::surface;
using Reason = IntersectionIncompleteReason;

nurbs::NurbsSurface quad(Point3 c00, Point3 c10, Point3 c01, Point3 c11) {
    return surface(1, 1, {c00, c10, c01, c11}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1});
}

// A quarter of the cylinder of radius 1.4 about the line y = 0, z = 1.5:
// u runs the arc from (y, z) = (1.4, 1.5) to (0, 2.9), v runs x from 0 to 3.
nurbs::NurbsSurface crossing_cylinder() {
    const double w = std::sqrt(0.5);
    return surface(2, 1, {{0, 1.4, 1.5}, {0, 1.4, 2.9}, {0, 0, 2.9}, {3, 1.4, 1.5}, {3, 1.4, 2.9}, {3, 0, 2.9}},
                   {1, w, 1, 1, w, 1}, 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
}

// z = +-(f(u) + f(v)), f the parabola 0.5, -0.5, 0.5: a bowl (or a dome)
// touching z = 0 at its centre (0, 0, 0) only.
nurbs::NurbsSurface bowl(double sign, double domain_end = 1.0) {
    std::vector<Point3> points;
    const double f[] = {0.5, -0.5, 0.5};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) points.push_back({i - 1.0, j - 1.0, sign * (f[i] + f[j])});
    }
    const double e = domain_end;
    return surface(2, 2, points, std::vector<double>(9, 1.0), 3, 3, {0, 0, 0, e, e, e}, {0, 0, 0, e, e, e});
}

// A degree-1 strip of n patches along u at height z.
nurbs::NurbsSurface strip(std::size_t n, double z) {
    std::vector<Point3> points;
    for (std::size_t j = 0; j < 2; ++j) {
        for (std::size_t i = 0; i <= n; ++i) points.push_back({static_cast<double>(i), static_cast<double>(j), z});
    }
    std::vector<double> knots{0.0};
    for (std::size_t i = 0; i <= n; ++i) knots.push_back(static_cast<double>(i));
    knots.push_back(static_cast<double>(n));
    return surface(1, 1, points, std::vector<double>(2 * (n + 1), 1.0), n + 1, 2, knots, {0, 0, 1, 1});
}

SurfaceSeeds seeds_of(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b,
                      const IntersectionOptions& options = {}) {
    auto result = pair_seeds(a, b, options);
    EXPECT_TRUE(result.has_value());
    return result.value_or(SurfaceSeeds{});
}

void expect_on_both(const TraceState& seed, const nurbs::NurbsSurface& first, const nurbs::NurbsSurface& second) {
    const Point3 p = first.point_at(seed.u_a, seed.v_a);
    const Point3 q = second.point_at(seed.u_b, seed.v_b);
    EXPECT_LE(distance(p, q), 1e-9);
    EXPECT_LE(distance(seed.point, midpoint(p, q)), 1e-12);
    EXPECT_NEAR(seed.gap, distance(p, q), 1e-15);
}

TEST(PairSeeds, CrossingCylindersAreSeededOnTheirCurveOfIntersection) {
    const auto a = nurbs::fixtures::quarter_cylinder();
    const auto b = crossing_cylinder();
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        const auto& first = swapped ? b : a;
        const auto& second = swapped ? a : b;
        const SurfaceSeeds seeds = seeds_of(first, second);
        EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
        EXPECT_TRUE(seeds.branches.empty());
        EXPECT_FALSE(seeds.boundary_overlap);
        ASSERT_GE(seeds.seeds.size(), 2u);
        for (const TraceState& seed : seeds.seeds) {
            expect_on_both(seed, first, second);
            // On both cylinders: x^2 + y^2 = 4 and y^2 + (z - 1.5)^2 = 1.96.
            const Point3 p = seed.point;
            EXPECT_NEAR(p.x * p.x + p.y * p.y, 4.0, 1e-8);
            EXPECT_NEAR(p.y * p.y + (p.z - 1.5) * (p.z - 1.5), 1.96, 1e-8);
        }
        // The ends of the curve, where it leaves either surface, are among them.
        const auto has_seed_near = [&](const Point3& q) {
            return std::ranges::any_of(seeds.seeds, [&](const TraceState& s) { return distance(s.point, q) <= 1e-8; });
        };
        EXPECT_TRUE(has_seed_near({2.0, 0.0, 2.9}));
        EXPECT_TRUE(has_seed_near({std::sqrt(4.0 - 1.96), 1.4, 1.5}));
    }
}

TEST(PairSeeds, SurfacesWithBoxesApartGiveNothing) {
    const SurfaceSeeds seeds = seeds_of(bowl(1.0), strip(3, 10.0));
    EXPECT_EQ(seeds, SurfaceSeeds{});
}

TEST(PairSeeds, TangentialContactEndsAtTheDepthLimitWithoutSeeds) {
    IntersectionOptions options;
    options.max_depth = 3;
    const SurfaceSeeds seeds = seeds_of(bowl(1.0), bowl(-1.0), options);
    EXPECT_TRUE(seeds.seeds.empty());
    EXPECT_TRUE(seeds.incomplete.contains(Reason::SeedDepthLimit)) << seeds.incomplete.debug();
}

// The bowl touches the flat square at its centre alone. The square, whose
// cone is a line, is never split, so it never fits in the ball about the
// touch; the bowl's patches next to the touch do, and with them the pairs'
// sections.
TEST(PairSeeds, APairIsLeftAloneOnceEitherPatchLiesInAKnownBall) {
    const auto square = quad({-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0});
    const KnownBall known[] = {{{0, 0, 0}, 0.1}};
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        const auto& first = swapped ? square : bowl(1.0);
        const auto& second = swapped ? bowl(1.0) : square;
        auto result = pair_seeds(first, second, IntersectionOptions{}, known);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->incomplete.empty()) << result->incomplete.debug();
        EXPECT_TRUE(result->seeds.empty());
    }
}

TEST(PairSeeds, ThePairAtTheDepthLimitEndsTheSearch) {
    // Touching bowls never part their cones; a floor and a wall crossing it
    // would be seeded at once, but after the bowls gave up they are not
    // visited: no seed, no visit spent.
    IntersectionOptions options;
    options.max_depth = 3;
    const auto floor = quad({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0});
    const auto wall = quad({1, -1, -1}, {1, 3, -1}, {1, -1, 1}, {1, 3, 1});
    PairSeedSearch fresh{options};
    ASSERT_TRUE(fresh.visit(floor.bezier_spans().value()[0], wall.bezier_spans().value()[0], 0).has_value());
    EXPECT_FALSE(fresh.results().seeds.empty());

    PairSeedSearch search{options};
    ASSERT_TRUE(search.visit(bowl(1.0).bezier_spans().value()[0], bowl(-1.0).bezier_spans().value()[0], 0).has_value());
    EXPECT_TRUE(search.gave_up());
    const std::size_t left = search.budget();
    ASSERT_TRUE(search.visit(floor.bezier_spans().value()[0], wall.bezier_spans().value()[0], 0).has_value());
    EXPECT_TRUE(search.results().seeds.empty());
    EXPECT_EQ(search.budget(), left);
    EXPECT_EQ(search.results().incomplete.debug(), "[SeedDepthLimit]");
}

TEST(PairSeeds, APartialBoundarySearchEndsTheSearch) {
    // A torus and its copy turned by 1e-4 rad about a tilted axis through
    // its centre are near-parallel everywhere: their patch pairs part their
    // cones only when small, and the boundary searches there stay partial.
    // The first such pair ends the search, long before a pair reaches the
    // depth limit (searching on would take seconds and could not make the
    // answer whole). The tolerances are a Boolean's for these tori: 1e-9 of
    // their 7.2 mm diagonal.
    IntersectionOptions options;
    options.linear_tolerance = options.fit_tolerance = options.box_margin = 7.2e-9;
    const Vector3 axis = Vector3{0.3, -0.5, 0.8} / Vector3{0.3, -0.5, 0.8}.length();
    const auto turned = [&](const Vector3& v) { return rodrigues_rotate(axis, 1e-4, v); };
    const auto torus = PreparedSurface::create(Surface{Torus{Frame::xyz(), 2.0, 0.5}});
    const auto copy = PreparedSurface::create(
        Surface{Torus{Frame::from_xz({0, 0, 0}, turned({1, 0, 0}), turned({0, 0, 1})), 2.0, 0.5}});
    ASSERT_TRUE(torus.has_value() && copy.has_value());
    const SurfaceSeeds seeds = seeds_of(torus->nurbs(), copy->nurbs(), options);
    EXPECT_EQ(seeds.incomplete.debug(), "[SearchLimitReached]");
}

TEST(PairSeeds, BoundaryLyingOnTheOtherPatchSetsOverlap) {
    const auto floor = quad({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0});
    // A wall standing on the floor along x = 1.
    const auto wall = quad({1, 0, 0}, {1, 2, 0}, {1, 0, 1}, {1, 2, 1});
    const SurfaceSeeds seeds = seeds_of(floor, wall);
    EXPECT_TRUE(seeds.boundary_overlap);
    ASSERT_EQ(seeds.seeds.size(), 2u);
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, floor, wall);
}

TEST(PairSeeds, CrossingOnASharedPatchBoundaryIsFoundFromBothPairsAndKeptOnce) {
    // The wall y = 0.5 reaches past both ends of a two-patch strip, so the
    // crossing at x = 1 lies on the boundary the strip's patches share.
    const auto wall = quad({-0.5, 0.5, -1}, {2.5, 0.5, -1}, {-0.5, 0.5, 1}, {2.5, 0.5, 1});
    const auto floor = strip(2, 0.0);
    const Point3 shared{1.0, 0.5, 0.0};
    const auto seeds_near = [](const SurfaceSeeds& found, const Point3& q) {
        return std::ranges::count_if(found.seeds, [&](const TraceState& s) { return distance(s.point, q) <= 1e-9; });
    };
    const auto wall_patches = wall.bezier_spans().value();
    const auto floor_patches = floor.bezier_spans().value();
    ASSERT_EQ(wall_patches.size(), 1u);
    ASSERT_EQ(floor_patches.size(), 2u);
    for (const auto& patch : floor_patches) {
        PairSeedSearch search{{}};
        ASSERT_TRUE(search.visit(wall_patches[0], patch, 0).has_value());
        EXPECT_GE(seeds_near(search.results(), shared), 1);
    }

    const SurfaceSeeds seeds = seeds_of(wall, floor);
    EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
    EXPECT_EQ(seeds_near(seeds, shared), 1);
    EXPECT_EQ(seeds_near(seeds, {0.0, 0.5, 0.0}), 1);
    EXPECT_EQ(seeds_near(seeds, {2.0, 0.5, 0.0}), 1);
    EXPECT_EQ(seeds.seeds.size(), 3u);
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, wall, floor);
}

TEST(PairSeeds, StageErrorEndsTheSearchWithThatErrorAlone) {
    // Domains too narrow to hold a middle parameter. Touching bowls never
    // part their cones, so the search splits a patch; a floor and a wall
    // part them at once, so their boundaries are intersected.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const auto narrow_quad = [tiny](Point3 c00, Point3 c10, Point3 c01, Point3 c11) {
        return surface(1, 1, {c00, c10, c01, c11}, {1, 1, 1, 1}, 2, 2, {0, 0, tiny, tiny}, {0, 0, tiny, tiny});
    };
    const auto floor = narrow_quad({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0});
    const auto wall = narrow_quad({1, -1, -1}, {1, 3, -1}, {1, -1, 1}, {1, 3, 1});
    SurfaceSeeds boundary_only;
    const auto boundary_error = collect_surface_boundaries(boundary_only, floor, wall, true, {});
    ASSERT_FALSE(boundary_error.has_value());
    struct Row {
        const char* name;
        nurbs::NurbsSurface a;
        nurbs::NurbsSurface b;
        IntersectionError error;
    };
    const Row rows[] = {
        // The middle of [0, tiny] rounds to its start.
        {"subdivision", bowl(1.0, tiny), bowl(-1.0, tiny),
         IntersectionError::Nurbs{geometry::nurbs::NurbsError::DegenerateInterval{0.0, 0.0}}},
        {"boundary seeding", floor, wall, boundary_error.error()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = pair_seeds(row.a, row.b, {});
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.error) << result.error().debug();
    }
}

TEST(PairSeeds, ASpherePoleOnTheOtherSurfaceIsSeededWhenTheSphereIsConedAboutItsCentre) {
    // A ball of radius 0.5 centred on the wall of the cylinder of radius 1
    // about z, its poles on the wall: its patches holding a pole have no
    // cone of their own and stay undecided against the wall's.
    const Sphere ball{Frame::from_xy({1, 0, 2.5}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 0.5};
    const auto sphere = ball.to_nurbs_over(0, 2 * std::numbers::pi, -std::numbers::pi / 2, std::numbers::pi / 2)
                            .value();
    const Cylinder tube{Frame::from_xy({0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 1.0};
    const auto wall = tube.to_nurbs_over(-std::numbers::pi / 2, std::numbers::pi / 2, 0, 5).value();
    EXPECT_EQ(seeds_of(wall, sphere).incomplete.debug(), "[SeedDepthLimit]");

    const auto coned = pair_seeds(wall, sphere, {}, {}, {std::nullopt, ball});
    ASSERT_TRUE(coned.has_value());
    EXPECT_TRUE(coned->incomplete.empty()) << coned->incomplete.debug();
    ASSERT_FALSE(coned->seeds.empty());
    for (const TraceState& seed : coned->seeds) {
        expect_on_both(seed, wall, sphere);
        // On the section: the sphere and the cylinder both.
        EXPECT_NEAR(distance(seed.point, ball.frame.origin), 0.5, 1e-9);
        EXPECT_NEAR(std::hypot(seed.point.x, seed.point.y), 1.0, 1e-9);
    }
}

TEST(PairSeeds, SpentBudgetStopsTheSearchWithOneReason) {
    // 70 x 70 patch pairs: every visit counts, whether its boxes meet or not.
    const SurfaceSeeds seeds = seeds_of(strip(70, 0.0), strip(70, 5.0));
    EXPECT_EQ(seeds.incomplete.debug(), "[SearchLimitReached]");
    EXPECT_TRUE(seeds.seeds.empty());
}

TEST(PairSeeds, FirstSurfaceWithoutPatchesGivesEmptyResults) {
    // A zero-width u domain has no patches.
    const auto flat = surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {1, 1, 1, 1}, 2, 2, {1, 1, 1, 1},
                              {0, 0, 1, 1});
    ASSERT_TRUE(flat.bezier_spans().value().empty());
    EXPECT_EQ(seeds_of(flat, bowl(1.0)), SurfaceSeeds{});
}

TEST(PairSeeds, RefusesInvalidOptionsAndUnusableWeights) {
    IntersectionOptions options;
    options.angular_tolerance = -1.0;
    const auto invalid = pair_seeds(bowl(1.0), bowl(-1.0), options);
    ASSERT_FALSE(invalid.has_value());
    EXPECT_TRUE(invalid.error().is<IntersectionError::InvalidOptions>());

    const double inf = std::numeric_limits<double>::infinity();
    const auto heavy = surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {1, 1, inf, 1}, 2, 2, {0, 0, 1, 1},
                               {0, 0, 1, 1});
    const SurfaceSeeds seeds = seeds_of(bowl(1.0), heavy);
    EXPECT_TRUE(seeds.seeds.empty());
    EXPECT_EQ(seeds.incomplete.debug(), "[InvalidWeights]");
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
