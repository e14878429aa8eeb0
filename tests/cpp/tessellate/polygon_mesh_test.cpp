#include "tessellate/polygon_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "tessellate/face.h"
#include "tessellate/grid.h"
#include "tessellate/tessellate_fixtures.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::dim3::Frame;
using geometry::dim3::Surface;

constexpr double pi = std::numbers::pi;

Surface xy_plane() { return geometry::dim3::Plane{Frame::xyz()}; }
using fixtures::box;
using fixtures::edge_uses;
using fixtures::mesh_area;

std::set<std::pair<double, double>> uv_of(const FaceMesh& mesh, std::size_t from, std::size_t to) {
    std::set<std::pair<double, double>> points;
    for (std::size_t i = from; i < to; ++i) points.insert({mesh.positions[i].x, mesh.positions[i].y});
    return points;
}

TEST(ClippedPolygonMesh, PlanarPolygonIsItsEarClipping) {
    for (std::size_t k : {3u, 5u, 12u}) {
        SCOPED_TRACE(k);
        PlaneLoop polygon;
        for (std::size_t i = 0; i < k; ++i) {
            const double a = 2.0 * pi * static_cast<double>(i) / static_cast<double>(k);
            polygon.push_back({2.0 * std::cos(a), 2.0 * std::sin(a)});
        }
        const auto mesh = slabbed_polygon_mesh(xy_plane(), polygon, {}, 1e-9, true, {64, 32}, {}, {});
        ASSERT_TRUE(mesh.has_value());
        EXPECT_EQ(mesh->positions.size(), k);
        EXPECT_EQ(mesh->indices.size(), 3 * (k - 2));
        EXPECT_NEAR(mesh_area(*mesh), signed_area(polygon), 1e-12);
        // The vertices are the polygon's own points, lifted.
        std::set<std::pair<double, double>> expected;
        for (Point2 p : polygon) expected.insert({p.x, p.y});
        EXPECT_EQ(uv_of(*mesh, 0, k), expected);
        for (std::size_t i = 0; i < k; ++i) {
            EXPECT_EQ(mesh->positions[i].z, 0.0);
            EXPECT_EQ(mesh->normals[i], (geometry::Vector3{0, 0, 1}));
        }
    }
}

// Small faces that are not thin mesh, whatever their area: the cap that a
// bar's wall cuts off a disc 1e-7 under the disc's rim (a segment 4.9e-4
// long and 1e-7 high, 3.3e-11 mm^2) and a square 1e-6 wide.
TEST(ClippedPolygonMesh, SmallFacesThatAreNotThinMesh) {
    PlaneLoop cap;
    const double half = std::sqrt(0.6e-7);
    for (int i = 0; i <= 16; ++i) {
        const double y = half - 2.0 * half * i / 16.0;
        cap.push_back({y, std::sqrt(0.09 - y * y) - (0.3 - 1e-7)});
    }
    for (const PlaneLoop& loop : {cap, box(0, 0, 1e-6, 1e-6)}) {
        const auto mesh = clipped_polygon_mesh(xy_plane(), loop, {}, 1e-9, true, {});
        ASSERT_TRUE(mesh.has_value());
        EXPECT_GT(signed_area(loop), 0.0);
        EXPECT_NEAR(mesh_area(*mesh), signed_area(loop), 1e-9 * signed_area(loop));
    }
}

