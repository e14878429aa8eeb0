#include "tessellate/pole_to_pole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"
#include "tessellate/capping_seam.h"
#include "tessellate/triangulation.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::Point3;

constexpr double pi = std::numbers::pi;
const geometry::dim3::Sphere ball{geometry::dim3::Frame::xyz(), 1.0};

// The surface point of a chart point; the poles are the edge's own points,
// a rounding off the axis as an edge's polyline has them.
Point3 pinned_point(Point2 p) {
    if (std::fabs(p.y) == pi / 2.0) return {1e-10, 0.0, p.y > 0.0 ? 1.0 : -1.0};
    return ball.point_at(p.x, p.y);
}

// A loop of pinned points and curved chords, the sides from one pole point
// to the next along a pole row noted collapsed.
PinnedPoints pinned_loop(const PlaneLoop& loop) {
    PinnedPoints pinned;
    for (const Point2& p : loop) pinned.pin(p, pinned_point(p));
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point2 p = loop[i];
        const Point2 q = loop[(i + 1) % loop.size()];
        if (std::fabs(p.y) == pi / 2.0 && p.y == q.y) {
            pinned.note_collapsed(p, q, pinned_point(p));
        } else {
            pinned.pin_chord(p, q, true);
        }
    }
    return pinned;
}

// The half of the ball between u = pi and u = 2 pi, bounded along both
// meridians: down the first, along the lower pole row, up the second and
// back along the upper pole row.
const PlaneLoop half{{pi, pi / 2.0},        {pi, 0.5},        {pi, -0.5},      {pi, -pi / 2.0},
                     {2.0 * pi, -pi / 2.0}, {2.0 * pi, -0.5}, {2.0 * pi, 0.5}, {2.0 * pi, pi / 2.0}};

// Whether two sides of the loop meet anywhere but at a shared end.
bool crosses_itself(const PlaneLoop& loop) {
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (segments_intersect_strict(loop[i], loop[(i + 1) % n], loop[j], loop[(j + 1) % n])) return true;
        }
    }
    return false;
}

TEST(PoleToPoleOuter, TheLoopsChainOfLowerUMovesAPeriodOverToCloseTheRest) {
    PinnedPoints pinned = pinned_loop(half);
    const auto outer = pole_to_pole_outer(half, pinned, 2.0 * pi);
    ASSERT_TRUE(outer.has_value());
    // The chain down u = pi is now down u = 3 pi; the loop keeps its way
    // round, so the rest of the period [2 pi, 3 pi] lies on the same side
    // of each side as the face did.
    const PlaneLoop expected{{2.0 * pi, -pi / 2.0}, {2.0 * pi, -0.5}, {2.0 * pi, 0.5},  {2.0 * pi, pi / 2.0},
                             {3.0 * pi, pi / 2.0},  {3.0 * pi, 0.5},  {3.0 * pi, -0.5}, {3.0 * pi, -pi / 2.0}};
    EXPECT_EQ(*outer, expected);
    EXPECT_NEAR(signed_area(*outer), -signed_area(half), 1e-12);
    for (const Point2& p : *outer) {
        const Point2 before{p.x > 2.5 * pi ? p.x - 2.0 * pi : p.x, p.y};
        ASSERT_NE(pinned.find(p), nullptr);
        EXPECT_EQ(*pinned.find(p), pinned_point(before));
    }
    EXPECT_TRUE(pinned.is_curved_chord({3.0 * pi, 0.5}, {3.0 * pi, -0.5}));
}

// A quarter ball's rest as the inner loop of the quarter u in [3 pi / 2,
// 2 pi] that holds both poles, its sections passing the upper pole 1e-7
// off: there the loop has three vertices of its edges within 1e-7 of the
// pole, laid along the upper row at their own places round it within the
// turn the loop takes (u from pi / 2 to pi), the last again in line with
// the way down. The bottom section runs through its pole.
constexpr double top = pi / 2.0;
const PlaneLoop passing{{pi / 2.0, top},  {0.75 * pi, top}, {pi, top},   {1.5 * pi, top}, {1.5 * pi, 0.5},
                        {1.5 * pi, -0.5}, {1.5 * pi, -top}, {0.0, -top}, {0.0, -0.5},     {0.0, 0.5}};

