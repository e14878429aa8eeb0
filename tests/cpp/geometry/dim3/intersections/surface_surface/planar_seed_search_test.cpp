#include "geometry/dim3/intersections/surface_surface/planar_seed_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using nurbs::fixtures::surface;
using Reason = IntersectionIncompleteReason;

nurbs::NurbsSurface quad(Point3 c00, Point3 c10, Point3 c01, Point3 c11) {
    return surface(1, 1, {c00, c10, c01, c11}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1});
}

// The square [-5, 5]^2 of z = `height`, u along x and v along y over [0, 1].
nurbs::NurbsSurface floor_at(double height) {
    return quad({-5, -5, height}, {5, -5, height}, {-5, 5, height}, {5, 5, height});
}

// A parabolic cylinder along y (v over [0, 1] from y = 0 to y = 2) whose
// lowest line x = 0 touches z = 0 at u = 0.5.
nurbs::NurbsSurface trough() {
    return surface(2, 1, {{-1, 0, 1}, {0, 0, -1}, {1, 0, 1}, {-1, 2, 1}, {0, 2, -1}, {1, 2, 1}},
                   std::vector<double>(6, 1.0), 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
}

SurfaceSeeds seeds_of(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b,
                      const IntersectionOptions& options = {}) {
    auto result = planar_seeds(a, b, options);
    EXPECT_TRUE(result.has_value());
    if (!result || !result->has_value()) {
        ADD_FAILURE() << "no planar search";
        return {};
    }
    return std::move(**result);
}

// The seed lies on both surfaces in the caller's order.
void expect_on_both(const TraceState& seed, const nurbs::NurbsSurface& first, const nurbs::NurbsSurface& second) {
    const Point3 p = first.point_at(seed.u_a, seed.v_a);
    const Point3 q = second.point_at(seed.u_b, seed.v_b);
    EXPECT_LE(distance(p, q), 1e-9);
    EXPECT_LE(distance(seed.point, midpoint(p, q)), 1e-12);
}

TEST(PlanarSeeds, NeitherSurfacePlanarMakesNoSearch) {
    const auto result = planar_seeds(trough(), nurbs::fixtures::wavy_bicubic(), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
}

TEST(PlanarSeeds, OtherSurfaceWithoutPatchesGivesEmptyResults) {
    // A zero-width u domain has no patches.
    const auto flat = surface(1, 1, {{0, 0, 1}, {1, 0, 1}, {0, 1, 2}, {1, 1, 2}}, {1, 1, 1, 1}, 2, 2, {1, 1, 1, 1},
                              {0, 0, 1, 1});
    EXPECT_EQ(seeds_of(floor_at(0.0), flat), SurfaceSeeds{});
}

TEST(PlanarSeeds, InvalidOptionsAreRefusedFirst) {
    IntersectionOptions options;
    options.fit_tolerance = 0.0;
    const auto result = planar_seeds(floor_at(0.0), trough(), options);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<IntersectionError::InvalidOptions>());
}

TEST(PlanarSeeds, UnusableWeightsLeaveTheAnswerEmpty) {
    auto bent = surface(2, 1, {{-1, 0, 1}, {0, 0, -1}, {1, 0, 1}, {-1, 2, 1}, {0, 2, -1}, {1, 2, 1}},
                        {1, -0.5, 1, 1, 1, 1}, 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), bent);
    EXPECT_TRUE(seeds.seeds.empty());
    EXPECT_TRUE(seeds.branches.empty());
    EXPECT_EQ(seeds.incomplete.debug(), "[InvalidWeights]");
}

TEST(PlanarSeeds, CylinderCrossingThePlaneIsSeededOnItsPatchEdges) {
    const auto plane = floor_at(1.5);
    const auto cylinder = nurbs::fixtures::quarter_cylinder();
    for (const bool plane_first : {true, false}) {
        SCOPED_TRACE(plane_first);
        const auto& a = plane_first ? plane : cylinder;
        const auto& b = plane_first ? cylinder : plane;
        const SurfaceSeeds seeds = seeds_of(a, b);
        EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
        ASSERT_EQ(seeds.seeds.size(), 2u);
        for (const TraceState& seed : seeds.seeds) {
            expect_on_both(seed, a, b);
            EXPECT_NEAR(seed.point.z, 1.5, 1e-9);
            EXPECT_NEAR(std::hypot(seed.point.x, seed.point.y), 2.0, 1e-9);
        }
    }
}