// The sliver that a block's side cuts off a wall of radius 0.5 right under
// its top rim, in the wall's chart: the rim's row through three points
// 1.55e-3 rad long, the section's point 5e-7 below its middle (3.9e-10 in
// the chart, below the clipping's area tolerance). Its mesh keeps the four
// points, each side of the loop used once: the rim's two sides are the
// chords its top face takes there. (A flat triangle cut along the rim had
// its chord split into points that no other face takes.)
TEST(ClippedPolygonMesh, AWallSliverBelowTheAreaToleranceKeepsItsSides) {
    const Surface wall = geometry::dim3::Cylinder{Frame::xyz(), 0.5};
    const PlaneLoop loop{{1.5715709234832991, 1.0},
                         {1.5707963267969891, 1.0},
                         {1.570021730106494, 1.0},
                         {1.5707963267969882, 1.0 - 5e-7}};
    ASSERT_GT(signed_area(loop), 0.0);
    ASSERT_LT(signed_area(loop), 1e-9);
    const auto mesh = clipped_polygon_mesh(wall, loop, {}, 1e-9, true, {});
    ASSERT_TRUE(mesh.has_value());
    EXPECT_EQ(mesh->positions.size(), loop.size());
    ASSERT_EQ(mesh->indices.size(), 6U);
    const auto uses = edge_uses(*mesh);
    EXPECT_EQ(uses.size(), 5U);
    int sides = 0;
    for (const auto& [edge, count] : uses) sides += count == 1 ? 1 : 0;
    EXPECT_EQ(sides, 4);
    // Both triangles stand out of the rim's plane: none lies flat along it.
    for (std::size_t t = 0; t < 6; t += 3) {
        const auto z = [&](std::size_t k) { return mesh->positions[mesh->indices[t + k]].z; };
        EXPECT_FALSE(z(0) == 1.0 && z(1) == 1.0 && z(2) == 1.0);
    }
}

TEST(ClippedPolygonMesh, ClearedOrientationTurnsTheMeshOver) {
    auto kept = clipped_polygon_mesh(xy_plane(), box(0, 0, 1, 1), {}, 1e-9, true, {});
    auto turned = clipped_polygon_mesh(xy_plane(), box(0, 0, 1, 1), {}, 1e-9, false, {});
    ASSERT_TRUE(kept.has_value());
    ASSERT_TRUE(turned.has_value());
    turn_over(*turned);
    EXPECT_EQ(*turned, *kept);
}

// A 1000 x 1.5e-12 rectangle with 100 points along each long side.
PlaneLoop thin_sliver() {
    PlaneLoop loop;
    for (int i = 0; i <= 100; ++i) loop.push_back({10.0 * i, 0.0});
    for (int i = 100; i >= 0; --i) loop.push_back({10.0 * i, 1.5e-12});
    return loop;
}

TEST(ClippedPolygonMesh, ReportsPolygonsWithoutAreaOrSimpleForm) {
    struct Row {
        std::string name;
        PlaneLoop outer;
        std::vector<PlaneLoop> holes;
        TessellateError error;
    };
    const std::vector<Row> rows{
        {"two points", {{0, 0}, {1, 0}}, {}, TessellateError::EmptyBoundary},
        {"area 1e-10", {{0, 0}, {1, 0}, {1, 1e-10}, {0, 1e-10}}, {}, TessellateError::EmptyBoundary},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, {}, TessellateError::EmptyBoundary},
        // Area 1.5e-9, but every corner turns by less than 1e-9: cleaning
        // leaves nothing to triangulate.
        {"thin sliver", thin_sliver(), {}, TessellateError::NotSimplePolygon},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto mesh = clipped_polygon_mesh(xy_plane(), row.outer, row.holes, 1e-9, true, {});
        ASSERT_FALSE(mesh.has_value());
        EXPECT_EQ(mesh.error(), row.error);
    }
}

// The mesh's points strictly inside the rectangle [0, w] x [0, h] of the
// flat patch, in the order of the positions.
std::vector<std::pair<double, double>> inner_points(const FaceMesh& mesh, double w, double h) {
    std::vector<std::pair<double, double>> points;
    for (const Point3& p : mesh.positions) {
        if (p.x > 0.0 && p.x < w && p.y > 0.0 && p.y < h) points.emplace_back(p.x, p.y);
    }
    return points;
}

