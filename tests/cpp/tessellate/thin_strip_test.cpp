#include "tessellate/thin_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "tessellate/polygon_mesh.h"
#include "tessellate/tessellate_fixtures.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::dim3::Frame;
using geometry::dim3::Surface;

constexpr double pi = std::numbers::pi;

Surface xy_plane() { return geometry::dim3::Plane{Frame::xyz()}; }

// `segments` chords of the lower arc of the unit circle about `centre`
// between the points where it crosses the circle about `other`, from left
// to right, without its last point.
std::vector<Point2> lower_arc(Point2 centre, Point2 other, std::size_t segments) {
    const double half_gap = 0.5 * std::hypot(other.x - centre.x, other.y - centre.y);
    const double tip = std::asin(half_gap);
    const double from = pi + (other.y > centre.y ? tip : -tip);
    const double to = 2.0 * pi - (other.y > centre.y ? tip : -tip);
    std::vector<Point2> points;
    for (std::size_t k = 0; k < segments; ++k) {
        const double angle = from + (to - from) * static_cast<double>(k) / static_cast<double>(segments);
        points.push_back({centre.x + std::cos(angle), centre.y + std::sin(angle)});
    }
    return points;
}

// The crescent inside the unit circle about the origin and outside the one
// about (0, gap), counter-clockwise from its left tip: along the outer arc
// in `outer` chords to the right tip, and back along the inner one in
// `inner` chords.
PlaneLoop crescent(double gap, std::size_t outer, std::size_t inner) {
    PlaneLoop loop = lower_arc({0, 0}, {0, gap}, outer);
    std::vector<Point2> back = lower_arc({0, gap}, {0, 0}, inner);
    back.push_back({-back.front().x, back.front().y});
    for (std::size_t k = back.size() - 1; k > 0; --k) loop.push_back(back[k]);
    return loop;
}

struct StripRow {
    std::string name;
    double gap;
    std::size_t outer;
    std::size_t inner;
    // The loop's vertices: the tips, and any other vertex on its sides.
    std::vector<std::size_t> corners;
    bool counter_clockwise;
};

// A crescent between arcs that cross at 2e-6 rad and whose chords sag a
// thousand times farther than it is wide: the strip meshes it as a row of triangles between its
// sides' points, each side of the loop used once in the loop's turn and
// each diagonal once each way (a disc), the diagonals no longer than the
// sides' segments beside them, and the triangles' signed areas summing to
// the loop's. Unequal counts of points on the two sides, and a vertex part
// way along one side, do not change that.
TEST(ThinStripMesh, MeshesACrescentAsARowOfTrianglesBetweenItsSides) {
    const StripRow rows[] = {
        {"equal sides", 2e-6, 32, 32, {0, 32}, true},
        {"unequal sides", 2e-6, 32, 21, {0, 32}, true},
        {"a vertex along the outer side", 2e-6, 32, 32, {0, 11, 32}, true},
        {"turned the other way", 2e-6, 24, 32, {24, 0}, false},
        {"a crescent 1e-4 wide", 1e-4, 64, 64, {0, 64}, true},
    };
    const Surface plane = xy_plane();
    for (const StripRow& row : rows) {
        SCOPED_TRACE(row.name);
        const PlaneLoop loop = crescent(row.gap, row.outer, row.inner);
        const std::size_t n = loop.size();
        const auto mesh = thin_strip_mesh(plane, loop, row.corners, PinnedPoints{}, row.counter_clockwise);
        ASSERT_TRUE(mesh.has_value());
        ASSERT_EQ(mesh->positions.size(), n);
        ASSERT_EQ(mesh->indices.size(), 3 * (n - 2));
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_EQ(mesh->positions[k], (geometry::Point3{loop[k].x, loop[k].y, 0.0}));
            EXPECT_EQ(mesh->normals[k].z, row.counter_clockwise ? 1.0 : -1.0);
        }
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
        double area = 0.0;
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            const Point2 a = loop[mesh->indices[t]];
            const Point2 b = loop[mesh->indices[t + 1]];
            const Point2 c = loop[mesh->indices[t + 2]];
            area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
            for (std::size_t e = 0; e < 3; ++e) ++directed[{mesh->indices[t + e], mesh->indices[t + (e + 1) % 3]}];
        }
        EXPECT_NEAR(area, signed_area(loop), 1e-14);
        const double longest_side = 2.0 * std::sin(pi / (2.0 * static_cast<double>(std::min(row.outer, row.inner))));
        for (const auto& [edge, uses] : directed) {
            const auto [a, b] = edge;
            EXPECT_EQ(uses, 1) << a << " " << b;
            if (b == (a + 1) % n) continue;
            EXPECT_EQ(directed.count({b, a}), 1U) << a << " " << b;
            EXPECT_LE(geometry::distance(loop[a], loop[b]), longest_side + row.gap) << a << " " << b;
        }
        for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(directed.count({static_cast<std::uint32_t>(k), (k + 1) % n}), 1U);
    }
}

// A loop that is no strip, or names fewer than two vertices, is left to
// the other meshers.
TEST(ThinStripMesh, LeavesALoopThatIsNoStrip) {
    const Surface plane = xy_plane();
    // A half disc: its arc and its diameter lie far apart.
    PlaneLoop half_disc;
    for (std::size_t k = 0; k <= 32; ++k) {
        const double angle = pi * static_cast<double>(k) / 32.0;
        half_disc.push_back({std::cos(angle), std::sin(angle)});
    }
    EXPECT_FALSE(thin_strip_mesh(plane, half_disc, std::vector<std::size_t>{0, 32}, PinnedPoints{}, true));
    // A thin strip with a spike out of one side, its sides cut finely: a
    // row of triangles from the straight side would reach up the spike.
    PlaneLoop spiked;
    const auto run_to = [&](Point2 to, std::size_t pieces) {
        const Point2 from = spiked.back();
        for (std::size_t k = 1; k <= pieces; ++k) {
            const double s = static_cast<double>(k) / static_cast<double>(pieces);
            spiked.push_back({from.x + s * (to.x - from.x), from.y + s * (to.y - from.y)});
        }
    };
    spiked.push_back({0, 0});
    run_to({2, 0}, 40);
    const std::size_t far_end = spiked.size() - 1;
    run_to({2, 0.001}, 1);
    run_to({1.0005, 0.001}, 20);
    run_to({1.0005, 1}, 20);
    run_to({1, 1}, 1);
    run_to({1, 0.001}, 20);
    run_to({0, 0.001}, 20);
    EXPECT_FALSE(thin_strip_mesh(plane, spiked, std::vector<std::size_t>{0, far_end}, PinnedPoints{}, true));
    const PlaneLoop thin = crescent(2e-6, 16, 16);
    EXPECT_FALSE(thin_strip_mesh(plane, thin, std::vector<std::size_t>{0}, PinnedPoints{}, true));
}

}  // namespace
}  // namespace vorel::tessellate
