#include "geometry/dim3/intersections/surface_surface/torus_seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;

// The torus (2, 0.5) about z, its centre at `origin`.
Torus ring_at(const Point3& origin) { return {Frame{origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0, 0.5}; }

PreparedSurface prepared_over(const Surface& surface, double u0, double u1, double v0, double v1) {
    auto prepared = PreparedSurface::over(surface, u0, u1, v0, v1);
    EXPECT_TRUE(prepared.has_value());
    return std::move(*prepared);
}

PreparedSurface whole(const Torus& torus) { return prepared_over(torus, 0, 2 * pi, 0, 2 * pi); }

// The distance (mm) of p from the torus (major, minor) about z centred at
// `origin`, by its formula.
double off_torus(const Point3& p, const Point3& origin, double major, double minor) {
    const Vector3 d = p - origin;
    return std::fabs(std::hypot(std::hypot(d.x, d.y) - major, d.z) - minor);
}

double off_ring(const Point3& p, const Point3& origin) { return off_torus(p, origin, 2.0, 0.5); }

// The loops of the answer of two tori about z centred at `first` and
// `second`, each checked closed and accepted with every sample within the
// fit tolerance of both tori; the answer checked complete. The loops point
// into `answer`.
std::vector<const SurfaceIntersectionBranch*> checked_loops(
    const std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError>& answer,
    const IntersectionOptions& options, const Point3& first, const Point3& second, double major, double minor) {
    std::vector<const SurfaceIntersectionBranch*> loops;
    EXPECT_TRUE(answer.has_value() && answer->has_value());
    if (!answer.has_value() || !answer->has_value()) return loops;
    EXPECT_TRUE((*answer)->is_complete()) << (*answer)->incomplete.debug();
    for (const auto& item : (*answer)->intersections) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        EXPECT_NE(branch, nullptr);
        if (branch == nullptr) continue;
        EXPECT_TRUE(branch->closed);
        EXPECT_TRUE(branch->accepted);
        for (const auto& sample : branch->samples) {
            EXPECT_LE(off_torus(sample.point, first, major, minor), options.fit_tolerance);
            EXPECT_LE(off_torus(sample.point, second, major, minor), options.fit_tolerance);
        }
        loops.push_back(branch);
    }
    return loops;
}

// The widest gap (rad) between the turns about z of the points, sorted
// round the full circle.
double widest_turn_gap(const std::vector<BranchSample>& samples) {
    std::vector<double> turns;
    for (const auto& sample : samples) turns.push_back(std::atan2(sample.point.y, sample.point.x));
    std::ranges::sort(turns);
    double widest = turns.front() + 2 * pi - turns.back();
    for (std::size_t k = 1; k < turns.size(); ++k) widest = std::max(widest, turns[k] - turns[k - 1]);
    return widest;
}

// A torus and its copy moved by a little out of its plane cross along two
// loops near the torus's outline seen along the move, each running once
// round the axis, a tube's radius apart: every seed and every sample of the
// traced answer lies on both tori, and the answer is those two loops. (Up
// to 1e-3 of the tube's radius, 5e-4 here, the loops are found from the
// first-order distance instead, see `mirrored_tori`: the least move here is
// just past that.)
TEST(TorusSeeds, SeedBothLoopsOfATorusAndItsCopyMovedByALittle) {
    const Vector3 moves[] = {{0.01, 0.02, 0.03},
                             {0.001, 0, 0.002},
                             {4e-4, 0, 4e-4},
                             {0.05, -0.04, 0.02},
                             {-0.2, 0.1, 0.3}};
    const IntersectionOptions options;
    const Point3 centre{0, 0, 0};
    for (const Vector3& move : moves) {
        SCOPED_TRACE(move.x + 10 * move.y + 100 * move.z);
        const Point3 moved = centre + move;
        const PreparedSurface a = whole(ring_at(centre));
        const PreparedSurface b = whole(ring_at(moved));
        const auto seeds = torus_seeds(a, b, options);
        ASSERT_TRUE(seeds.has_value());
        ASSERT_TRUE(seeds->has_value());
        ASSERT_FALSE((*seeds)->seeds.empty());
        for (const TraceState& seed : (*seeds)->seeds) {
            EXPECT_LE(off_ring(seed.point, centre), options.linear_tolerance);
            EXPECT_LE(off_ring(seed.point, moved), options.linear_tolerance);
        }

        const auto answer = intersect_surfaces(a, b, options);
        const auto loops = checked_loops(answer, options, centre, moved, 2.0, 0.5);
        ASSERT_EQ(loops.size(), 2u);
        for (const auto* loop : loops) EXPECT_LT(widest_turn_gap(loop->samples), 0.1);
        double nearest = 1e9;
        for (const auto& p : loops[0]->samples) {
            for (const auto& q : loops[1]->samples) nearest = std::min(nearest, distance(p.point, q.point));
        }
        EXPECT_GT(nearest, 0.3);
    }
}