TEST(SlabbedPolygonMesh, CutsSlabsHalfAStepBeforeTheDomain) {
    // One knot per unit, so a grid step is 1 both ways.
    const Surface patch = fixtures::unit_knot_patch(4, 4);
    // Four slabs of 0.5, 1, 1 and 0.5 steps along u: the lines at u = 0.5,
    // 1.5 and 2.5 meet only the rectangle's own sides, where their points
    // are taken out again, so the mesh keeps just the four corners.
    const auto flat = slabbed_polygon_mesh(patch, box(0, 0, 3, 0.5), {}, 1e-9, true, {8, 8}, {}, {});
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(uv_of(*flat, 0, flat->positions.size()),
              (std::set<std::pair<double, double>>{{0, 0}, {3, 0}, {3, 0.5}, {0, 0.5}}));
    EXPECT_EQ(flat->indices.size(), 6u);
    EXPECT_NEAR(mesh_area(*flat), 1.5, 1e-12);
    // Both ways: the lines cross inside at u = 0.5, 1.5, 2.5 and v = 0.5,
    // 1.5, half a step off the rectangle's least corner.
    const auto both = slabbed_polygon_mesh(patch, box(0, 0, 3, 2), {}, 1e-9, true, {8, 8}, {}, {});
    ASSERT_TRUE(both.has_value());
    const auto inner = inner_points(*both, 3, 2);
    EXPECT_EQ(
        (std::set<std::pair<double, double>>(inner.begin(), inner.end())),
        (std::set<std::pair<double, double>>{{0.5, 0.5}, {1.5, 0.5}, {2.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {2.5, 1.5}}));
    EXPECT_EQ(uv_of(*both, 0, both->positions.size()).size(), 10u);
    EXPECT_NEAR(mesh_area(*both), 6.0, 1e-12);
    // One closed disc: the rectangle's sides, one segment each, are the
    // only edges used once.
    std::size_t open = 0;
    for (const auto& [edge, uses] : edge_uses(*both)) {
        ASSERT_LE(uses, 2);
        if (uses == 1) ++open;
    }
    EXPECT_EQ(open, 4u);
}

// A loop meshed in two parts (as a band cut where its rims touch) whose
// parts share a side that no edge holds (a copy of the band's bridge,
// which slab lines cut for good): each part alone lays its lines from its
// own least corner, and the side's points differ; laid over the whole
// loop, both parts put the same points on it, so the meshes join there.
TEST(SlabbedPolygonMesh, PartsOfALoopShareTheLinesLaidOverTheWhole) {
    const Surface patch = fixtures::unit_knot_patch(4, 4);
    const PlaneLoop whole{{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    const PlaneLoop left{{0, 0}, {1.2, 0}, {1.7, 2}, {0, 2}};
    const PlaneLoop right{{1.2, 0}, {3, 0}, {3, 2}, {1.7, 2}};
    const Point2 low{1.2, 0};
    const Point2 high{1.7, 2};
    PinnedPoints pinned(true);
    for (const Point2& p : whole) pinned.pin(p, {p.x, p.y, 0.0});
    for (const Point2& p : {low, high}) pinned.pin(p, {p.x, p.y, 0.0});
    for (const PlaneLoop* part : {&left, &right}) {
        for (std::size_t i = 0; i < part->size(); ++i) {
            const Point2 a = (*part)[i];
            const Point2 b = (*part)[(i + 1) % part->size()];
            if (!((a == low && b == high) || (a == high && b == low))) pinned.pin_chord(a, b);
        }
    }
    pinned.note_bridge(low, high);
    // The points of the mesh on the shared side, ends included.
    const auto on_side = [&](const FaceMesh& mesh) {
        std::set<std::pair<double, double>> points;
        for (const Point3& p : mesh.positions) {
            const double along = (p.y - low.y) / (high.y - low.y);
            if (along >= 0.0 && along <= 1.0 && std::fabs(p.x - (low.x + along * (high.x - low.x))) < 1e-12) {
                points.insert({p.x, p.y});
            }
        }
        return points;
    };
    const auto mesh_of = [&](const PlaneLoop& part, const PlaneLoop* lines_over) {
        return slabbed_polygon_mesh(patch, part, {}, 1e-9, true, {8, 8}, {}, {}, &pinned, std::nullopt, lines_over);
    };
    const auto left_alone = mesh_of(left, nullptr);
    const auto right_alone = mesh_of(right, nullptr);
    ASSERT_TRUE(left_alone.has_value() && right_alone.has_value());
    ASSERT_NE(on_side(*left_alone), on_side(*right_alone));
    const auto left_part = mesh_of(left, &whole);
    const auto right_part = mesh_of(right, &whole);
    ASSERT_TRUE(left_part.has_value() && right_part.has_value());
    const auto shared = on_side(*left_part);
    EXPECT_EQ(shared, on_side(*right_part));
    // The whole loop's line u = 1.5 crosses the side at v = 1.2.
    EXPECT_TRUE(std::ranges::any_of(shared, [](const auto& p) {
        return std::fabs(p.first - 1.5) < 1e-12 && std::fabs(p.second - 1.2) < 1e-12;
    }));
    EXPECT_NEAR(mesh_area(*left_part) + mesh_area(*right_part), 6.0, 1e-12);
}

// The chart of a band on the torus (1.5, 0.5) between two loops that wind
// once round its axis (as two tori's sections leave it): its rims along the
// rows v0 and v1 = v0 + 3 pi/2 + `rise`, sampled as edges' polylines, and
// its bridge's two copies a period apart along u, slanting as the grid's
// diagonal (pi/32 along u and pi/16 along v a step), so that the lines
// along u cross them within a rounding of the grid's corners. Laid half a
// step off the rim, the lines along v passed those crossings closer than
// they may pass the loop's own points: the cutter moved some onto the line
// on one copy and cut a sliver a rounding wide off beside them on the
// other, so the copies were cut at points about 1e-9 apart, which do not
// weld, or a slab's cut failed. Welded, the mesh is open along its rims
// alone and holds the band's area.
TEST(SlabbedPolygonMesh, BridgeCopiesAlongTheGridsDiagonalWeldIntoOne) {
    struct Row {
        std::string name;
        double v0;
        double rise;
    };
    const std::vector<Row> rows{
        {"from the top circle", pi / 2.0, 0.0},
        {"2e-9 steeper", pi / 2.0, 2e-9},
        {"2e-9 flatter", pi / 2.0, -2e-9},
        {"4e-9 steeper", pi / 2.0 - 1e-9, 4e-9},
    };
    const double major = 1.5;
    const double minor = 0.5;
    const Surface torus = geometry::dim3::Torus{Frame::xyz(), major, minor};
    constexpr std::size_t samples = 64;
    const double slant = 0.75 * pi;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double v1 = row.v0 + 2.0 * slant + row.rise;
        PlaneLoop band;
        PinnedPoints pinned(true);
        for (std::size_t k = 0; k <= samples; ++k) {
            band.push_back({2.0 * pi * static_cast<double>(k) / samples, row.v0});
        }
        for (std::size_t k = 0; k <= samples; ++k) {
            band.push_back({2.0 * pi + slant - 2.0 * pi * static_cast<double>(k) / samples, v1});
        }
        for (const Point2& p : band) pinned.pin(p, torus.point_at(p.x, p.y));
        for (std::size_t i = 0; i < band.size(); ++i) {
            const Point2 a = band[i];
            const Point2 b = band[(i + 1) % band.size()];
            if (i == samples || i + 1 == band.size()) {
                pinned.note_bridge(a, b);
            } else {
                pinned.pin_chord(a, b, true);
            }
        }
        const auto mesh = slabbed_polygon_mesh(torus, band, {}, 1e-3, true, {64, 32}, {}, {}, &pinned);
        ASSERT_TRUE(mesh.has_value()) << display(mesh.error());
        const FaceMesh welded = weld_vertices(*mesh);
        std::size_t open = 0;
        for (const auto& [edge, uses] : edge_uses(welded)) {
            ASSERT_LE(uses, 2);
            if (uses == 1) ++open;
        }
        EXPECT_EQ(open, 2 * samples);
        // Each row of the band spans a period along u.
        const double area = 2.0 * pi * minor * (major * (v1 - row.v0) + minor * (std::sin(v1) - std::sin(row.v0)));
        EXPECT_NEAR(mesh_area(welded), area, 1e-2 * area);
    }
}

// A slab line that passes a corner 1e-5 short of it cuts off a sliver of
// about 2e-11 (a thousandth of what a whole face may enclose): it is meshed
// with the rest, and the line's points on the sides are taken out again.
TEST(SlabbedPolygonMesh, MeshesTheSliverALineCutsOffNearACorner) {
    const Surface patch = fixtures::unit_knot_patch(4, 4);
    // Lines at u = 0.5, 1.5 and 2.5; the corner lies at u = 2.50001.
    const PlaneLoop triangle{{0, 0}, {2.50001, 0}, {0, 1}};
    const auto mesh = slabbed_polygon_mesh(patch, triangle, {}, 1e-9, true, {8, 8}, {}, {});
    ASSERT_TRUE(mesh.has_value()) << display(mesh.error());
    EXPECT_NEAR(mesh_area(*mesh), signed_area(triangle), 1e-12);
    std::size_t open = 0;
    for (const auto& [edge, uses] : edge_uses(*mesh)) {
        ASSERT_LE(uses, 2);
        if (uses == 1) ++open;
    }
    EXPECT_EQ(open, 3u);
}

TEST(SlabbedPolygonMesh, SlicesAlongTheDirectionOfMoreStepsFirst) {
    struct Row {
        std::string name;
        PlaneLoop outer;
        double w;
        double h;
        // The points inside, in the order the slabs reach them.
        std::vector<std::pair<double, double>> inner;
    };
    const std::vector<Row> rows{
        // Wider in u: u slabs, each cut along v, so the lines' crossings come
        // column by column.
        {"more steps in u",
         box(0, 0, 3, 2),
         3,
         2,
         {{0.5, 0.5}, {0.5, 1.5}, {1.5, 0.5}, {1.5, 1.5}, {2.5, 0.5}, {2.5, 1.5}}},
        // A tie goes to v: row by row.
        {"tie", box(0, 0, 2, 2), 2, 2, {{0.5, 0.5}, {1.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}}},
    };
    const Surface patch = fixtures::unit_knot_patch(4, 4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto mesh = slabbed_polygon_mesh(patch, row.outer, {}, 1e-9, true, {8, 8}, {}, {});
        ASSERT_TRUE(mesh.has_value());
        EXPECT_EQ(inner_points(*mesh, row.w, row.h), row.inner);
        EXPECT_NEAR(mesh_area(*mesh), signed_area(row.outer), 1e-12);
    }
}

TEST(SlabbedPolygonMesh, AFailedCutIsNotASimplePolygon) {
    struct Row {
        std::string name;
        PlaneLoop outer;
    };
    const std::vector<Row> rows{
        // Its halves wind opposite ways; the cut at u = 0.5 cannot close.
        {"bow tie", {{0, 0}, {2, 1}, {2, 0}, {0, 1}}},
        // One side would cross three million slab lines.
        {"three million steps", box(0, 0, 3e6, 0.5)},
    };
    const Surface patch = fixtures::unit_knot_patch(4, 4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto mesh = slabbed_polygon_mesh(patch, row.outer, {}, 1e-9, true, {8, 8}, {}, {});
        ASSERT_FALSE(mesh.has_value());
        EXPECT_EQ(mesh.error(), TessellateError::NotSimplePolygon);
    }
}

// The rectangle [u0, u1] x [v0, v1] with its sides sampled every `step`
// or closer, counter-clockwise.
PlaneLoop sampled_box(double u0, double v0, double u1, double v1, double step) {
    PlaneLoop loop;
    const auto side = [&](Point2 a, Point2 b) {
        const int n = static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / step));
        for (int i = 0; i < n; ++i) {
            const double f = static_cast<double>(i) / n;
            loop.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
        }
    };
    side({u0, v0}, {u1, v0});
    side({u1, v0}, {u1, v1});
    side({u1, v1}, {u0, v1});
    side({u0, v1}, {u0, v0});
    return loop;
}

