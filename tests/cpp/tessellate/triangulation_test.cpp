#include "tessellate/triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/cylinder.h"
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

// Where two straight edges of a face meet in line, the face across either
// edge has their common vertex in its mesh: the polygon keeps it (pinned to
// its model point) and the ear clipping makes it a corner of a triangle,
// while an unpinned point in line (a cut's) still goes.
TEST(CleanLoop, KeepsPinnedPointsInLine) {
    const PlaneLoop l_shape{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    PinnedPoints pinned(false);
    for (const Point2& p : l_shape) {
        if (p.x != 1.0) pinned.pin(p, {p.x, p.y, 0.0});
    }
    const auto merged = build_simple_polygon(xy_plane(), l_shape, {}, &pinned);
    ASSERT_TRUE(merged.has_value());
    const PlaneLoop kept{{0, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {0, 2}, {0, 1}};
    EXPECT_EQ(*merged, kept);
    const auto triangles = ear_clip(*merged);
    ASSERT_TRUE(triangles.has_value());
    ASSERT_EQ(triangles->size(), kept.size() - 2);
    // Every point a corner, no triangle of zero area, area 3 + 2 - 0 = 5.
    expect_tiles(*merged, *triangles, 5.0);
    for (const TriangleIndices& t : *triangles) EXPECT_GT(triangle_area(*merged, t), 1e-9);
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
        EXPECT_EQ(segments_intersect_within_length(row.p1, row.q1, row.p2, row.q2), row.intersects);
        EXPECT_EQ(segments_intersect_within_length(row.p2, row.q2, row.p1, row.q1), row.intersects);
    }
}

// The sides on either side of a neck 1e-8 wide, each about 0.016 long,
// meet within 1e-9 of an area, and lie apart within 1e-9 of a length;
// sides 5e-10 apart and sides that cross still meet.
TEST(SegmentsIntersectWithinLength, TakesTheToleranceAsALengthOffShortSides) {
    const Point2 a{-0.0157, -4.07e-5}, b{0, -5e-9}, c{0, 5e-9}, d{-0.0157, 4.07e-5};
    EXPECT_TRUE(segments_intersect_strict(a, b, c, d));
    EXPECT_FALSE(segments_intersect_within_length(a, b, c, d));
    EXPECT_FALSE(segments_intersect_within_length(c, d, a, b));
    struct Row {
        std::string name;
        Point2 p1, q1, p2, q2;
    };
    const std::vector<Row> meeting{
        {"overlapping 5e-10 apart", {0, 0}, {0.1, 0}, {0.05, 5e-10}, {0.15, 5e-10}},
        {"crossing, ends 1e-8 either side", {0, 0}, {0.1, 0}, {0.05, -1e-8}, {0.05, 1e-8}},
        {"starting 5e-9 off and crossing", {0, 0}, {0.1, 0}, {0.05, 5e-9}, {0.15, -0.1}},
    };
    for (const Row& row : meeting) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(segments_intersect_within_length(row.p1, row.q1, row.p2, row.q2));
        EXPECT_TRUE(segments_intersect_within_length(row.p2, row.q2, row.p1, row.q1));
    }
    // Sides nearly in line along a row, as the samples of a fitted pcurve
    // along it, far apart: each has one end within 1e-9 of the other's line
    // and one beyond, and neither end lies within the other's box.
    const std::vector<Row> apart{
        {"a unit long, two apart", {0, 0}, {1, 0}, {3, 5e-10}, {4, 1.1e-9}},
    };
    for (const Row& row : apart) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(segments_intersect_within_length(row.p1, row.q1, row.p2, row.q2));
        EXPECT_FALSE(segments_intersect_within_length(row.p2, row.q2, row.p1, row.q1));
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

// A loop with a notch rising to (5, -1), the point nearest the square
// hole's rightmost corner (6, 2), and a small hole whose rightmost point
// lies nearest that corner, which the loop passes twice once the square is
// bridged: on the way into the square and on the way back. Below the
// corner the small hole lies on the side of the way back, left of it on
// the side of the way in; its bridge leaves from the pass whose corner
// opens towards it, and the loop clips into triangles that tile it.
TEST(BuildSimplePolygon, BridgesAHoleFromTheRightPassOfAPointBridgedBefore) {
    struct Row {
        std::string name;
        PlaneLoop hole;
        double area;
    };
    const PlaneLoop notched{{0, -2}, {5, -1}, {10, -2}, {10, 10}, {0, 10}};
    const PlaneLoop square = box(4, 2, 6, 4);
    // The notched loop's area 120 - 5, less the square's 4.
    const double holed = 111.0;
    const std::vector<Row> rows{
        {"hole below the corner", {{6, 1}, {5.6, 0.2}, {5.9, -0.2}}, holed - 0.2},
        {"hole left below the corner", {{5.5, 1.5}, {4.5, 1.2}, {5, 0.5}}, holed - 0.425},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto merged = build_simple_polygon(xy_plane(), notched, {square, row.hole});
        ASSERT_TRUE(merged.has_value());
        EXPECT_EQ(merged->size(), notched.size() + square.size() + row.hole.size() + 4);
        EXPECT_NEAR(signed_area(*merged), row.area, 1e-12);
        const auto triangles = ear_clip(*merged);
        ASSERT_TRUE(triangles.has_value());
        EXPECT_EQ(triangles->size(), merged->size() - 2);
        expect_tiles(*merged, *triangles, row.area);
    }
}

TEST(BuildSimplePolygon, FailsWhenTheOuterLoopCleansBelowThreePoints) {
    EXPECT_FALSE(build_simple_polygon(xy_plane(), {{0, 0}, {1, 0}, {2, 0}}, {}).has_value());
    EXPECT_FALSE(build_simple_polygon(xy_plane(), {{0, 0}, {0, 0}, {1, 1}}, {}).has_value());
}

// Points within the tolerance taken as one, as the weld takes them: no
// side of a triangle is laid twice the same way.
void expect_each_side_once(const PlaneLoop& loop, const std::vector<TriangleIndices>& triangles) {
    std::vector<std::size_t> id(loop.size());
    for (std::size_t i = 0; i < loop.size(); ++i) {
        id[i] = i;
        for (std::size_t j = 0; j < i; ++j) {
            if (distance(loop[i], loop[j]) <= 1e-9) {
                id[i] = id[j];
                break;
            }
        }
    }
    std::map<std::pair<std::size_t, std::size_t>, int> sides;
    for (const TriangleIndices& t : triangles) {
        for (std::size_t e = 0; e < 3; ++e) {
            const std::size_t a = id[t[e]];
            const std::size_t b = id[t[(e + 1) % 3]];
            if (a == b) continue;
            const int uses = ++sides[std::make_pair(a, b)];
            EXPECT_EQ(uses, 1) << loop[t[e]].x << " " << loop[t[e]].y;
        }
    }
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
        // Two short chords pass 1e-8 apart at a neck: each ear beside it
        // has the point across the neck 1e-8 outside its new side.
        {"neck 1e-8 wide",
         {{0.049, 8e-4}, {0, 5e-9}, {-0.049, 8e-4}, {-0.049, -8e-4}, {0, -5e-9}, {0.049, -8e-4}},
         2.0 * 0.049 * (8e-4 + 5e-9)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto triangles = ear_clip(row.loop);
        ASSERT_TRUE(triangles.has_value());
        EXPECT_EQ(triangles->size(), row.loop.size() - 2);
        expect_tiles(row.loop, *triangles, row.area);
    }
}

// A loop that touches itself from outside at one point, passed twice: a
// hole joined to the outer loop where it touches it, as a cylinder's wall
// between a section and a hole's exit that touches it at its lowest point
// leaves in a slab of the wall's chart. Two wedges meet at the point, each
// with its own corner there; clipped whole, the first wedge's corner was
// cut as an ear reaching across the second wedge's (no point lies inside
// it, the other copy being its own tip), leaving a spike that folded back
// over it. The loop starts anywhere round it.
TEST(EarClip, ClipsALoopThatTouchesItselfAtAPointWedgeByWedge) {
    // The wedges (0, 0) (2, 0) (2, 2) (1, 0.5) and (0, 0) (-1, 0.5)
    // (-2, 2) (-2, 0), of area 1.5 each and two triangles each.
    const PlaneLoop wedges{{-2, 0}, {0, 0}, {2, 0}, {2, 2}, {1, 0.5}, {0, 0}, {-1, 0.5}, {-2, 2}};
    for (std::size_t start = 0; start < wedges.size(); ++start) {
        SCOPED_TRACE(start);
        PlaneLoop loop;
        for (std::size_t k = 0; k < wedges.size(); ++k) loop.push_back(wedges[(k + start) % wedges.size()]);
        const auto triangles = ear_clip(loop);
        ASSERT_TRUE(triangles.has_value());
        EXPECT_EQ(triangles->size(), 4);
        expect_tiles(loop, *triangles, 3.0);
        expect_each_side_once(loop, *triangles);
    }
}

// Ear clipping as stated, every corner and every point tested afresh at
// each cut: the first ear in loop order (convex, no other point inside its
// triangle but those on its corners) that is no needle (its tip within a
// millionth of its neighbours' distance off their chord), else the first
// needle, else the first corner on its neighbours' line, else the first
// enclosing next to no area with them (`on_line` tells whether one was).
// A point lies inside within 1e-9 of an area off each side, or
// (`by_length`) of a length off sides shorter than a unit.
std::optional<std::vector<TriangleIndices>> plain_ear_clip(const PlaneLoop& loop, bool by_length,
                                                           bool* on_line = nullptr) {
    if (on_line != nullptr) *on_line = false;
    if (loop.size() < 3) return std::nullopt;
    constexpr double tolerance = 1e-9;
    const auto coincide = [](Point2 a, Point2 b) { return distance_squared(a, b) <= 1e-18; };
    const auto left = [&](Point2 a, Point2 b, Point2 g) {
        return cross(b - a, g - a) >= -tolerance * (by_length ? std::min(1.0, distance(a, b)) : 1.0);
    };
    const auto inside = [&](Point2 p, Point2 c, Point2 n, Point2 g) {
        return left(p, c, g) && left(c, n, g) && left(n, p, g);
    };
    std::vector<std::size_t> places(loop.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    std::vector<TriangleIndices> triangles;
    const auto corner = [&](std::size_t j) {
        const std::size_t count = places.size();
        return TriangleIndices{places[(j + count - 1) % count], places[j], places[(j + 1) % count]};
    };
    const auto is_ear = [&](std::size_t j, bool needle_too) {
        const TriangleIndices t = corner(j);
        const Point2 p = loop[t[0]], c = loop[t[1]], n = loop[t[2]];
        if (!(cross(c - p, n - p) > 0.0)) return false;
        if (!needle_too && cross(c - p, n - p) <= 1e-6 * distance_squared(n, p)) return false;
        return std::none_of(places.begin(), places.end(), [&](std::size_t other) {
            if (other == t[0] || other == t[1] || other == t[2]) return false;
            const Point2 g = loop[other];
            return inside(p, c, n, g) && !(coincide(g, p) || coincide(g, c) || coincide(g, n));
        });
    };
    while (places.size() > 3) {
        std::optional<std::size_t> cut;
        for (const bool needle_too : {false, true}) {
            for (std::size_t j = 0; j < places.size() && !cut; ++j) {
                if (is_ear(j, needle_too)) cut = j;
            }
        }
        // A corner within the tolerance of its neighbours' line, else one
        // whose triangle with them is below the tolerance.
        for (const bool by_area : {false, true}) {
            for (std::size_t j = 0; j < places.size() && !cut; ++j) {
                const TriangleIndices t = corner(j);
                const Point2 p = loop[t[0]], n = loop[t[2]];
                const double bound = by_area ? tolerance : tolerance * distance(n, p);
                if (std::fabs(cross(loop[t[1]] - p, n - p)) <= bound) {
                    cut = j;
                    if (on_line != nullptr) *on_line = true;
                }
            }
        }
        if (!cut) return std::nullopt;
        triangles.push_back(corner(*cut));
        places.erase(places.begin() + static_cast<std::ptrdiff_t>(*cut));
    }
    triangles.push_back({places[0], places[1], places[2]});
    return triangles;
}

// A star of `count` points around `centre` whose radii wander between
// `inner` and `outer` by a fixed pseudo-random sequence.
PlaneLoop star(Point2 centre, std::size_t count, double inner, double outer, unsigned seed) {
    PlaneLoop loop;
    unsigned state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const double r = inner + (outer - inner) * static_cast<double>((state >> 8) % 1000) / 999.0;
        const double a = 2.0 * pi * static_cast<double>(i) / static_cast<double>(count);
        loop.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return loop;
}

// `count` points on a circle, clockwise: a round hole.
PlaneLoop round_hole(Point2 centre, double radius, std::size_t count) {
    PlaneLoop hole;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = -2.0 * pi * static_cast<double>(i) / static_cast<double>(count);
        hole.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return hole;
}

// A loop whose hole touches it at one point, as a section of a block
// tangent to a tube's bore leaves on the tube's end (the bore's hole
// touching the block's), exactly or within a rounding: the hole is joined
// at that point, without a bridge along the sides that meet there, and the
// loop clips into triangles that tile it, none laying a side twice.
TEST(BuildSimplePolygon, JoinsAHoleAtThePointWhereItTouchesTheLoop) {
    struct Row {
        std::string name;
        PlaneLoop outer;
        std::vector<PlaneLoop> holes;
        std::size_t bridges;
        double area;
    };
    // A disc of radius 1 about the origin beside the square [1, 1.5] x
    // [-0.5, 0.5], whose left side has a point where the disc touches it.
    const double disc = 32.0 * std::sin(pi / 32.0);
    const auto square_touching_at = [](double y) {
        return PlaneLoop{{1.0, -0.5}, {1.0, y}, {1.0, 0.5}, {1.5, 0.5}, {1.5, -0.5}};
    };
    // Mirrored in u = 0, the winding kept.
    const auto mirrored = [](const PlaneLoop& loop) {
        PlaneLoop image;
        for (const Point2& p : loop) image.push_back({-p.x, p.y});
        return reversed(image);
    };
    const PlaneLoop outer = reversed(round_hole({0, 0}, 2.0, 64));
    const std::vector<Row> rows{
        {"disc touching the square",
         outer,
         {round_hole({0, 0}, 1.0, 64), square_touching_at(0.0)},
         1,
         4.0 * disc - disc - 0.5},
        {"disc a rounding off the square",
         outer,
         {round_hole({0, 0}, 1.0, 64), square_touching_at(-2.8e-17)},
         1,
         4.0 * disc - disc - 0.5},
        {"disc 1e-10 off the square",
         outer,
         {round_hole({0, 0}, 1.0, 64), square_touching_at(-8.7e-11)},
         1,
         4.0 * disc - disc - 0.5},
        // The square left of the disc, touching it at the disc's leftmost
        // point and not at its own rightmost: joined there all the same.
        {"disc touching a square on its left",
         outer,
         {round_hole({0, 0}, 1.0, 64), mirrored(square_touching_at(0.0))},
         1,
         4.0 * disc - disc - 0.5},
        // The disc touches the square's side where the side has no point:
        // its bridge runs along the side to the square's corner.
        {"disc touching a square's side between its corners",
         outer,
         {round_hole({0, 0}, 1.0, 64), PlaneLoop{{1.0, -0.5}, {1.0, 0.5}, {1.5, 0.5}, {1.5, -0.5}}},
         2,
         4.0 * disc - disc - 0.5},
        {"diamond touching the outer square",
         PlaneLoop{{0, 0}, {3, 0}, {3, 1.5}, {3, 3}, {0, 3}},
         {reversed(PlaneLoop{{2, 1.5}, {2.5, 1}, {3, 1.5}, {2.5, 2}})},
         0,
         8.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every point is a point of an edge's polyline: a point where the
        // other loop touches a straight side stays.
        PinnedPoints pinned;
        for (const PlaneLoop* loop : {&row.outer, &row.holes[0], &row.holes.back()}) {
            for (const Point2& p : *loop) pinned.pin(p, {p.x, p.y, 0.0});
        }
        const auto merged = build_simple_polygon(xy_plane(), row.outer, row.holes, &pinned);
        ASSERT_TRUE(merged.has_value());
        std::size_t points = row.outer.size();
        for (const PlaneLoop& hole : row.holes) points += hole.size();
        EXPECT_EQ(merged->size(), points + 2 * row.bridges);
        EXPECT_NEAR(signed_area(*merged), row.area, 1e-9);
        const auto triangles = ear_clip(*merged);
        ASSERT_TRUE(triangles.has_value());
        expect_tiles(*merged, *triangles, row.area);
        expect_each_side_once(*merged, *triangles);
    }
}

// A column 0.05 wide whose right side is a chain of 21 points bowed out by
// at most 1e-7 over its length of 2: the chain of a curve that runs almost
// straight in the plane (a circle beside a ball's meridian). The loop
// starts at the chain's second point, the last two being the left side's.
PlaneLoop bowed_column() {
    PlaneLoop loop;
    for (int i = 1; i <= 20; ++i) loop.push_back({1e-9 * i * (20 - i), 0.1 * i});
    loop.push_back({-0.05, 2.0});
    loop.push_back({-0.05, 0.0});
    loop.push_back({0.0, 0.0});
    return loop;
}

// The sliver that a block's side cuts off a curved wall 1e-6 below its top
// rim, in the wall's chart: the rim's straight row through three points,
// 1.55e-3 long, and one point of the section 5e-7 below its middle. The
// loop encloses 3.9e-10, below the area tolerance, so within an area every
// point blocks every ear.
PlaneLoop wall_sliver() {
    return {{1.5715709234832991, 1.0},
            {1.5707963267969891, 1.0},
            {1.570021730106494, 1.0},
            {1.5707963267969882, 1.0 - 5e-7}};
}

TEST(EarClip, KeepsAStraightSideOfALoopBelowTheAreaTolerance) {
    // Cutting the middle of the rim, on its neighbours' line, laid a flat
    // triangle whose chord, an inner edge along the rim, the refinement
    // split apart from the rim's own two sides. Clipped within a length,
    // each triangle takes one side of the rim and encloses half the loop.
    const PlaneLoop loop = wall_sliver();
    const auto triangles = ear_clip(loop);
    ASSERT_TRUE(triangles.has_value());
    ASSERT_EQ(triangles->size(), 2U);
    expect_tiles(loop, *triangles, signed_area(loop));
    for (const TriangleIndices& t : *triangles) {
        EXPECT_NEAR(triangle_area(loop, t), 0.5 * signed_area(loop), 1e-3 * signed_area(loop));
    }
}

TEST(EarClip, CutsNeedlesOnlyWhenNoOtherEarIsLeft) {
    // Every corner of the chain is convex, but stands off its neighbours'
    // chord by at most a millionth of it: each triangle takes a point of
    // the far side.
    const PlaneLoop loop = bowed_column();
    const auto triangles = ear_clip(loop);
    ASSERT_TRUE(triangles.has_value());
    expect_tiles(loop, *triangles, signed_area(loop));
    const auto on_chain = [&](std::size_t i) { return loop[i].x >= 0.0; };
    for (const TriangleIndices& t : *triangles) {
        EXPECT_FALSE(on_chain(t[0]) && on_chain(t[1]) && on_chain(t[2])) << t[0] << " " << t[1] << " " << t[2];
    }
}

TEST(EarClip, CutsTheSameEarsAsTheSearchOfEveryPoint) {
    // A plate with a 4 x 4 pattern of round holes bridged into one loop (its
    // bridges run twice over the same points), stars with deep notches,
    // slivers and a chain straight within the tolerance, and loops too wide
    // for the search boxes.
    std::vector<PlaneLoop> holes;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) holes.push_back(round_hole({1.0 + 2.0 * i, 1.0 + 2.0 * j}, 0.5, 16));
    }
    const auto plate = build_simple_polygon(xy_plane(), box(0, 0, 8, 8), holes);
    ASSERT_TRUE(plate.has_value());
    const auto holed_star = build_simple_polygon(xy_plane(), star({0, 0}, 300, 5.0, 9.0, 7),
                                                 {round_hole({0.5, 0.2}, 1.0, 24), round_hole({-2.0, 1.0}, 0.7, 9)});
    ASSERT_TRUE(holed_star.has_value());
    PlaneLoop sliver_fan;
    for (int i = 0; i <= 40; ++i) sliver_fan.push_back({static_cast<double>(i), 1e-7 * (i % 3)});
    sliver_fan.push_back({20.0, 1e-3});
    // A chain whose wobble is below the tolerance: its corners' triangles
    // reach points far beyond their own boxes.
    PlaneLoop wobble;
    for (int i = 0; i <= 60; ++i) wobble.push_back({0.1 * i, 1e-10 * ((i * 7) % 5)});
    wobble.push_back({3.0, 2.0});
    // The first corner is a sliver blocked only by (6, 0), four times its
    // width beyond it, within the tolerance of its base line; the top runs
    // through many points so that the loop is searched through its boxes.
    PlaneLoop thin_corner{{1, -1e-10}, {2, 0}, {6, 0}, {6, 6}};
    for (int i = 1; i < 60; ++i) thin_corner.push_back({6.0 - 0.1 * i, 6.0});
    thin_corner.push_back({0, 6});
    thin_corner.push_back({0, 0});
    // The cap of a prism bounded by half circles bulging out from the sides
    // of a regular 48-gon, each arc as 6 chords.
    PlaneLoop scallops;
    for (int k = 0; k < 48; ++k) {
        const Point2 a{10.0 * std::cos(2.0 * pi * k / 48), 10.0 * std::sin(2.0 * pi * k / 48)};
        const Point2 b{10.0 * std::cos(2.0 * pi * (k + 1) / 48), 10.0 * std::sin(2.0 * pi * (k + 1) / 48)};
        const Point2 middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
        const double start = std::atan2(a.y - middle.y, a.x - middle.x);
        for (int i = 0; i < 6; ++i) {
            const double angle = start - pi * i / 6.0;
            scallops.push_back(
                {middle.x + distance(a, middle) * std::cos(angle), middle.y + distance(a, middle) * std::sin(angle)});
        }
    }
    // A band wound three times round a centre far from the origin: the
    // triangles of its corners lie across the boxes of the turns beside
    // them, so only the edge values of a box tell that it holds no point.
    PlaneLoop spiral;
    const auto spiral_point = [](double angle, double width) {
        const double r = 1.0 + 0.5 * angle / (2.0 * pi) + width;
        return Point2{400.0 + r * std::cos(angle), -300.0 + r * std::sin(angle)};
    };
    for (int i = 0; i <= 150; ++i) spiral.push_back(spiral_point(6.0 * pi * i / 150.0, 0.0));
    for (int i = 150; i >= 0; --i) spiral.push_back(spiral_point(6.0 * pi * i / 150.0, 0.2));
    if (signed_area(spiral) < 0.0) spiral = reversed(spiral);
    // Scallops a thousand times smaller, far from the origin: the edge
    // values of the small ears are close to the tolerance.
    PlaneLoop small_scallops;
    for (const Point2& p : scallops) small_scallops.push_back({-700.0 + 1e-3 * p.x, 250.0 + 1e-3 * p.y});
    const std::vector<std::pair<std::string, PlaneLoop>> rows{
        {"holed plate", *plate},
        {"scalloped cap", scallops},
        {"spiral band", spiral},
        {"small scallops", small_scallops},
        {"holed star", *holed_star},
        {"deep star", star({3, -2}, 200, 0.01, 4.0, 11)},
        {"sliver fan", sliver_fan},
        {"wobble", wobble},
        {"thin corner", thin_corner},
        {"wide star", star({0, 0}, 120, 800.0, 3000.0, 5)},
        {"far star", star({1e6, 1e6}, 60, 1.0, 2.0, 3)},
        {"comb", {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
        {"bowed column", bowed_column()},
        // No ear within an area of 1e-9: clipped within a length.
        {"neck 1e-8 wide", {{0.049, 8e-4}, {0, 5e-9}, {-0.049, 8e-4}, {-0.049, -8e-4}, {0, -5e-9}, {0.049, -8e-4}}},
        {"wall sliver", wall_sliver()},
        // Within an area of 1e-9 only by cuts on the line, and so too
        // within a length: the area rule's triangles stay.
        {"collinear side point", {{0, 0}, {1, 0}, {2, 0}, {1, 1}}},
    };
    // One buffer through every row, larger loops before smaller: each
    // clipping into it leaves exactly its own triangles.
    std::vector<TriangleIndices> reused;
    for (const auto& [name, loop] : rows) {
        SCOPED_TRACE(name);
        // Clipped within a length where the area rule fails, or where it
        // cuts a corner on its neighbours' line and the length rule does
        // not.
        bool on_line = false;
        auto expected = plain_ear_clip(loop, false, &on_line);
        bool by_length_on_line = false;
        const auto by_length = !expected || on_line ? plain_ear_clip(loop, true, &by_length_on_line) : std::nullopt;
        if (by_length && (!expected || !by_length_on_line)) expected = by_length;
        ASSERT_TRUE(expected.has_value());
        const auto triangles = ear_clip(loop);
        ASSERT_TRUE(triangles.has_value());
        EXPECT_EQ(*triangles, *expected);
        ASSERT_TRUE(ear_clip_into(loop, reused));
        EXPECT_EQ(reused, *expected);
    }
}

TEST(EarClip, FailsOnAClockwiseLoopWithoutCollinearCorner) {
    EXPECT_FALSE(ear_clip(reversed(box(0, 0, 1, 1))).has_value());
    EXPECT_FALSE(ear_clip({{0, 0}, {1, 0}}).has_value());
    // A failed clipping leaves no triangles behind, of an earlier one or of
    // its own ears cut before it failed (the clockwise comb's teeth).
    const PlaneLoop comb{{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1},
                         {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_FALSE(ear_clip(reversed(comb)).has_value());
    for (const PlaneLoop& loop : {reversed(box(0, 0, 1, 1)), PlaneLoop{{0, 0}, {1, 0}}, reversed(comb)}) {
        std::vector<TriangleIndices> reused;
        ASSERT_TRUE(ear_clip_into(box(0, 0, 1, 1), reused));
        EXPECT_EQ(reused.size(), 2U);
        EXPECT_FALSE(ear_clip_into(loop, reused));
        EXPECT_TRUE(reused.empty());
    }
}

}  // namespace
}  // namespace vorel::tessellate