// Tori apart get no seed and a complete answer; tori whose section the
// cells cannot prove (a copy moved in the torus's plane touches it at two
// points), a torus over part of its surface, also against a sphere, are
// left to the other searches.
TEST(TorusSeeds, SeedsOnlyWholeToriWhoseSectionItProves) {
    const IntersectionOptions options;
    const PreparedSurface ring = whole(ring_at({0, 0, 0}));

    const auto apart = torus_seeds(ring, whole(ring_at({0, 0, 1.2})), options);
    ASSERT_TRUE(apart.has_value());
    ASSERT_TRUE(apart->has_value());
    EXPECT_TRUE((*apart)->seeds.empty());
    EXPECT_TRUE((*apart)->incomplete.empty());

    const Sphere ball{Frame{{2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.7};
    const PreparedSurface others[] = {
        whole(ring_at({0.1, 0, 0})),
        prepared_over(ring_at({0.01, 0.02, 0.03}), 0, pi, 0, 2 * pi),
    };
    for (const PreparedSurface& other : others) {
        const auto seeds = torus_seeds(ring, other, options);
        ASSERT_TRUE(seeds.has_value());
        EXPECT_FALSE(seeds->has_value());
    }
    const auto half_with_ball = torus_seeds(prepared_over(ring_at({0, 0, 0}), 0, pi, 0, 2 * pi),
                                            prepared_over(ball, 0, 2 * pi, -pi / 2, pi / 2), options);
    ASSERT_TRUE(half_with_ball.has_value());
    EXPECT_FALSE(half_with_ball->has_value());
    IntersectionOptions invalid;
    invalid.linear_tolerance = -1.0;
    EXPECT_FALSE(torus_seeds(ring, ring, invalid).has_value());
}

// A whole torus against a sphere round its tube and a cylinder across it,
// in either order: the patches of the other surface are searched against
// the torus's equation, and every seed lies on both surfaces by their
// formulas, its parameters in the caller's order.
TEST(TorusSeeds, SeedsAWholeTorusAgainstASphereOrACylinderInEitherOrder) {
    const IntersectionOptions options;
    const PreparedSurface ring = whole(ring_at({0, 0, 0}));
    const Point3 centre{2.1, 0.2, 0.1};
    const Sphere ball{Frame{centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.7};
    const Point3 wall_origin{2.0, -1.0, 0.1};
    const Vector3 wall_axis = Vector3{0, 1, 0.2}.normalized();
    const Cylinder wall{Frame::from_xz(wall_origin, Vector3{1, 0, 0}, wall_axis), 0.3};
    struct Row {
        const char* name;
        PreparedSurface other;
        std::function<double(const Point3&)> off_other;
    };
    const Row rows[] = {
        {"a sphere round the tube", prepared_over(ball, 0, 2 * pi, -pi / 2, pi / 2),
         [&](const Point3& p) { return std::fabs(distance(p, centre) - 0.7); }},
        {"a cylinder across the tube", prepared_over(wall, 0, 2 * pi, -2.0, 4.0),
         [&](const Point3& p) {
             const Vector3 d = p - wall_origin;
             return std::fabs((d - dot(d, wall_axis) * wall_axis).length() - 0.3);
         }},
    };
    const double tol = options.linear_tolerance;
    for (const Row& row : rows) {
        for (const bool torus_first : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (torus_first ? ", torus first" : ", torus second"));
            const PreparedSurface& a = torus_first ? ring : row.other;
            const PreparedSurface& b = torus_first ? row.other : ring;
            const auto seeds = torus_seeds(a, b, options);
            ASSERT_TRUE(seeds.has_value());
            ASSERT_TRUE(seeds->has_value());
            EXPECT_TRUE((*seeds)->incomplete.empty()) << (*seeds)->incomplete.debug();
            ASSERT_FALSE((*seeds)->seeds.empty());
            for (const TraceState& seed : (*seeds)->seeds) {
                EXPECT_LE(off_ring(seed.point, {0, 0, 0}), tol);
                EXPECT_LE(row.off_other(seed.point), tol);
                EXPECT_LE(distance(a.nurbs().point_at(seed.u_a, seed.v_a), seed.point), tol);
                EXPECT_LE(distance(b.nurbs().point_at(seed.u_b, seed.v_b), seed.point), tol);
            }
        }
    }
}

// A torus of a tube 1e-8 thicker than the ring's, moved by 1e-6 nearly in
// its plane, crosses it at angles down to 7e-8 rad, where a trace cannot
// hold to its branch: the answer is partial rather than a tangle of loops.
// The ring's own copy moved so is met along the loops that the first-order
// distance between the two places, in full.
TEST(TorusSeeds, LeavesAShallowCrossingPartial) {
    const IntersectionOptions options;
    const Point3 moved{6.639146003258036e-07, 7.470264646718456e-07, 3.4188661192157395e-08};
    Torus thicker = ring_at(moved);
    thicker.minor_radius += 1e-8;
    const auto answer = intersect_surfaces(whole(ring_at({0, 0, 0})), whole(thicker), options);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE((*answer)->incomplete.contains(IntersectionIncompleteReason::UnresolvedTangency));
    const auto copy = intersect_surfaces(whole(ring_at({0, 0, 0})), whole(ring_at(moved)), options);
    ASSERT_TRUE(copy.has_value());
    ASSERT_TRUE(copy->has_value());
    EXPECT_TRUE((*copy)->incomplete.empty()) << (*copy)->incomplete.debug();
    EXPECT_FALSE((*copy)->intersections.empty());
}

// The torus (1.5, 0.5) about z and its copy moved by `move`: the points of
// their section on the meridian of the first at angle u, by sign changes of
// the second's distance formula over 4096 steps round the tube, bisected.
std::vector<Point3> section_on_meridian(double u, const Vector3& move) {
    const auto at = [&](double v) {
        return Point3{(1.5 + 0.5 * std::cos(v)) * std::cos(u), (1.5 + 0.5 * std::cos(v)) * std::sin(u),
                      0.5 * std::sin(v)};
    };
    const auto off = [&](double v) {
        const Point3 p = at(v);
        return std::hypot(std::hypot(p.x - move.x, p.y - move.y) - 1.5, p.z - move.z) - 0.5;
    };
    constexpr int steps = 4096;
    std::vector<Point3> points;
    for (int k = 0; k < steps; ++k) {
        double lo = 2 * pi * k / steps;
        double hi = 2 * pi * (k + 1) / steps;
        if ((off(lo) < 0) == (off(hi) < 0)) continue;
        const bool rising = off(hi) > off(lo);
        for (int step = 0; step < 60; ++step) {
            const double mid = 0.5 * (lo + hi);
            ((off(mid) < 0) == rising ? lo : hi) = mid;
        }
        points.push_back(at(0.5 * (lo + hi)));
    }
    return points;
}

// The distance (mm) from p to the nearest chord between successive samples
// of the branches.
double off_samples(const std::vector<const SurfaceIntersectionBranch*>& branches, const Point3& p) {
    double nearest = 1e9;
    for (const auto* branch : branches) {
        const auto& samples = branch->samples;
        for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
            const Vector3 chord = samples[k + 1].point - samples[k].point;
            const double s = std::clamp(dot(p - samples[k].point, chord) / chord.length_squared(), 0.0, 1.0);
            nearest = std::min(nearest, distance(samples[k].point + s * chord, p));
        }
    }
    return nearest;
}

// Moved 1e-3 in its plane and lifted by its square over twice the tube's
// radius, a copy of the torus (1.5, 0.5) crosses it along a loop that
// grazes the top circle of the first (where its patches meet) near the
// move's line, within 1e-12 mm of it over some 3e-3 rad: that edge's
// polynomial stays within its error bound there, whose root search ran past
// its budget and left the whole search without a seed. The answer is
// complete, its loops lie on both tori and pass through every point of the
// section found meridian by meridian from the tori's formulas.
TEST(TorusSeeds, SeedsALoopThatGrazesAPatchEdge) {
    const IntersectionOptions options;
    const Vector3 moves[] = {{0.001, 0, 1e-6}, {0.001, 1e-6, 1e-6}};
    const Torus ring{Frame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.5, 0.5};
    for (const Vector3& move : moves) {
        SCOPED_TRACE(move.y);
        const Torus copy{Frame{Point3{0, 0, 0} + move, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.5, 0.5};
        const Point3 centre{0, 0, 0};
        const auto answer = intersect_surfaces(whole(ring), whole(copy), options);
        const auto loops = checked_loops(answer, options, centre, centre + move, 1.5, 0.5);
        ASSERT_FALSE(loops.empty());
        std::size_t found = 0;
        for (int k = 0; k < 180; ++k) {
            for (const Point3& p : section_on_meridian(2 * pi * (k + 0.5) / 180, move)) {
                ++found;
                EXPECT_LE(off_samples(loops, p), 1e-3) << p.x << " " << p.y << " " << p.z;
            }
        }
        EXPECT_GE(found, 360u);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