// A patch of the unit sphere with a hole, its sides sampled finely as
// edge polylines would be, meshed whole: refinement adds points, but only
// inside.
struct SpherePatch {
    Surface sphere = geometry::dim3::Sphere{Frame::xyz(), 1.0};
    PlaneLoop outer = sampled_box(0.0, -0.6, 1.6, 0.6, 0.05);
    PlaneLoop hole = sampled_box(0.6, -0.2, 1.0, 0.2, 0.05);
    double tolerance = 1e-4;
};

TEST(RefineToSurface, SplitsInnerEdgesWithoutCracksAndKeepsTheBoundary) {
    const SpherePatch patch;
    const auto mesh = clipped_polygon_mesh(patch.sphere, patch.outer, {patch.hole}, patch.tolerance, true, {});
    ASSERT_TRUE(mesh.has_value());
    const std::size_t loop_points = patch.outer.size() + patch.hole.size();
    EXPECT_GT(mesh->positions.size(), loop_points);
    for (const Point3& p : mesh->positions) EXPECT_NEAR(geometry::distance(p, {0, 0, 0}), 1.0, 1e-12);
    // The sides of the two loops are used once each and are not split;
    // every other edge is shared by two triangles with the same ends.
    std::set<std::pair<double, double>> corners;
    for (const PlaneLoop* loop : {&patch.outer, &patch.hole}) {
        for (Point2 p : *loop) corners.insert({p.x, p.y});
    }
    const auto chart = [&](std::uint32_t i) {
        const auto uv = patch.sphere.param_at(mesh->positions[i]).value();
        return std::pair{uv.x, uv.y};
    };
    int boundary_edges = 0;
    for (const auto& [edge, uses] : edge_uses(*mesh)) {
        ASSERT_LE(uses, 2);
        if (uses == 1) {
            ++boundary_edges;
            // Both ends are loop corners.
            for (std::uint32_t end : {edge.first, edge.second}) {
                const auto [u, v] = chart(end);
                EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                                        [&](const auto& c) {
                                            return std::fabs(c.first - u) < 1e-9 && std::fabs(c.second - v) < 1e-9;
                                        }))
                    << u << ", " << v;
            }
        }
    }
    EXPECT_EQ(boundary_edges, static_cast<int>(loop_points));
    // The sphere's patch minus its hole, by the integral of cos v.
    const double area = 1.6 * (2.0 * std::sin(0.6)) - 0.4 * (2.0 * std::sin(0.2));
    EXPECT_NEAR(mesh_area(*mesh), area, 2e-3 * area);
}

