#include "tessellate/hole_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/sphere.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;

constexpr double pi = std::numbers::pi;

HoleWindow window_of(Point2 min, Point2 max) { return {min, max, {}, std::nullopt, std::nullopt}; }

// The window's polygon runs round the window once, in the asked sense, in
// pieces no longer than the steps; the two copies of a seam (left and right
// sides, lower and upper) carry the same coordinates bit for bit.
TEST(HoleWindow, PolygonRunsRoundTheWindowWithMatchingSeamCopies) {
    struct Row {
        std::string name;
        HoleWindow window;
        UvSteps steps;
    };
    const std::vector<Row> rows{
        {"one period of a sphere",
         window_of({1.3, -pi / 2 + pi / 32}, {1.3 + 2 * pi, pi / 2 - pi / 32}),
         {2 * pi / 64, pi / 32}},
        {"a torus window off the origin", window_of({-0.7, 2.1}, {-0.7 + 2 * pi, 2.1 + 2 * pi}), {0.3, 0.45}},
        {"no step along v", window_of({0.0, 0.0}, {2 * pi, 1.0}), {0.5, INFINITY}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HoleWindow& w = row.window;
        const double area = (w.max.x - w.min.x) * (w.max.y - w.min.y);
        for (const bool counter_clockwise : {true, false}) {
            const PlaneLoop polygon = window_polygon(w, row.steps, counter_clockwise);
            EXPECT_NEAR(signed_area(polygon), counter_clockwise ? area : -area, 1e-12 * area);
            std::vector<double> left, right, lower, upper;
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const Point2 p = polygon[i];
                const Point2 q = polygon[(i + 1) % polygon.size()];
                EXPECT_TRUE(p.x == w.min.x || p.x == w.max.x || p.y == w.min.y || p.y == w.max.y);
                EXPECT_LE(std::fabs(q.x - p.x), row.steps.u * (1.0 + 1e-12));
                EXPECT_LE(std::fabs(q.y - p.y), row.steps.v * (1.0 + 1e-12));
                if (p.x == w.min.x) left.push_back(p.y);
                if (p.x == w.max.x) right.push_back(p.y);
                if (p.y == w.min.y) lower.push_back(p.x);
                if (p.y == w.max.y) upper.push_back(p.x);
            }
            for (auto* side : {&left, &right, &lower, &upper}) std::sort(side->begin(), side->end());
            EXPECT_EQ(left, right);
            EXPECT_EQ(lower, upper);
        }
    }
}

// Sides beside a pole are the face's own (the fans onto the pole take their
// points), the others seams; loops must keep clear of every side.
TEST(HoleWindow, SidesBesidePolesAreNoSeamsAndLoopsKeepClearOfTheSides) {
    HoleWindow window = window_of({0.0, -1.0}, {2 * pi, 1.0});
    window.pole_above = 1.5;
    EXPECT_FALSE(is_seam_side(window, {0.1, 1.0}, {0.2, 1.0}));
    EXPECT_TRUE(is_seam_side(window, {0.1, -1.0}, {0.2, -1.0}));
    EXPECT_TRUE(is_seam_side(window, {0.0, 0.1}, {0.0, 0.2}));
    EXPECT_TRUE(lies_inside(window, {{{1.0, 0.5}, {2.0, 0.5}, {1.5, 0.9}}}));
    EXPECT_FALSE(lies_inside(window, {{{1.0, 0.5}, {2.0, 0.5}, {1.5, 1.0}}}));
    EXPECT_FALSE(lies_inside(window, {{{1.0, 0.5}, {2.0, 0.5}, {1.5, 0.9}}, {{-0.1, 0.0}, {0.5, 0.0}, {0.2, 0.3}}}));
}