// A planar strip in y = 0 of n degree-1 patches along u, each crossing z = 0.
nurbs::NurbsSurface crossing_strip(std::size_t n) {
    std::vector<Point3> points;
    for (std::size_t j = 0; j < 2; ++j) {
        for (std::size_t i = 0; i <= n; ++i) {
            points.push_back({static_cast<double>(i) * 1e-3 - 2.5, 0.0, j == 0 ? -1.0 : 1.0});
        }
    }
    std::vector<double> knots_u{0.0};
    for (std::size_t i = 0; i <= n; ++i) knots_u.push_back(static_cast<double>(i));
    knots_u.push_back(static_cast<double>(n));
    return surface(1, 1, points, std::vector<double>(2 * (n + 1), 1.0), n + 1, 2, knots_u, {0, 0, 1, 1});
}

TEST(PlanarSeeds, BothPlanarTakesTheFirstAsThePlane) {
    // Both are planar; only the surface that is not taken as the plane is
    // cut into patches. The strip has more patches than the visit budget,
    // the floor one: the budget runs out exactly when the floor is the plane.
    // The floor's crossing with y = 0 ends on the strip, so no boundary
    // seeding runs when the strip is the plane.
    const auto floor = quad({-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0});
    const auto strip = crossing_strip(5000);
    for (const bool floor_first : {true, false}) {
        SCOPED_TRACE(floor_first);
        const auto& a = floor_first ? floor : strip;
        const auto& b = floor_first ? strip : floor;
        const SurfaceSeeds seeds = seeds_of(a, b);
        EXPECT_EQ(seeds.incomplete.contains(Reason::SearchLimitReached), floor_first) << seeds.incomplete.debug();
        ASSERT_FALSE(seeds.seeds.empty());
        for (const TraceState& seed : seeds.seeds) expect_on_both(seed, a, b);
    }
}

TEST(PlanarSeeds, CrossingEnteringThroughThePlanarBoundaryIsSeededThere) {
    // A wall x = y crossing the floor over the floor's diagonal: its edge
    // roots (-1, -1, 0) and (3, 3, 0) lie off the floor [0, 2]^2, so the
    // floor's boundaries are crossed with the wall instead.
    const auto floor = quad({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0});
    const auto wall = quad({-1, -1, -1}, {3, 3, -1}, {-1, -1, 1}, {3, 3, 1});
    const SurfaceSeeds seeds = seeds_of(floor, wall);
    EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
    ASSERT_EQ(seeds.seeds.size(), 2u);
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, floor, wall);
    EXPECT_LE(distance(seeds.seeds[0].point, {0, 0, 0}), 1e-9);
    EXPECT_LE(distance(seeds.seeds[1].point, {2, 2, 0}), 1e-9);
}

TEST(PlanarSeeds, OneEdgeRootOnThePlanarSurfaceIsJoinedByTheBoundaryCrossings) {
    const auto floor = surface(1, 1, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1},
                               {0, 0, 1, 1});
    // The wall's edge roots are (1, 1, 0), on the floor, and (3, 3, 0), off
    // it: the section leaves the floor at its corner (2, 2, 0), seeded too.
    const auto wall = quad({1, 1, -1}, {3, 3, -1}, {1, 1, 1}, {3, 3, 1});
    const SurfaceSeeds seeds = seeds_of(floor, wall);
    ASSERT_EQ(seeds.seeds.size(), 2u);
    EXPECT_LE(distance(seeds.seeds[0].point, {1, 1, 0}), 1e-9);
    EXPECT_LE(distance(seeds.seeds[1].point, {2, 2, 0}), 1e-9);
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, floor, wall);
}