TEST(SlabbedPolygonMesh, RefinesTheEdgesAlongItsCutLinesLikeInnerEdges) {
    // The slab cuts run across a patch of the unit sphere along latitudes
    // and meridians, whose chords between two crossings sag by far more
    // than the tolerance: the pieces of the cut lines are inner edges, split
    // until their middles lie within the tolerance of the surface, and only
    // the loops' own sides stay as they are.
    const Surface sphere = geometry::dim3::Sphere{Frame::xyz(), 1.0};
    const double tolerance = 1e-4;
    const GridCounts counts{8, 8};
    const UvSteps step = grid_steps(sphere, counts);
    struct Row {
        std::string name;
        PlaneLoop outer;
        std::vector<PlaneLoop> holes;
    };
    const std::vector<Row> rows{
        {"patch", sampled_box(0.0, -0.6, 1.6, 0.6, 0.02), {}},
        {"patch with hole", sampled_box(0.0, -0.6, 1.6, 0.6, 0.02), {sampled_box(0.6, -0.2, 1.0, 0.2, 0.02)}},
    };
    // Whether x lies on a cut line: they are a step apart, the first half a
    // step before the patch.
    const auto on_line = [](double x, double first, double width) {
        const double k = std::round((x - first) / width);
        return std::fabs(x - (first + k * width)) < 1e-9;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto mesh = slabbed_polygon_mesh(sphere, row.outer, row.holes, tolerance, true, counts, {}, {});
        ASSERT_TRUE(mesh.has_value());
        int cut_edges = 0;
        for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            for (std::size_t e = 0; e < 3; ++e) {
                const Point3& a = mesh->positions[mesh->indices[t + e]];
                const Point3& b = mesh->positions[mesh->indices[t + (e + 1) % 3]];
                const Point2 pa = sphere.param_at(a).value();
                const Point2 pb = sphere.param_at(b).value();
                const bool along_u = on_line(pa.x, -0.5 * step.u, step.u) && on_line(pb.x, -0.5 * step.u, step.u);
                const bool along_v = on_line(pa.y, -0.6 - 0.5 * step.v, step.v) &&
                                     on_line(pb.y, -0.6 - 0.5 * step.v, step.v);
                if (!along_u && !along_v) continue;
                ++cut_edges;
                const Point3 middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
                EXPECT_LE(1.0 - geometry::distance(middle, {0, 0, 0}), tolerance)
                    << pa.x << ", " << pa.y << " to " << pb.x << ", " << pb.y;
            }
        }
        EXPECT_GT(cut_edges, 0);
    }
}

