#include "tessellate/triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "tessellate/tessellate_fixtures.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::dim3::Frame;
using geometry::dim3::Surface;

constexpr double pi = std::numbers::pi;

Surface xy_plane() { return geometry::dim3::Plane{Frame::xyz()}; }
using fixtures::box;
PlaneLoop reversed(PlaneLoop loop) {
    std::reverse(loop.begin(), loop.end());
    return loop;
}

double triangle_area(const PlaneLoop& loop, const TriangleIndices& t) {
    return signed_area({loop[t[0]], loop[t[1]], loop[t[2]]});
}

// The triangles use every position of the loop, wind counter-clockwise and
// cover exactly `area`.
void expect_tiles(const PlaneLoop& loop, const std::vector<TriangleIndices>& triangles, double area) {
    double total = 0.0;
    std::vector<bool> used(loop.size(), false);
    for (const TriangleIndices& t : triangles) {
        EXPECT_GE(triangle_area(loop, t), 0.0);
        total += triangle_area(loop, t);
        for (std::size_t i : t) used[i] = true;
    }
    EXPECT_NEAR(total, area, 1e-12);
    EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool u) { return u; }));
}

TEST(CleanLoop, DropsRepeatsAndPointsThatAddNothing) {
    struct Row {
        std::string name;
        Surface surface;
        PlaneLoop loop;
        PlaneLoop cleaned;
    };
    const Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 1.0};
    const std::vector<Row> rows{
        {"square with closing point and side midpoint",
         xy_plane(),
         {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         box(0, 0, 1, 1)},
        // The middle of the u side bulges off the chord between its
        // neighbours; the middle of the straight v side does not.
        {"cylinder keeps the bulge",
         cylinder,
         {{0, 0}, {pi / 2, 0}, {pi, 0}, {pi, 0.5}, {pi, 1}, {0, 1}},
         {{0, 0}, {pi / 2, 0}, {pi, 0}, {pi, 1}, {0, 1}}},
        {"long spike keeps its tip",
         xy_plane(),
         {{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 1 + 1e-4}, {0.5, 1}, {0, 1}},
         {{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 1 + 1e-4}, {0.5, 1}, {0, 1}}},
        {"repeats inside the loop",
         xy_plane(),
         {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1 + 1e-10}, {0, 1}},
         box(0, 0, 1, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(clean_loop(row.surface, row.loop), row.cleaned);
    }
}

TEST(CleanLoop, ShortSpikeLosesItsTip) {
    const PlaneLoop cleaned = clean_loop(xy_plane(),
                                         {{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 1 + 1e-5}, {0.5, 1}, {0, 1}});
    EXPECT_TRUE(std::none_of(cleaned.begin(), cleaned.end(), [](Point2 p) { return p.y > 1.0; }));
    EXPECT_NEAR(signed_area(cleaned), 1.0, 1e-12);
}

TEST(SegmentsIntersectStrict, TellsTouchingFromSharingAnEnd) {
    struct Row {
        std::string name;
        Point2 p1, q1, p2, q2;
        bool intersects;
    };
    const std::vector<Row> rows{
        {"shared end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, false},
        {"shared end within 1e-9", {0, 0}, {1, 0}, {1, 1e-10}, {2, 1}, false},
        {"T-junction", {0, 0}, {2, 0}, {1, 0}, {1, 1}, true},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"proper crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"apart on one line", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"would cross beyond an end", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(segments_intersect_strict(row.p1, row.q1, row.p2, row.q2), row.intersects);
        EXPECT_EQ(segments_intersect_strict(row.p2, row.q2, row.p1, row.q1), row.intersects);
    }
}

TEST(BuildSimplePolygon, BridgesAHoleIntoOneLoopThatClipsIntoTriangles) {
    const auto merged = build_simple_polygon(xy_plane(), reversed(box(0, 0, 3, 3)), {box(1, 1, 2, 2)});
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->size(), 10u);
    EXPECT_NEAR(signed_area(*merged), 8.0, 1e-12);
    // The hole's rightmost point (largest u, then smallest v) starts the
    // bridge, to the nearest outer corner.
    const auto m = std::find(merged->begin(), merged->end(), Point2{2, 1});
    ASSERT_NE(m, merged->end());
    EXPECT_EQ(std::count(merged->begin(), merged->end(), Point2{2, 1}), 2);
    EXPECT_EQ(std::count(merged->begin(), merged->end(), Point2{3, 0}), 2);
    const auto triangles = ear_clip(*merged);
    ASSERT_TRUE(triangles.has_value());
    EXPECT_EQ(triangles->size(), 8u);
    expect_tiles(*merged, *triangles, 8.0);
}

TEST(BuildSimplePolygon, JoinsTheRightmostHoleFirst) {
    const auto merged = build_simple_polygon(xy_plane(), box(0, 0, 6, 3), {box(1, 1, 2, 2), reversed(box(4, 1, 5, 2))});
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->size(), 4u + 4u + 2u + 4u + 2u);
    // The left hole, joined second, reaches the right hole's corner (4, 1).
    bool bridged = false;
    for (std::size_t i = 0; i < merged->size(); ++i) {
        const Point2 a = (*merged)[i];
        const Point2 b = (*merged)[(i + 1) % merged->size()];
        if (a == Point2{4, 1} && b == Point2{2, 1}) bridged = true;
    }
    EXPECT_TRUE(bridged);
    const auto triangles = ear_clip(*merged);
    ASSERT_TRUE(triangles.has_value());
    EXPECT_EQ(triangles->size(), merged->size() - 2);
    expect_tiles(*merged, *triangles, 16.0);
}

TEST(BuildSimplePolygon, FailsWhenTheOuterLoopCleansBelowThreePoints) {
    EXPECT_FALSE(build_simple_polygon(xy_plane(), {{0, 0}, {1, 0}, {2, 0}}, {}).has_value());
    EXPECT_FALSE(build_simple_polygon(xy_plane(), {{0, 0}, {0, 0}, {1, 1}}, {}).has_value());
}

TEST(EarClip, CutsConvexAndConcaveLoopsIntoTheirArea) {
    struct Row {
        std::string name;
        PlaneLoop loop;
        double area;
    };
    const std::vector<Row> rows{
        {"square", box(0, 0, 2, 1), 2.0},
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3.0},
        {"comb", {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 8.0},
        // A point on a straight side leaves a triangle without area.
        {"collinear side point", {{0, 0}, {1, 0}, {2, 0}, {1, 1}}, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto triangles = ear_clip(row.loop);
        ASSERT_TRUE(triangles.has_value());
        EXPECT_EQ(triangles->size(), row.loop.size() - 2);
        expect_tiles(row.loop, *triangles, row.area);
    }
}

TEST(EarClip, FailsOnAClockwiseLoopWithoutCollinearCorner) {
    EXPECT_FALSE(ear_clip(reversed(box(0, 0, 1, 1))).has_value());
    EXPECT_FALSE(ear_clip({{0, 0}, {1, 0}}).has_value());
}

}  // namespace
}  // namespace vorel::tessellate