TEST(PlanarSeeds, ACurvedCrossingThatLeavesThePlanarSurfaceAndComesBackIsSeededOnEachPiece) {
    // The quarter of the unit cylinder about z over angles [0, pi/2] and
    // heights [-1, h] against the band 0.95 <= s <= 0.99, |w| <= 0.8 of the
    // plane z = w, with s = (x + y) / sqrt(2) and w = (x - y) / sqrt(2). The
    // section's point at angle t has s = cos(t - pi/4) and z = cos(t + pi/4):
    // it runs from the cylinder's top edge at t = pi/6 (h = cos(5 pi/12)),
    // inside the band, to its side t = pi/2, outside it, and lies in the
    // band over t in [pi/4 - acos 0.95, pi/4 - acos 0.99] and again over
    // [pi/4 + acos 0.99, pi/4 + acos 0.95], which holds no edge root.
    const double pi = std::numbers::pi;
    const double h = std::cos(5.0 * pi / 12.0);
    const auto quarter = Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(0.0, pi / 2.0, -1.0, h);
    ASSERT_TRUE(quarter.has_value());
    const auto at = [](double s, double w) { return Point3{(s + w) / std::sqrt(2.0), (s - w) / std::sqrt(2.0), w}; };
    const auto band = quad(at(0.95, -0.8), at(0.99, -0.8), at(0.95, 0.8), at(0.99, 0.8));
    const SurfaceSeeds seeds = seeds_of(band, *quarter);
    EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, band, *quarter);
    const double far_start = pi / 4.0 + std::acos(0.99);
    const double far_end = pi / 4.0 + std::acos(0.95);
    const bool far_piece_seeded = std::ranges::any_of(seeds.seeds, [&](const TraceState& seed) {
        const double t = std::atan2(seed.point.y, seed.point.x);
        return t >= far_start - 1e-9 && t <= far_end + 1e-9;
    });
    EXPECT_TRUE(far_piece_seeded);
}

TEST(PlanarSeeds, ABallsCrossingAcrossACornerOfThePlanarSurfaceIsSeededThere) {
    // The wall x = z / 2 - 1 of a frustum lofted through the squares of
    // sides 2 at z = 0 and 1 at z = 1, against a ball centred outside it:
    // the section's circle leaves the wall over the top edge, so the ball's
    // patch that holds it has an edge root off the wall. One piece of the
    // circle enters the wall through its slanted side edge near z = 0.79
    // and leaves it through its top edge near y = -0.27, with no patch
    // edge crossing it: only the wall's own boundaries meet it, although
    // the ball's net has poles.
    const auto wall = quad({-1, -1, 0}, {-1, 1, 0}, {-0.5, -0.5, 1}, {-0.5, 0.5, 1});
    const auto ball = Sphere{Frame::from_xy({-0.99, -0.02, 0.45}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 0.78}
                          .to_nurbs_over(0.0, 2.0 * std::numbers::pi, -std::numbers::pi / 2.0, std::numbers::pi / 2.0);
    ASSERT_TRUE(ball.has_value());
    const SurfaceSeeds seeds = seeds_of(wall, *ball);
    EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, wall, *ball);
    // The corner piece is the only part of the section on the wall with
    // y < 0 above z = 0.6.
    const bool corner_piece_seeded = std::ranges::any_of(seeds.seeds, [](const TraceState& seed) {
        return seed.point.y < 0.0 && seed.point.z > 0.6;
    });
    EXPECT_TRUE(corner_piece_seeded);
}

