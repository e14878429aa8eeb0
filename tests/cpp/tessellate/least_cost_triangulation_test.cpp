#include "tessellate/least_cost_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace vorel::tessellate {
namespace {

constexpr double pi = std::numbers::pi;

// The triangles tile the loop: n - 2 of them, each counter-clockwise,
// their areas summing to the loop's, every side of the loop used once and
// every other segment (a diagonal) twice, once each way.
void expect_tiling(const PlaneLoop& loop, const std::vector<TriangleIndices>& triangles) {
    const std::size_t n = loop.size();
    ASSERT_EQ(triangles.size(), n - 2);
    double area = 0.0;
    std::map<std::pair<std::size_t, std::size_t>, int> directed;
    for (const TriangleIndices& t : triangles) {
        const double a = signed_area({loop[t[0]], loop[t[1]], loop[t[2]]});
        EXPECT_GT(a, 0.0);
        area += a;
        for (std::size_t e = 0; e < 3; ++e) ++directed[{t[e], t[(e + 1) % 3]}];
    }
    EXPECT_NEAR(area, signed_area(loop), 1e-12 * std::max(1.0, signed_area(loop)));
    for (const auto& [edge, uses] : directed) {
        EXPECT_EQ(uses, 1);
        const bool is_side = (edge.first + 1) % n == edge.second;
        if (!is_side) {
            EXPECT_TRUE(directed.contains({edge.second, edge.first}));
        }
    }
    for (std::size_t i = 0; i < n; ++i) EXPECT_TRUE(directed.contains({i, (i + 1) % n}));
}

double length_of(const PlaneLoop& loop, std::size_t i, std::size_t j) { return geometry::distance(loop[i], loop[j]); }

// The longest segment of the triangles that is no side of the loop.
double worst_diagonal(const PlaneLoop& loop, const std::vector<TriangleIndices>& triangles) {
    const std::size_t n = loop.size();
    double worst = 0.0;
    for (const TriangleIndices& t : triangles) {
        for (std::size_t e = 0; e < 3; ++e) {
            const std::size_t a = t[e];
            const std::size_t b = t[(e + 1) % 3];
            if ((a + 1) % n == b || (b + 1) % n == a) continue;
            worst = std::max(worst, length_of(loop, a, b));
        }
    }
    return worst;
}

PlaneLoop regular(std::size_t n) {
    PlaneLoop loop;
    for (std::size_t k = 0; k < n; ++k) {
        const double angle = 2.0 * pi * static_cast<double>(k) / static_cast<double>(n);
        loop.push_back({std::cos(angle), std::sin(angle)});
    }
    return loop;
}

// A fan's rim beside a curved edge's chord (first to last point), from the
// corner patch of a block with every edge rounded: two needles, at the
// chord's ends, and a notch; ear clipping joins the last point to the far
// side of the fan.
const PlaneLoop thin_rim{
    {2.592125409, 0.292842771}, {2.584229698, 0.275379833}, {2.585980153, 0.278819123}, {2.574583534, 0.254477603},
    {2.589923342, 0.260478851}, {2.596059265, 0.273509433}, {2.599127226, 0.253449515}, {2.603689112, 0.252273842},
    {2.605263149, 0.251959319}, {2.614467034, 0.302008625}, {2.623670919, 0.352057931}, {2.620725998, 0.347224336},
    {2.637170000, 0.381346326},
};

TEST(LeastCostTriangulation, TilesTheLoopWithTheShortestWorstDiagonal) {
    struct Row {
        const char* name;
        PlaneLoop loop;
        // The least worst diagonal by length, worked out by hand; 0 where
        // only the tiling is checked.
        double worst;
    };
    const std::vector<Row> rows{
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 0.0},
        // A rectangle 2 x 1: either diagonal, sqrt 5.
        {"rectangle", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, std::sqrt(5.0)},
        // Every triangulation of a regular hexagon has three diagonals;
        // only the two with a middle triangle keep to the short ones.
        {"hexagon", regular(6), std::sqrt(3.0)},
        // An L: the reflex corner's diagonals.
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, std::sqrt(2.0)},
        {"thin rim", thin_rim, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto triangles = least_cost_triangulation(row.loop, [&](std::size_t i, std::size_t j) {
            return length_of(row.loop, i, j);
        });
        ASSERT_TRUE(triangles.has_value());
        expect_tiling(row.loop, *triangles);
        if (row.worst > 0.0) {
            EXPECT_NEAR(worst_diagonal(row.loop, *triangles), row.worst, 1e-12);
        }
    }
}

// Where ear clipping's first ears leave a long diagonal, the least-cost
// fill keeps every diagonal at most as long.
TEST(LeastCostTriangulation, NeverDoesWorseThanEarClipping) {
    const auto clipped = ear_clip(thin_rim);
    ASSERT_TRUE(clipped.has_value());
    const auto least = least_cost_triangulation(thin_rim, [&](std::size_t i, std::size_t j) {
        return length_of(thin_rim, i, j);
    });
    ASSERT_TRUE(least.has_value());
    EXPECT_LT(worst_diagonal(thin_rim, *least), worst_diagonal(thin_rim, *clipped));
}

// The cost decides between the triangulations: the square's diagonal
// 0-2 made dear gives 1-3, and the other way round.
TEST(LeastCostTriangulation, TakesTheCheaperDiagonal) {
    const PlaneLoop square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& dear : {std::pair<std::size_t, std::size_t>{0, 2}, {1, 3}}) {
        const auto triangles = least_cost_triangulation(square, [&](std::size_t i, std::size_t j) {
            return std::pair{i, j} == dear ? 10.0 : 1.0;
        });
        ASSERT_TRUE(triangles.has_value());
        for (const TriangleIndices& t : *triangles) {
            const bool has_both = std::ranges::count(t, dear.first) == 1 && std::ranges::count(t, dear.second) == 1;
            EXPECT_FALSE(has_both);
        }
    }
}

TEST(LeastCostTriangulation, RefusesLoopsWithoutProperTriangles) {
    const auto length = [](std::size_t, std::size_t) { return 1.0; };
    EXPECT_FALSE(least_cost_triangulation({{0, 0}, {1, 0}}, length).has_value());
    // Every point on one line: no triangle has area.
    EXPECT_FALSE(least_cost_triangulation({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, length).has_value());
    // Clockwise: no diagonal runs inside, no triangle turns left.
    EXPECT_FALSE(least_cost_triangulation({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, length).has_value());
}

}  // namespace
}  // namespace vorel::tessellate