// A loop that reaches past a side beside a pole (its extents read from a
// coarser sampling than it is meshed with) moves that side to halfway
// between the loop and the pole; sides it stays clear of, seams and a
// loop on the pole itself leave the window as it was.
TEST(HoleWindow, PoleSidesMakeRoomForLoopsThatReachPastThem) {
    struct Row {
        std::string name;
        std::vector<PlaneLoop> loops;
        double min_v;
        double max_v;
    };
    const PlaneLoop clear{{1.0, -0.5}, {2.0, -0.5}, {1.5, 0.9}};
    const std::vector<Row> rows{
        {"clear of both sides", {clear}, -1.0, 1.0},
        {"past the side below the north pole", {clear, {{3.0, 0.5}, {4.0, 0.5}, {3.5, 1.3}}}, -1.0, 1.4},
        {"past the side above the south pole", {{{3.0, -1.1}, {4.0, 0.5}, {3.5, 0.6}}}, -1.3, 1.0},
        {"on the pole", {{{3.0, 0.5}, {4.0, 0.5}, {3.5, 1.5}}}, -1.0, 1.0},
        {"past a seam", {{{-0.5, 0.5}, {1.0, 0.5}, {0.5, 0.6}}}, -1.0, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HoleWindow window = window_of({0.0, -1.0}, {2 * pi, 1.0});
        window.pole_above = 1.5;
        window.pole_below = -1.5;
        fit_pole_sides(window, row.loops);
        EXPECT_DOUBLE_EQ(window.min.y, row.min_v);
        EXPECT_DOUBLE_EQ(window.max.y, row.max_v);
        EXPECT_EQ(window.min.x, 0.0);
        EXPECT_EQ(window.max.x, 2 * pi);
    }
}

// Directed edge uses of a mesh's triangles by vertex index.
std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed_uses(const FaceMesh& mesh) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) ++uses[{mesh.indices[t + k], mesh.indices[t + (k + 1) % 3]}];
    }
    return uses;
}

TEST(HoleWindow, ClosingOntoThePoleTakesEveryPointTheRowHolds) {
    // A band of the unit ball below its upper pole, between the rows
    // v = 1.4 (the mesh's side short of the pole) and v = 1.2, as the slab
    // join leaves it: the side's points a sixth of a turn apart and one
    // point more between two of them, where a slab line's crossing stayed.
    // Closed onto the pole, the band is open only along its lower row, and
    // the fans keep the band's winding.
    const geometry::dim3::Surface ball{geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0}};
    struct Row {
        std::string name;
        std::vector<double> side;  // u of the side's points, once round
        bool turned;               // the band wound the other way
    };
    const std::vector<Row> rows{
        {"even side", {0, 1, 2, 3, 4, 5}, false},
        {"a crossing kept between two points", {0, 1, 1.5, 2, 3, 4, 5}, false},
        {"turned over", {0, 1, 1.5, 2, 3, 4, 5}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t n = row.side.size();
        FaceMesh mesh;
        for (double u : row.side) mesh.positions.push_back(ball.point_at(u, 1.4));
        for (double u : row.side) mesh.positions.push_back(ball.point_at(u, 1.2));
        for (std::size_t k = 0; k < n; ++k) {
            const auto a = static_cast<std::uint32_t>(k);
            const auto b = static_cast<std::uint32_t>((k + 1) % n);
            const auto c = static_cast<std::uint32_t>(n + k);
            const auto d = static_cast<std::uint32_t>(n + (k + 1) % n);
            // Counter-clockwise in the chart (u right, v up).
            mesh.indices.insert(mesh.indices.end(), {c, d, b, c, b, a});
        }
        mesh.normals.assign(mesh.positions.size(), geometry::Vector3{0, 0, 1});
        if (row.turned) turn_over(mesh);
        close_onto_pole(mesh, ball, 1.4, {0.0, pi / 2.0});
        ASSERT_EQ(mesh.positions.size(), 2 * n + 1);
        EXPECT_LT(geometry::distance(mesh.positions.back(), {0.0, 0.0, 1.0}), 1e-15);
        const auto uses = directed_uses(mesh);
        std::size_t open = 0;
        for (const auto& [edge, count] : uses) {
            EXPECT_EQ(count, 1);
            if (uses.contains({edge.second, edge.first})) continue;
            ++open;
            EXPECT_GE(edge.first, n);
            EXPECT_GE(edge.second, n);
            EXPECT_LT(edge.first, 2 * n);
        }
        EXPECT_EQ(open, n);
    }
}

}  // namespace
}  // namespace vorel::tessellate