TEST(PlanarSeeds, ASectionToppingOutJustUnderAPatchEdgeIsSeededNotTakenForCoincident) {
    // Parts of the unit cylinder about z over heights [-1, 1/4 + 1e-9]
    // against the plane z = x / 4: the section z = cos(t) / 4 tops out at
    // t = 0 just under the parts' top edge. Along the top edges of the
    // patches split next to that top the distances dip back by less than
    // the tolerance, so they failed the monotone test, and were split on
    // until they lay within the tolerance of the plane, taken to lie in it.
    const double pi = std::numbers::pi;
    const auto slope = quad({-2, -2, -0.5}, {2, -2, 0.5}, {-2, 2, -0.5}, {2, 2, 0.5});
    for (const auto& [from, to] : {std::pair{-pi / 4.0, 0.7}, std::pair{-0.3, pi / 4.0}}) {
        SCOPED_TRACE(from);
        const auto part = Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(from, to, -1.0, 0.25 + 1e-9);
        ASSERT_TRUE(part.has_value());
        for (const bool plane_first : {true, false}) {
            SCOPED_TRACE(plane_first);
            const auto& a = plane_first ? slope : *part;
            const auto& b = plane_first ? *part : slope;
            const SurfaceSeeds seeds = seeds_of(a, b);
            EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
            EXPECT_FALSE(seeds.seeds.empty());
            for (const TraceState& seed : seeds.seeds) {
                expect_on_both(seed, a, b);
                EXPECT_NEAR(seed.point.z, seed.point.x / 4.0, 1e-9);
            }
        }
    }
}

TEST(PlanarSeeds, PatchInThePlaneIsCoincidentAndGivesNothingElse) {
    const auto tile = quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), tile);
    EXPECT_TRUE(seeds.seeds.empty());
    EXPECT_TRUE(seeds.branches.empty());
    EXPECT_EQ(seeds.incomplete.debug(), "[CoincidentPatch]");
}

TEST(PlanarSeeds, EdgeLyingInThePlaneIsSeededAtItsEnds) {
    // A ramp rising from its edge y = 0 in z = 0; the floor is the plane.
    const auto ramp = quad({0, 0, 0}, {2, 0, 0}, {0, 2, 1}, {2, 2, 1});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), ramp);
    EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
    ASSERT_EQ(seeds.seeds.size(), 2u);
    EXPECT_LE(distance(seeds.seeds[0].point, {0, 0, 0}), 1e-9);
    EXPECT_LE(distance(seeds.seeds[1].point, {2, 0, 0}), 1e-9);
    EXPECT_EQ(seeds.seeds[0].u_b, 0.0);
    EXPECT_EQ(seeds.seeds[1].u_b, 1.0);
}

TEST(PlanarSeeds, SurfaceTouchingAlongALineGivesTangentialBranches) {
    const auto plane = floor_at(0.0);
    const auto bent = trough();
    for (const bool plane_first : {true, false}) {
        SCOPED_TRACE(plane_first);
        const auto& a = plane_first ? plane : bent;
        const auto& b = plane_first ? bent : plane;
        const SurfaceSeeds seeds = seeds_of(a, b);
        EXPECT_TRUE(seeds.seeds.empty());
        EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
        // The quarters on both sides of the contact line meet the plane along
        // their shared edges, each over half of its length.
        ASSERT_EQ(seeds.branches.size(), 4u);
        for (const SurfaceIntersectionBranch& branch : seeds.branches) {
            EXPECT_TRUE(branch.tangential);
            EXPECT_TRUE(branch.accepted);
            EXPECT_FALSE(branch.closed);
            EXPECT_EQ(branch.max_gap, 0.0);
            EXPECT_LE(branch.deviation, 1e-12);
            EXPECT_EQ(branch.curve.interval, (Interval{NativeParam{0.0}, NativeParam{1.0}}));
            ASSERT_EQ(branch.samples.size(), 2u);
            const dim2::TrimmedCurve2& on_plane = plane_first ? branch.pcurve_a : branch.pcurve_b;
            const dim2::TrimmedCurve2& on_trough = plane_first ? branch.pcurve_b : branch.pcurve_a;
            EXPECT_TRUE(on_trough.curve.is<dim2::Line2>());
            for (int k = 0; k <= 4; ++k) {
                const double s = k / 4.0;
                const Point3 p = branch.curve.curve.point_at(s);
                EXPECT_NEAR(p.x, 0.0, 1e-12);
                EXPECT_NEAR(p.z, 0.0, 1e-12);
                const Point2 uv_plane = on_plane.point_at(s);
                const Point2 uv_trough = on_trough.point_at(s);
                EXPECT_LE(distance(plane.point_at(uv_plane.x, uv_plane.y), p), 1e-12);
                EXPECT_LE(distance(bent.point_at(uv_trough.x, uv_trough.y), p), 1e-12);
            }
            // The samples sit at the edge's ends, with the pcurves' points.
            for (const BranchSample& sample : branch.samples) {
                EXPECT_TRUE(sample.tangent);
                EXPECT_EQ(sample.gap, 0.0);
            }
            EXPECT_EQ(branch.samples[0].point, branch.curve.curve.point_at(0.0));
            EXPECT_EQ(branch.samples[1].point, branch.curve.curve.point_at(1.0));
            EXPECT_EQ(branch.samples[0].uv_a, branch.pcurve_a.point_at(0.0));
            EXPECT_EQ(branch.samples[1].uv_b, branch.pcurve_b.point_at(1.0));
            EXPECT_NEAR(on_trough.point_at(0.0).x, 0.5, 1e-15);
            EXPECT_NEAR(on_trough.point_at(1.0).x, 0.5, 1e-15);
        }
    }
}