TEST(SlabbedPolygonMesh, BallBandBetweenPoleRowsMeshesLikeTheBallsGrid) {
    // A whole turn of the unit ball between the rows a grid step short of
    // its poles, as a face with holes under no meridian lays it out: slabbed
    // by the ball's grid rows as well as along u, it takes about the
    // triangles of the ball's own grid (slabs a meridian long are refined
    // into several times as many), and its inner edges keep within the
    // grid's sag.
    const Surface sphere = geometry::dim3::Sphere{Frame::xyz(), 1.0};
    const GridCounts counts{64, 32};
    const double step = pi / 32.0;
    const PlaneLoop band = sampled_box(0.0, -0.5 * pi + step, 2.0 * pi, 0.5 * pi - step, step);
    const double tolerance = grid_sag(sphere, band, counts);
    const auto mesh = slabbed_polygon_mesh(sphere, band, {}, tolerance, true, counts, {}, {}, nullptr, step);
    ASSERT_TRUE(mesh.has_value());
    const std::size_t grid_triangles = surface_grid_over_bounds(sphere, sphere.domain(), true, counts).indices.size() /
                                       3;
    EXPECT_LE(mesh->indices.size() / 3, 2 * grid_triangles);
    EXPECT_NEAR(mesh_area(*mesh), 4.0 * pi * std::cos(step), 0.01 * 4.0 * pi);
    for (const auto& [edge, uses] : edge_uses(*mesh)) {
        if (uses < 2) continue;
        const Point3& a = mesh->positions[edge.first];
        const Point3& b = mesh->positions[edge.second];
        const Point3 middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
        EXPECT_LE(1.0 - geometry::distance(middle, {0, 0, 0}), tolerance);
    }
}

