#include "exchange/step/topology/loop_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim2/line2.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::Interval;
using geometry::Point2;
using geometry::dim2::Line2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Cylinder;
using geometry::dim3::Frame;
using geometry::dim3::Plane;
using geometry::dim3::Sphere;
using geometry::dim3::Surface;

constexpr double pi = std::numbers::pi;

// A use of edge `edge` whose pcurve is the segment from a to b; the 3D
// data plays no part in the loop helpers.
PlannedUse segment(Point2 a, Point2 b, std::uint64_t edge) {
    const geometry::Vector2 d = b - a;
    const double length = d.length();
    PlannedUse use{geometry::dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0},
                   TrimmedCurve2{Line2{a, d / length, length}, Interval{{0.0}, {1.0}}},
                   part21::EntityId{edge},
                   {},
                   {},
                   {},
                   {},
                   true};
    return use;
}

std::vector<PlannedUse> polygon(const std::vector<Point2>& corners, std::uint64_t first_edge = 1) {
    std::vector<PlannedUse> uses;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        uses.push_back(segment(corners[k], corners[(k + 1) % corners.size()], first_edge + k));
    }
    return uses;
}

TEST(SignedArea, WindsCounterClockwisePositive) {
    const Surface plane = Plane{Frame::xyz()};
    EXPECT_EQ(signed_area({}, plane), 0.0);
    EXPECT_NEAR(signed_area(polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), plane), 2.0, 1e-12);
    EXPECT_NEAR(signed_area(polygon({{0, 0}, {0, 1}, {2, 1}, {2, 0}}), plane), -2.0, 1e-12);
}

// A band around a cylinder whose pcurves come back wrapped: each use is
// moved by whole turns to start where the last one ended.
TEST(SignedArea, UnwrapsUsesOnPeriodicSupports) {
    const Surface cylinder = Cylinder{Frame::xyz(), 1.0};
    const std::vector<PlannedUse> band = {
        segment({0, 0}, {2 * pi, 0}, 1),
        segment({0, 0}, {0, 3}, 2),
        segment({0, 3}, {-2 * pi, 3}, 3),
        segment({0, 3}, {0, 0}, 2),
    };
    EXPECT_NEAR(signed_area(band, cylinder), 6 * pi, 1e-9);
    // On a plane nothing is moved: the band has no area.
    EXPECT_NEAR(signed_area(band, Plane{Frame::xyz()}), 0.0, 1e-9);
}

// Two runs along a sphere's seam meet at the poles, where no period is
// taken off; the loop has no area until its second run moves by a period.
TEST(UnwrapSeamLoop, TakesTheFirstShiftWithTheWantedSign) {
    const Surface sphere = Sphere{Frame::xyz(), 1.0};
    const std::vector<PlannedUse> seam = {segment({0, -pi / 2}, {0, pi / 2}, 7), segment({0, pi / 2}, {0, -pi / 2}, 7)};
    struct Row {
        bool same_sense;
        double shift;
    };
    for (const Row row : {Row{true, -2 * pi}, Row{false, 2 * pi}}) {
        SCOPED_TRACE(row.same_sense);
        PlannedLoop loop{seam, signed_area(seam, sphere)};
        ASSERT_NEAR(loop.area, 0.0, 1e-12);
        unwrap_seam_loop(loop, sphere, row.same_sense);
        // Each use contributes its first 8 of 8 + 1 samples: the runs up at
        // u = 0 and down at u = +-2pi stop 1/8 short, a trapezoid of 7/8 of
        // the 2pi by pi rectangle between them.
        EXPECT_NEAR(loop.area, (row.same_sense ? 1.75 : -1.75) * pi * pi, 1e-9);
        EXPECT_EQ(loop.uses[0], seam[0]);
        EXPECT_NEAR(loop.uses[1].pcurve.point_at(0.0).x, row.shift, 1e-12);
    }
}