TEST(PlanarSeeds, TwoTangentialEdgesGiveTwoBranchesInEdgeOrder) {
    // A hump of degree 4 along u, flat at both ends: it rests on z = 0 along
    // its edges u = u_min (x = 0) and u = u_max (x = 4).
    std::vector<Point3> points;
    const double z[] = {0, 0, 1, 0, 0};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 5; ++i) points.push_back({static_cast<double>(i), static_cast<double>(j), z[i]});
    }
    const auto hump = surface(4, 1, points, std::vector<double>(10, 1.0), 5, 2, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
                              {0, 0, 1, 1});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), hump);
    EXPECT_TRUE(seeds.seeds.empty());
    EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
    ASSERT_EQ(seeds.branches.size(), 2u);
    EXPECT_LE(distance(seeds.branches[0].samples[0].point, {0, 0, 0}), 1e-12);
    EXPECT_LE(distance(seeds.branches[0].samples[1].point, {0, 1, 0}), 1e-12);
    EXPECT_LE(distance(seeds.branches[1].samples[0].point, {4, 0, 0}), 1e-12);
    EXPECT_LE(distance(seeds.branches[1].samples[1].point, {4, 1, 0}), 1e-12);
    // The first sample sits at the patch parameters of the edge's start.
    EXPECT_EQ(seeds.branches[1].samples[0].uv_b, (Point2{1.0, 0.0}));
}

TEST(PlanarSeeds, TangentialEdgeDeviationIsMeasuredOnThePlanarSurface) {
    // The corner frame is exact on an affine planar surface (square,
    // parallelogram); on a bilinear trapezoid it puts the pcurve off the
    // contact line, which the branch must own up to.
    struct Row {
        const char* name;
        nurbs::NurbsSurface planar;
        bool affine;
    };
    const Row rows[] = {
        {"square", floor_at(0.0), true},
        {"parallelogram", quad({-5, -5, 0}, {5, -5, 0}, {-3, 5, 0}, {7, 5, 0}), true},
        {"trapezoid", quad({-5, -5, 0}, {5, -5, 0}, {-1, 5, 0}, {1, 5, 0}), false},
    };
    const IntersectionOptions options;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SurfaceSeeds seeds = seeds_of(row.planar, trough());
        ASSERT_FALSE(seeds.branches.empty());
        for (const SurfaceIntersectionBranch& branch : seeds.branches) {
            if (row.affine) {
                EXPECT_EQ(branch.deviation, 0.0);
                EXPECT_TRUE(branch.accepted);
                continue;
            }
            double measured = 0.0;
            for (int i = 0; i <= 16; ++i) {
                const double s = i / 16.0;
                const Point2 uv = branch.pcurve_a.point_at(s);
                measured = std::max(measured,
                                    distance(row.planar.point_at(uv.x, uv.y), branch.curve.curve.point_at(s)));
            }
            EXPECT_GT(measured, options.simplification_tolerance);
            EXPECT_DOUBLE_EQ(branch.deviation, measured);
            EXPECT_FALSE(branch.accepted);
        }
    }
}