TEST(PoleToPoleOuter, ARunOfVerticesPassingAPoleLiesAlongTheRestsOwnRowStretch) {
    PinnedPoints pinned;
    // The vertices beside the pole, each its own model point.
    const auto near_pole = [](double u) { return ball.point_at(u, top - 1e-7); };
    const std::vector<Point3> run{near_pole(pi / 2.0), near_pole(0.75 * pi), near_pole(pi)};
    for (std::size_t k = 0; k < 3; ++k) pinned.pin(passing[k], run[k]);
    pinned.pin(passing[3], run[2]);
    for (std::size_t k = 4; k < passing.size(); ++k) pinned.pin(passing[k], pinned_point(passing[k]));
    for (std::size_t k = 0; k < passing.size(); ++k) {
        const Point2 p = passing[k];
        const Point2 q = passing[(k + 1) % passing.size()];
        if (k == 2 || k == 6) {
            pinned.note_collapsed(p, q, *pinned.find(p));
        } else {
            pinned.pin_chord(p, q, true);
        }
    }
    const auto outer = pole_to_pole_outer(passing, pinned, 2.0 * pi);
    ASSERT_TRUE(outer.has_value());
    // The rest of the period, u from 3 pi / 2 to 2 pi: its upper row runs
    // back from 2 pi to 3 pi / 2 through the three vertices in the loop's
    // order, so the loop is simple and keeps every vertex.
    EXPECT_FALSE(crosses_itself(*outer));
    EXPECT_NEAR(std::fabs(signed_area(*outer)), pi * pi / 2.0, 1e-12);
    EXPECT_LT(signed_area(*outer) * signed_area(passing), 0.0);
    // Round the loop from the way up at 2 pi: the three vertices, then the
    // last again where the loop goes down at 3 pi / 2.
    const std::size_t n = outer->size();
    std::size_t at = 0;
    while (at < n && !((*outer)[at].y == top && (*outer)[(at + n - 1) % n].y != top)) ++at;
    ASSERT_LT(at, n);
    std::vector<Point2> ordered;
    for (std::size_t k = 0; k < n; ++k) {
        const Point2 p = (*outer)[(at + k) % n];
        if (p.y == top) ordered.push_back(p);
    }
    ASSERT_EQ(ordered.size(), 4U);
    EXPECT_EQ(ordered.front().x, 2.0 * pi);
    EXPECT_EQ(ordered.back().x, 1.5 * pi);
    for (std::size_t k = 0; k < 4; ++k) {
        if (k > 0) {
            EXPECT_LT(ordered[k].x, ordered[k - 1].x);
        }
        ASSERT_NE(pinned.find(ordered[k]), nullptr);
        EXPECT_EQ(*pinned.find(ordered[k]), run[std::min<std::size_t>(k, 2)]);
    }
    // The chords between the vertices stay the edges' chords.
    EXPECT_TRUE(pinned.is_curved_chord(ordered[0], ordered[1]));
    EXPECT_TRUE(pinned.is_curved_chord(ordered[1], ordered[2]));
}