TEST(RefineToSurface, SplitsAnInnerEdgeThatStraysFromTheSurface) {
    // Two triangles of the sphere whose shared diagonal sags by far more
    // than the tolerance; the outer sides are boundary.
    const SpherePatch patch;
    const Point2 a{0.0, -0.6}, b{0.5, -0.6}, c{0.5, 0.6}, d{0.0, 0.6};
    const std::vector<PlaneTriangle> triangles{{a, b, c}, {a, c, d}};
    PlaneEdgeSet boundary{edge_key(a, b), edge_key(b, c), edge_key(c, d), edge_key(d, a)};
    const auto refined = refine_to_surface(triangles, boundary, patch.sphere, patch.tolerance);
    ASSERT_GT(refined.size(), triangles.size());
    // The diagonal's midpoint is now a corner, and every triangle keeps its
    // counter-clockwise turn.
    const Point2 m{(a.x + c.x) * 0.5, (a.y + c.y) * 0.5};
    bool has_middle = false;
    double total = 0.0;
    for (const PlaneTriangle& t : refined) {
        EXPECT_GT(signed_area({t[0], t[1], t[2]}), 0.0);
        total += signed_area({t[0], t[1], t[2]});
        has_middle = has_middle || std::find(t.begin(), t.end(), m) != t.end();
    }
    EXPECT_TRUE(has_middle);
    EXPECT_NEAR(total, 0.5 * 1.2, 1e-12);
}