TEST(PlanarSeeds, InPlaneEdgeWithATiltedControlPointGivesNoBranch) {
    // A twisted bilinear patch: its edges v = v_min and u = u_min lie in
    // z = 0, but at their far ends the patch is tilted against the plane.
    const auto twisted = quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), twisted);
    EXPECT_TRUE(seeds.branches.empty());
    EXPECT_TRUE(seeds.seeds.empty());
    EXPECT_TRUE(seeds.incomplete.contains(Reason::UnresolvedTangency)) << seeds.incomplete.debug();
}

TEST(PlanarSeeds, TangentialEdgeOfTinyParameterLengthHasAPointPcurve) {
    // The trough over a v domain of 1e-10: the contact edge runs along v.
    const auto thin = surface(2, 1, {{-1, 0, 1}, {0, 0, -1}, {1, 0, 1}, {-1, 2, 1}, {0, 2, -1}, {1, 2, 1}},
                              std::vector<double>(6, 1.0), 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1e-10, 1e-10});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), thin);
    ASSERT_FALSE(seeds.branches.empty());
    for (const SurfaceIntersectionBranch& branch : seeds.branches) {
        const dim2::Line2* on_patch = branch.pcurve_b.curve.get_if<dim2::Line2>();
        ASSERT_NE(on_patch, nullptr);
        EXPECT_EQ(on_patch->scale, 0.0);
        EXPECT_EQ(on_patch->direction, (Vector2{1.0, 0.0}));
        EXPECT_NEAR(on_patch->origin.x, 0.5, 1e-15);
    }
}

TEST(PlanarSeeds, TangentialEdgeOnACollapsedCornerFrameFailsTheSearch) {
    // A planar triangle: corners (u_min, v_min) and (u_max, v_min) coincide,
    // so the corner frame has no area.
    const auto triangle = quad({-5, -5, 0}, {-5, -5, 0}, {-5, 5, 0}, {5, 5, 0});
    const auto result = planar_seeds(triangle, trough(), {});
    ASSERT_FALSE(result.has_value());
    const auto* nurbs_error = result.error().get_if<IntersectionError::Nurbs>();
    ASSERT_NE(nurbs_error, nullptr);
    EXPECT_EQ(nurbs_error->error,
              (geometry::nurbs::NurbsError{geometry::nurbs::NurbsError::DegenerateInterval{0.0, 1.0}}));

    // Without a tangential edge the frame is never built: a crossing wall
    // is seeded on the same triangle.
    const auto wall = quad({0, 0, -1}, {0, 3, -1}, {0, 0, 1}, {0, 3, 1});
    const SurfaceSeeds seeds = seeds_of(triangle, wall);
    EXPECT_FALSE(seeds.seeds.empty());
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, triangle, wall);
}

TEST(PlanarSeeds, EdgeEndWithinTheFitToleranceIsTheRoot) {
    // The wall's corner (0, 0) lies 1e-4 below the plane: beyond the linear
    // tolerance, within the fit tolerance. Bisection would stop near v =
    // 5e-5 on the edge u = u_min; the end itself is the root.
    IntersectionOptions options;
    options.fit_tolerance = 1e-3;
    const auto wall = quad({0, 0, -1e-4}, {1, 0, -1}, {0, 1, 1}, {1, 1, 1});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), wall, options);
    EXPECT_TRUE(std::ranges::any_of(seeds.seeds, [](const TraceState& s) { return s.u_b == 0.0 && s.v_b == 0.0; }));
    EXPECT_TRUE(std::ranges::any_of(seeds.seeds, [](const TraceState& s) { return s.u_b == 1.0 && s.v_b == 0.5; }));
    EXPECT_EQ(seeds.seeds.size(), 2u);
}