TEST(PoleToPoleOuter, LoopsThatDoNotRunFromPoleToPoleStay) {
    struct Row {
        std::string name;
        PlaneLoop loop;
    };
    const std::vector<Row> rows{
        // One pole row only: a cap's loop through the pole.
        {"one pole", {{pi, pi / 2.0}, {pi, 0.5}, {1.5 * pi, 0.2}, {2.0 * pi, 0.5}, {2.0 * pi, pi / 2.0}}},
        // No pole row at all.
        {"no pole", {{pi, 1.0}, {pi, -1.0}, {2.0 * pi, -1.0}, {2.0 * pi, 1.0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PinnedPoints pinned = pinned_loop(row.loop);
        EXPECT_FALSE(pole_to_pole_outer(row.loop, pinned, 2.0 * pi).has_value());
    }
    // Without the stretches noted, the half's loop stays too.
    PinnedPoints bare;
    for (const Point2& p : half) bare.pin(p, pinned_point(p));
    EXPECT_FALSE(pole_to_pole_outer(half, bare, 2.0 * pi).has_value());
}

// An eighth of the ball, u and v in [0, pi / 2], as the inner loop of the
// rest of the ball: up the meridian u = 0 to the upper pole, along its row,
// down the meridian u = pi / 2 and back along the equator.
const PlaneLoop eighth{{0.0, 0.0},      {0.0, 0.8},      {0.0, pi / 2.0}, {pi / 2.0, pi / 2.0},
                       {pi / 2.0, 0.8}, {pi / 2.0, 0.0}, {0.8, 0.0}};

TEST(OnePoleOuter, ALoopThroughOnePoleOpensIntoALoopCappingTheOther) {
    PinnedPoints pinned = pinned_loop(eighth);
    auto outer = one_pole_outer(eighth, pinned, 2.0 * pi, -pi / 2.0);
    ASSERT_TRUE(outer.has_value());
    // Opened at the first equator point, the way down from it clear; the
    // upper row runs from u = 0 the long way round to pi / 2 a period back.
    const double back = pi / 2.0 - 2.0 * pi;
    const PlaneLoop expected{{pi / 2.0, 0.0},  {0.8, 0.0},  {0.0, 0.0},  {0.0, 0.8},        {0.0, pi / 2.0},
                             {back, pi / 2.0}, {back, 0.8}, {back, 0.0}, {back, -pi / 2.0}, {pi / 2.0, -pi / 2.0}};
    EXPECT_EQ(*outer, expected);
    // The rest of the period, wound as the face lies beside the loop.
    EXPECT_NEAR(signed_area(*outer), 2.0 * pi * pi + signed_area(eighth), 1e-12);
    EXPECT_FALSE(crosses_itself(*outer));
    for (const Point2& p : *outer) {
        if (p.y == -pi / 2.0) {
            EXPECT_EQ(pinned.find(p), nullptr);
            continue;
        }
        ASSERT_NE(pinned.find(p), nullptr);
        EXPECT_EQ(*pinned.find(p), pinned_point({p.x < 0.0 ? p.x + 2.0 * pi : p.x, p.y}));
    }
    EXPECT_TRUE(pinned.is_curved_chord({back, pi / 2.0}, {back, 0.8}));
    // The seam and the lower row are bridges, as a capping loop has them:
    // the lower pole's row is then lifted off it, a grid row up.
    EXPECT_TRUE(pinned.is_bridge({back, 0.0}, {back, -pi / 2.0}));
    EXPECT_TRUE(pinned.is_bridge({back, -pi / 2.0}, {pi / 2.0, -pi / 2.0}));
    EXPECT_TRUE(pinned.is_bridge({pi / 2.0, -pi / 2.0}, {pi / 2.0, 0.0}));
    const geometry::dim3::Surface surface{ball};
    const auto side = lift_pole_row(surface, *outer, {}, pinned, 2.0 * pi, {64, 32});
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->pole, -pi / 2.0);
    EXPECT_NEAR(side->row, -pi / 2.0 + pi / 32.0, 1e-12);
}

TEST(OnePoleOuter, LoopsThatDoNotPassThroughOnePoleStay) {
    struct Row {
        std::string name;
        PlaneLoop loop;
    };
    const std::vector<Row> rows{
        {"from pole to pole", half},
        {"no pole", {{pi, 1.0}, {pi, -1.0}, {2.0 * pi, -1.0}, {2.0 * pi, 1.0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PinnedPoints pinned = pinned_loop(row.loop);
        EXPECT_FALSE(one_pole_outer(row.loop, pinned, 2.0 * pi, -pi / 2.0).has_value());
    }
    // Without the stretch noted, the eighth's loop stays too.
    PinnedPoints bare;
    for (const Point2& p : eighth) bare.pin(p, pinned_point(p));
    EXPECT_FALSE(one_pole_outer(eighth, bare, 2.0 * pi, -pi / 2.0).has_value());
}

}  // namespace
}  // namespace vorel::tessellate
