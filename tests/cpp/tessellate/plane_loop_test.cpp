#include "tessellate/plane_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace vorel::tessellate {
namespace {

using geometry::Point2;

// A star-like loop of n points whose radius waves `waves` times round it.
PlaneLoop wavy(std::size_t n, double waves) {
    PlaneLoop loop;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double r = 10.0 + 3.0 * std::sin(waves * a);
        loop.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return loop;
}

// A comb: teeth that run from v = 0 to v = 10, each a long edge up and one
// down, so that every tooth spans every row, on a spine along v = -1 of
// `spine` points.
PlaneLoop comb(std::size_t teeth, std::size_t spine) {
    PlaneLoop loop;
    for (std::size_t t = 0; t < teeth; ++t) {
        const double u = static_cast<double>(t);
        loop.push_back({u, 0.0});
        loop.push_back({u, 10.0});
        loop.push_back({u + 0.5, 10.0});
        loop.push_back({u + 0.5, 0.5});
    }
    for (std::size_t k = 0; k <= spine; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(spine);
        loop.push_back({static_cast<double>(teeth) * (1.0 - f), -1.0 - 0.1 * std::sin(7.0 * f)});
    }
    return loop;
}

// A staircase of unit steps: half its edges run along v, the others span
// one step each.
PlaneLoop staircase(std::size_t steps) {
    PlaneLoop loop{{0.0, 0.0}};
    for (std::size_t s = 0; s < steps; ++s) {
        loop.push_back({static_cast<double>(s + 1), static_cast<double>(s)});
        loop.push_back({static_cast<double>(s + 1), static_cast<double>(s + 1)});
    }
    loop.push_back({0.0, static_cast<double>(steps)});
    return loop;
}

// Points to test against the loop: a grid over and around its extent,
// every point of the loop and the middle of every edge, and points level
// with each loop point (where edges start and end) just left and right of
// it.
std::vector<Point2> probes(const PlaneLoop& loop) {
    const PlaneBounds b = bounds_of(loop);
    const double width = b.max.x - b.min.x;
    const double height = b.max.y - b.min.y;
    std::vector<Point2> points;
    for (int i = -2; i <= 42; ++i) {
        for (int j = -2; j <= 42; ++j) {
            points.push_back({b.min.x + width * i / 40.0, b.min.y + height * j / 40.0});
        }
    }
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const Point2 p = loop[k];
        const Point2 q = loop[(k + 1) % loop.size()];
        points.push_back(p);
        points.push_back({(p.x + q.x) / 2.0, (p.y + q.y) / 2.0});
        points.push_back({p.x - 1e-3, p.y});
        points.push_back({p.x + 1e-3, p.y});
    }
    points.push_back({std::numeric_limits<double>::quiet_NaN(), b.min.y});
    points.push_back({b.min.x, std::numeric_limits<double>::quiet_NaN()});
    return points;
}

TEST(LoopRows, AnswersAsTheEvenOddRuleOverEveryEdge) {
    struct Row {
        std::string name;
        PlaneLoop loop;
    };
    PlaneLoop with_nan = wavy(120, 7.0);
    with_nan[40].y = std::numeric_limits<double>::quiet_NaN();
    PlaneLoop with_infinity = wavy(120, 7.0);
    with_infinity[70].y = std::numeric_limits<double>::infinity();
    PlaneLoop flat = wavy(64, 3.0);
    for (Point2& p : flat) p.y = 2.0;
    const std::vector<Row> rows{
        {"wavy 1000-gon", wavy(1000, 37.0)},
        {"wavy 64-gon, clockwise",
         [] {
             PlaneLoop loop = wavy(64, 5.0);
             return PlaneLoop(loop.rbegin(), loop.rend());
         }()},
        {"comb of a few long teeth", comb(3, 60)},
        {"comb of many long teeth", comb(40, 2)},
        {"staircase", staircase(50)},
        {"short loop", wavy(12, 2.0)},
        {"a NaN v", with_nan},
        {"an infinite v", with_infinity},
        {"no extent in v", flat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LoopRows filed(row.loop);
        for (const Point2& p : probes(row.loop)) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            EXPECT_EQ(filed.contains(row.loop, p), point_in_polygon(row.loop, p));
        }
    }
}

}  // namespace
}  // namespace vorel::tessellate