TEST(PlanarSeeds, EdgeLeavingThePlaneAtASmallAngleIsSeededAtItsCrossing) {
    // The wall's edge v = 0 rises from 0.01 below the plane to 0.02 above
    // it, crossing at u = 1/3 at a slope of 0.03: a point within the fit
    // tolerance of the plane may lie 0.03 along the edge from the crossing,
    // and seeds of one section from its two ends then miss each other.
    IntersectionOptions options;
    options.fit_tolerance = 1e-3;
    const auto wall = quad({0, 0, -0.01}, {1, 0, 0.02}, {0, 1, 1}, {1, 1, 1});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), wall, options);
    const auto on_edge = std::ranges::find_if(seeds.seeds, [](const TraceState& s) { return s.v_b == 0.0; });
    ASSERT_NE(on_edge, seeds.seeds.end());
    EXPECT_NEAR(on_edge->u_b, 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(on_edge->point.x, 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(on_edge->point.z, 0.0, 1e-9);
}

TEST(PlanarSeeds, PatchAtTheDepthLimitLeavesItsNeighboursSearched) {
    // Two spans along u: the first dips through the plane and back (it must
    // be split), the second crosses it once, at x = 2.
    const auto two_spans = surface(2, 1,
                                   {{-1, 0, 1},
                                    {0, 0, -2},
                                    {1, 0, 4},
                                    {2, 0, 0},
                                    {3, 0, -4},
                                    {-1, 2, 1},
                                    {0, 2, -2},
                                    {1, 2, 4},
                                    {2, 2, 0},
                                    {3, 2, -4}},
                                   std::vector<double>(10, 1.0), 5, 2, {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 1, 1});
    IntersectionOptions options;
    options.max_depth = 1;
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), two_spans, options);
    EXPECT_EQ(seeds.incomplete.debug(), "[SearchLimitReached]");
    for (const Point3 q : {Point3{2, 0, 0}, Point3{2, 2, 0}}) {
        EXPECT_TRUE(
            std::ranges::any_of(seeds.seeds, [&](const TraceState& s) { return distance(s.point, q) <= 1e-9; }));
    }
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, floor_at(0.0), two_spans);
}

TEST(PlanarSeeds, PointContactIsAnUnresolvedTangency) {
    // z = f(u) + f(v) with f the trough's profile: a bowl touching z = 0 at
    // its centre only.
    std::vector<Point3> points;
    const double f[] = {0.5, -0.5, 0.5};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) points.push_back({i - 1.0, j - 1.0, f[i] + f[j]});
    }
    const auto bowl = surface(2, 2, points, std::vector<double>(9, 1.0), 3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), bowl);
    EXPECT_TRUE(seeds.branches.empty());
    EXPECT_TRUE(seeds.incomplete.contains(Reason::UnresolvedTangency)) << seeds.incomplete.debug();
}

TEST(PlanarSeeds, PointContactOffThePlanarSurfaceIsNoContact) {
    // The bowl above touches z = 0 at the origin, off the planar surface
    // x >= 0.5 (whose box its patches reach): the quarters about the touch
    // leave that box and are pruned, and the bowl lies clear of the plane
    // over the rest of it. The whole floor keeps the touch.
    std::vector<Point3> points;
    const double f[] = {0.5, -0.5, 0.5};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) points.push_back({i - 1.0, j - 1.0, f[i] + f[j]});
    }
    const auto bowl = surface(2, 2, points, std::vector<double>(9, 1.0), 3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    const auto window = quad({0.5, -5, 0}, {5, -5, 0}, {0.5, 5, 0}, {5, 5, 0});
    EXPECT_EQ(seeds_of(window, bowl), SurfaceSeeds{});
    EXPECT_EQ(seeds_of(bowl, window), SurfaceSeeds{});
    EXPECT_TRUE(seeds_of(floor_at(0.0), bowl).incomplete.contains(Reason::UnresolvedTangency));
}

TEST(PlanarSeeds, InnerControlPointInThePlaneOffTheSurfaceIsSearchedPast) {
    // The bowl raised by 1: its centre control point lies in z = 0 with the
    // normal there upright, but the surface's lowest point is at z = 1.
    std::vector<Point3> points;
    const double f[] = {0.5, -0.5, 0.5};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) points.push_back({i - 1.0, j - 1.0, 1.0 + f[i] + f[j]});
    }
    const auto bowl = surface(2, 2, points, std::vector<double>(9, 1.0), 3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(seeds_of(floor_at(0.0), bowl), SurfaceSeeds{});
    EXPECT_EQ(seeds_of(bowl, floor_at(0.0)), SurfaceSeeds{});
}