TEST(RefineToSurface, NothingToSplitLeavesTheTrianglesAsTheyAre) {
    const std::vector<PlaneTriangle> triangles{{Point2{0, 0}, Point2{5, 0}, Point2{5, 5}},
                                               {Point2{0, 0}, Point2{5, 5}, Point2{0, 5}}};
    EXPECT_EQ(refine_to_surface(triangles, {}, xy_plane(), 1e-9), triangles);
}

}  // namespace
TEST(ClippedPolygonMesh, MeshesDoNotDependOnThePolygonsMeshedBefore) {
    // The meshing keeps its tables and buffers between calls (a face cut
    // into slabs hands each slab's buffers on to the next): the same
    // polygons on different surfaces, a large mesh and small ones, whole and
    // in slabs, meshed in one order and then in the other, give the same
    // meshes.
    const SpherePatch patch;
    struct Row {
        std::string name;
        Surface surface;
        PlaneLoop outer;
        std::vector<PlaneLoop> holes;
        double tolerance;
        bool slabbed = false;
    };
    const std::vector<Row> rows{
        {"sphere patch with hole", patch.sphere, patch.outer, {patch.hole}, patch.tolerance},
        {"sphere patch in slabs", patch.sphere, patch.outer, {patch.hole}, patch.tolerance, true},
        {"plane under the same loops", xy_plane(), patch.outer, {patch.hole}, patch.tolerance},
        {"fine sphere patch", patch.sphere, sampled_box(0.0, -0.4, 1.0, 0.4, 0.05), {}, 3e-5},
        {"small sphere patch in slabs", patch.sphere, box(0.1, 0.1, 0.5, 0.5), {}, 1e-5, true},
        {"small sphere patch", patch.sphere, box(0.1, 0.1, 0.3, 0.3), {}, 1e-5},
    };
    const auto mesh_of = [](const Row& row) {
        if (row.slabbed) {
            return slabbed_polygon_mesh(row.surface, row.outer, row.holes, row.tolerance, true, {8, 8}, {}, {});
        }
        return clipped_polygon_mesh(row.surface, row.outer, row.holes, row.tolerance, true, {});
    };
    std::vector<FaceMesh> forward;
    for (const Row& row : rows) {
        auto mesh = mesh_of(row);
        ASSERT_TRUE(mesh.has_value()) << row.name;
        forward.push_back(std::move(*mesh));
    }
    EXPECT_GT(forward[3].positions.size(), std::size_t{1} << 15) << "large enough to be let go after use";
    for (std::size_t i = rows.size(); i-- > 0;) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const auto mesh = mesh_of(row);
        ASSERT_TRUE(mesh.has_value());
        EXPECT_EQ(*mesh, forward[i]);
        // On the unit sphere a vertex's normal is its position.
        if (row.surface.get_if<geometry::dim3::Sphere>() == nullptr) continue;
        ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
        for (std::size_t v = 0; v < mesh->positions.size(); ++v) {
            const Point3& p = mesh->positions[v];
            const geometry::Vector3& n = mesh->normals[v];
            EXPECT_NEAR(n.x, p.x, 1e-12);
            EXPECT_NEAR(n.y, p.y, 1e-12);
            EXPECT_NEAR(n.z, p.z, 1e-12);
        }
    }
    for (const Point3& p : forward[2].positions) EXPECT_EQ(p.z, 0.0);
}

}  // namespace vorel::tessellate