// Two meridians of a sphere meeting at its poles, each where its inversion
// put it: laid u = pi apart the loop encloses half the sphere, but the one
// on the wrong side when it winds against the sense, and laid 3 pi apart
// (a run through vertices at the poles inverted a period off) it encloses
// more than the whole chart, whatever its sign. The second run moves by a
// period onto the side that gives the sign asked for and half the sphere,
// whichever run comes first; a loop already on the right side stays.
TEST(UnwrapSeamLoop, MovesMeridiansMeetingAtThePolesOntoTheWantedHalf) {
    const Surface sphere = Sphere{Frame::xyz(), 1.0};
    const auto up = [](double u) { return segment({u, -pi / 2}, {u, pi / 2}, 1); };
    const auto down = [](double u) { return segment({u, pi / 2}, {u, -pi / 2}, 2); };
    struct Row {
        const char* name;
        std::vector<PlannedUse> uses;
        bool same_sense;
        // Where the second run lies afterwards.
        double second_u;
    };
    const Row rows[] = {
        {"down at pi, then up at 0", {down(pi), up(0.0)}, true, 2 * pi},
        {"up at 0, then down at pi", {up(0.0), down(pi)}, true, -pi},
        {"up at 0, then down at pi, reversed face", {up(0.0), down(pi)}, false, pi},
        {"up at pi, then down at 0", {up(pi), down(0.0)}, true, 0.0},
        {"down at pi, then up at -2 pi, reversed face", {down(pi), up(-2 * pi)}, false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlannedLoop loop{row.uses, signed_area(row.uses, sphere)};
        unwrap_seam_loop(loop, sphere, row.same_sense);
        EXPECT_EQ(loop.area > 0.0, row.same_sense);
        // A half of the sphere: the loop spans pi in u, never the rest.
        EXPECT_NEAR(std::abs(loop.area), 7.0 / 8.0 * pi * pi, 1e-9);
        EXPECT_EQ(loop.uses[0], row.uses[0]);
        EXPECT_NEAR(loop.uses[1].pcurve.point_at(0.0).x, row.second_u, 1e-12);
    }
}

TEST(UnwrapSeamLoop, LeavesLoopsItCannotUnwrap) {
    const std::vector<PlannedUse> seam = {segment({0, 0}, {0, 1}, 7), segment({0, 1}, {0, 0}, 7)};
    const std::vector<PlannedUse> distinct = {segment({0, -pi / 2}, {0, pi / 2}, 7),
                                              segment({0, pi / 2}, {0, -pi / 2}, 8)};
    struct Row {
        const char* name;
        std::vector<PlannedUse> uses;
        Surface support;
    };
    const Row rows[] = {
        // Every shift is undone by the area's own unwrapping.
        {"cylinder seam", seam, Cylinder{Frame::xyz(), 1.0}},
        {"plane", seam, Plane{Frame::xyz()}},
        {"no repeated edge", distinct, Sphere{Frame::xyz(), 1.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlannedLoop loop{row.uses, signed_area(row.uses, row.support)};
        const PlannedLoop before = loop;
        unwrap_seam_loop(loop, row.support, true);
        EXPECT_EQ(loop, before);
    }
}

// A B-spline tube closes in u at its domain ends without being periodic:
// a use whose pcurve came back on the wrong bound is moved across.
TEST(JoinAcrossClosingEdges, MovesUsesThatJoinOnlyAcrossTheDomain) {
    const auto tube = Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(0.0, 2 * pi, 0.0, 1.0);
    ASSERT_TRUE(tube.has_value());
    const Surface support = *tube;
    const auto [lo, hi] = tube->domain_u();
    const double w = hi - lo;
    // Around the band: bottom from lo to hi, up at hi, top back to lo, and
    // down the seam, which came back at hi instead of lo.
    std::vector<PlannedUse> uses = {
        segment({lo, 0}, {hi, 0}, 1),
        segment({hi, 0}, {hi, 1}, 2),
        segment({hi, 1}, {lo, 1}, 3),
        segment({hi, 1}, {hi, 0}, 2),
    };
    join_across_closing_edges(uses, support);
    EXPECT_NEAR(uses[3].pcurve.point_at(0.0).x, hi - w, 1e-12);
    EXPECT_NEAR(uses[1].pcurve.point_at(0.0).x, hi, 1e-12);
    // A loop that joins already, a loop of one use and a support that does
    // not close stay as they are.
    const std::vector<PlannedUse> joined = polygon({{lo, 0}, {hi, 0}, {hi, 1}, {lo, 1}});
    const std::vector<PlannedUse> one_use = {segment({hi, 0}, {hi, 1}, 9)};
    const std::vector<PlannedUse> open_band(uses.begin(), uses.begin() + 3);
    const Surface plane = Plane{Frame::xyz()};
    for (const auto& [name, loop, surface] :
         {std::tuple{"joined", joined, support}, std::tuple{"one use", one_use, support},
          std::tuple{"plane", open_band, plane}}) {
        SCOPED_TRACE(name);
        std::vector<PlannedUse> copy = loop;
        join_across_closing_edges(copy, surface);
        EXPECT_EQ(copy, loop);
    }
}

// Fitted section edges end a few tolerances off their vertices, so that
// their inverted ends miss the seam's by more than the join tolerance: a
// use that joins its neighbours across the domain within a small share of
// its width still moves, one that misses them by more stays.
TEST(JoinAcrossClosingEdges, MovesUsesWhoseNeighboursEndAFewTolerancesOff) {
    const auto tube = Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(0.0, 2 * pi, 0.0, 1.0);
    ASSERT_TRUE(tube.has_value());
    const Surface support = *tube;
    const auto [lo, hi] = tube->domain_u();
    const double w = hi - lo;
    struct Row {
        const char* name;
        // How far the bottom and the top miss the seam's ends, in v.
        double miss;
        bool moves;
    };
    const Row rows[] = {
        {"a few tolerances off", 2e-9, true},
        {"just within the share", 0.9e-6 * w, true},
        {"beyond the share", 2e-6 * w, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Down the seam, which came back at hi instead of lo, then round
        // the bottom, up at hi and back along the top.
        std::vector<PlannedUse> uses = {
            segment({hi, 0.7}, {hi, 0.3}, 1),
            segment({lo, 0.3 - row.miss}, {hi, 0.3 - row.miss}, 2),
            segment({hi, 0.3}, {hi, 0.7}, 1),
            segment({hi, 0.7 + row.miss}, {lo, 0.7 + row.miss}, 3),
        };
        join_across_closing_edges(uses, support);
        EXPECT_NEAR(uses[0].pcurve.point_at(0.0).x, row.moves ? lo : hi, 1e-12);
        EXPECT_NEAR(uses[2].pcurve.point_at(0.0).x, hi, 1e-12);
    }
}

// A seam split at a vertex (a ball touching the wall there) is two edges
// along the bound, each used up and down: the two uses down, which came
// back at hi instead of lo, move across together, though neither joins
// both its neighbours alone. The bottom and the uses up, which would join
// too if the whole loop moved a width on, stay on the domain.
TEST(JoinAcrossClosingEdges, MovesARunOfUsesAlongASplitSeamTogether) {
    const auto tube = Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(0.0, 2 * pi, 0.0, 1.0);
    ASSERT_TRUE(tube.has_value());
    const Surface support = *tube;
    const auto [lo, hi] = tube->domain_u();
    std::vector<PlannedUse> uses = {
        segment({lo, 0}, {hi, 0}, 1), segment({hi, 0}, {hi, 0.7}, 2), segment({hi, 0.7}, {hi, 1}, 3),
        segment({hi, 1}, {lo, 1}, 4), segment({hi, 1}, {hi, 0.7}, 3), segment({hi, 0.7}, {hi, 0}, 2),
    };
    join_across_closing_edges(uses, support);
    const double expected_starts[] = {lo, hi, hi, hi, lo, lo};
    for (std::size_t k = 0; k < uses.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(uses[k].pcurve.point_at(0.0).x, expected_starts[k], 1e-12);
    }
    EXPECT_NEAR(signed_area(uses, support), (hi - lo) * 1.0, 1e-9);
}

}  // namespace
}  // namespace vorel::exchange::step::topology