TEST(PlanarSeeds, PatchMeetingThePlaneAtACornerAloneGivesNothing) {
    // A wall leaning away from z = 0 from its corner at the origin, its rows
    // not monotone (a lofted wall from a square's corner up to a circle is
    // one): it meets the plane at that corner only, which its edges hold.
    const std::vector<double> heights{0, 2, 1, 1, 3, 1, 2, 1, 2};
    std::vector<Point3> points;
    for (std::size_t k = 0; k < heights.size(); ++k) {
        points.push_back({static_cast<double>(k % 3), static_cast<double>(k / 3), heights[k]});
    }
    const auto wall = surface(2, 2, points, std::vector<double>(9, 1.0), 3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(seeds_of(floor_at(0.0), wall), SurfaceSeeds{});
    // Lowered by 1e-3 its corner crosses the plane: a section is seeded.
    for (Point3& p : points) p.z -= 1e-3;
    const auto lowered = surface(2, 2, points, std::vector<double>(9, 1.0), 3, 3, {0, 0, 0, 1, 1, 1},
                                 {0, 0, 0, 1, 1, 1});
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), lowered);
    EXPECT_TRUE(seeds.incomplete.empty()) << seeds.incomplete.debug();
    EXPECT_FALSE(seeds.seeds.empty());
    for (const TraceState& seed : seeds.seeds) expect_on_both(seed, floor_at(0.0), lowered);
}

TEST(PlanarSeeds, TouchOffEverySplitPointEndsAtTheDepthLimit) {
    // z = 9 (u - 1/3)^2: the contact line u = 1/3 is never a patch edge, so
    // the patches holding it keep a control point below the plane.
    const auto trough_off_centre = surface(2, 1, {{-1, 0, 1}, {0, 0, -2}, {1, 0, 4}, {-1, 2, 1}, {0, 2, -2}, {1, 2, 4}},
                                           std::vector<double>(6, 1.0), 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
    IntersectionOptions options;
    options.max_depth = 4;
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), trough_off_centre, options);
    EXPECT_TRUE(seeds.seeds.empty());
    EXPECT_TRUE(seeds.branches.empty());
    EXPECT_EQ(seeds.incomplete.debug(), "[SearchLimitReached]");
}

TEST(PlanarSeeds, EdgeBisectionEndsWhenItsBracketCannotShrink) {
    // u runs over [1e7, 1e7 + 1], where neighbouring doubles are further
    // apart than the step tolerance, and the root at u fraction 1/3 is not
    // a double: with an unbounded iteration cap only the bracket's size can
    // end the bisection.
    const auto wall = surface(1, 1, {{0, 0, -1}, {1, 0, 2}, {0, 1, -1}, {1, 1, 2}}, {1, 1, 1, 1}, 2, 2,
                              {1e7, 1e7, 1e7 + 1, 1e7 + 1}, {0, 0, 1, 1});
    IntersectionOptions options;
    options.max_newton_iterations = std::numeric_limits<std::size_t>::max();
    options.fit_tolerance = 1e-300;
    const auto result = planar_seeds(floor_at(0.0), wall, options);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    // The roots lie a fraction of a unit in the last place off the plane:
    // misses at this fit tolerance, and the floor's boundaries miss the wall.
    EXPECT_TRUE((*result)->seeds.empty());
}

TEST(PlanarSeeds, SpentBudgetIsReportedOnceAndTheSearchEnds) {
    // A strip of 5000 degree-1 patches along u, every one crossing z = 0.
    const auto strip = crossing_strip(5000);
    const SurfaceSeeds seeds = seeds_of(floor_at(0.0), strip);
    EXPECT_EQ(seeds.incomplete.debug(), "[SearchLimitReached]");
    // One visit per patch while the budget lasts, each seeding its two edge
    // roots; neighbours share one.
    EXPECT_EQ(seeds.seeds.size(), PlanarSeedSearch::visit_budget + 1);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
