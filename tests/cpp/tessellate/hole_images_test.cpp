#include "tessellate/hole_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tessellate/triangulation.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::Point3;

// The chart wraps along u and v with this period (a torus's chart, scaled).
constexpr double period = 4.0;

// A point of the surface for each chart point, periodic both ways, so a
// moved hole can be checked to keep its surface points.
Point3 lifted(Point2 p) {
    const double u = 2.0 * std::numbers::pi * p.x / period;
    const double v = 2.0 * std::numbers::pi * p.y / period;
    return {(3.0 + std::cos(v)) * std::cos(u), (3.0 + std::cos(v)) * std::sin(u), std::sin(v)};
}

// A square loop of side `size` with its lower left corner at `corner`,
// clockwise (a hole), every point pinned and every side a curved chord.
PlaneLoop square_hole(Point2 corner, double size, PinnedPoints& pinned) {
    const PlaneLoop hole{corner,
                         {corner.x, corner.y + size},
                         {corner.x + size, corner.y + size},
                         {corner.x + size, corner.y}};
    for (std::size_t i = 0; i < hole.size(); ++i) {
        pinned.pin(hole[i], lifted(hole[i]));
        pinned.pin_chord(hole[i], hole[(i + 1) % hole.size()], true);
    }
    return hole;
}

struct HoleImageRow {
    std::string name;
    PlaneLoop outer;     // counter-clockwise
    Point2 hole_corner;  // of a square hole of side 0.5
    std::size_t axis;
    double shift;  // the hole's expected move along `axis`
};

// A band that spans u in [1, 3] and wraps v (a torus face between two
// rims round the tube), and a loop that spans a period along both axes.
const PlaneLoop band{{1.0, 0.0}, {3.0, 0.0}, {3.0, period}, {1.0, period}};
// The band with its rims started 0.25 apart along v, as the layout draws
// rims whose vertices lie at different angles: it spans more than a period.
const PlaneLoop skewed_band{{1.0, 0.0}, {3.0, 0.25}, {3.0, period + 0.25}, {1.0, period}};
const PlaneLoop patch{{1.0, 1.0}, {3.0, 1.0}, {3.0, 2.5}, {1.0, 2.5}};
// The band with bridges that slant along v, spanning more than a period.
const PlaneLoop slanted_band{{1.0, 0.0}, {3.0, 0.25}, {3.0, period + 0.25}, {1.0, period}};
// A band whose bridges slant by a quarter period the other way (the
// sections of a half space round a torus's tube from corners far apart).
const PlaneLoop steep_band{{1.0, 0.0}, {3.0, -1.0}, {3.0, period - 1.0}, {1.0, period}};

const HoleImageRow hole_image_rows[] = {
    {"hole a period before the band", band, {-2.5, 1.0}, 0, period},
    {"hole a period after the band", band, {5.5, 3.0}, 0, -period},
    {"hole two periods before the band", band, {-6.5, 0.5}, 0, 2.0 * period},
    {"hole across the band's side stays", band, {2.75, 1.0}, 0, 0.0},
    {"hole inside the band stays", band, {1.5, 1.0}, 0, 0.0},
    // A loop that wraps once (around a pole) spans exactly a period.
    {"hole a period above a band that wraps along v", band, {1.5, 5.0}, 1, -period},
    {"hole across the seam of a band that wraps along v stays", band, {1.5, 3.75}, 1, 0.0},
    {"hole a period above the band's bridge along v", band, {1.5, 5.0}, 1, -period},
    {"hole across the band's bridge along v stays", band, {1.5, 3.75}, 1, 0.0},
    {"hole a period above a slanted bridge", slanted_band, {1.5, 5.0}, 1, -period},
    {"hole whose image crosses a slanted bridge stays", slanted_band, {2.5, 4.05}, 1, 0.0},
    // Within the span of a steep band but wholly beyond its bridge.
    {"hole within the span above a steep bridge", steep_band, {2.4, 3.45}, 1, -period},
    {"hole within the span below a steep bridge", steep_band, {1.1, -0.95}, 1, period},
    {"hole across a steep bridge stays", steep_band, {2.0, 3.2}, 1, 0.0},
    {"hole a period below the skewed band", skewed_band, {1.5, -3.0}, 1, period},
    {"hole across the skewed band's seam stays", skewed_band, {1.5, 3.9}, 1, 0.0},
    {"hole a period above the patch", patch, {2.0, 5.25}, 1, -period},
    // No image of a hole longer than the outer loop's span fits in it.
    {"hole wider than the span stays", PlaneLoop{{1.0, 1.0}, {1.4, 1.0}, {1.4, 2.0}, {1.0, 2.0}}, {5.0, 1.0}, 0, 0.0},
};

TEST(HoleImages, HolesMoveByWholePeriodsIntoTheOuterLoopsSpan) {
    for (const HoleImageRow& row : hole_image_rows) {
        SCOPED_TRACE(row.name);
        PinnedPoints pinned;
        const PlaneLoop before = square_hole(row.hole_corner, 0.5, pinned);
        std::vector<PlaneLoop> holes{before};
        const bool moved = move_holes_beside_outer(row.outer, holes, pinned, row.axis, period);
        EXPECT_EQ(moved, row.shift != 0.0);
        ASSERT_EQ(holes.size(), 1u);
        ASSERT_EQ(holes[0].size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            const Point2 want = row.axis == 0 ? Point2{before[i].x + row.shift, before[i].y}
                                              : Point2{before[i].x, before[i].y + row.shift};
            EXPECT_EQ(holes[0][i].x, want.x);
            EXPECT_EQ(holes[0][i].y, want.y);
            // The moved point keeps the surface point it was pinned to, which
            // is its own surface point: the move is a whole number of periods.
            const Point3* pin = pinned.find(holes[0][i]);
            ASSERT_NE(pin, nullptr);
            const Point3 own = lifted(holes[0][i]);
            EXPECT_NEAR(pin->x, own.x, 1e-12);
            EXPECT_NEAR(pin->y, own.y, 1e-12);
            EXPECT_NEAR(pin->z, own.z, 1e-12);
            const Point2 next = holes[0][(i + 1) % before.size()];
            EXPECT_TRUE(pinned.is_curved_chord(holes[0][i], next));
        }
        if (!moved) continue;
        // Moved holes lie inside the outer loop.
        for (const Point2& p : holes[0]) EXPECT_TRUE(point_in_polygon(row.outer, p));
    }
}

// A face whose inner loop was laid out whole periods away from its outer
// loop: the hole is moved to the image inside the outer loop, keeping its
// shape and its pinned surface points and chords, and the polygon then
// triangulates to exactly the outer area less the hole's. A hole that
// already lies inside, or whose images all stick out, stays where it is.
TEST(HoleImages, AMovedHoleTriangulatesWithItsOuterLoop) {
    struct Row {
        const char* name;
        Point2 corner;             // the hole's lower left corner
        double width;              // along u
        std::optional<Point2> by;  // where the hole should move; none: it stays
    };
    const std::vector<Row> rows{
        {"a period off along u", {1.0, 1.5}, 0.5, Point2{4.0, 0.0}},
        {"a period off along v", {5.0, -2.5}, 0.5, Point2{0.0, 4.0}},
        {"a period off both ways", {9.0, 5.5}, 0.5, Point2{-4.0, -4.0}},
        {"two periods off", {-3.0, 1.5}, 0.5, Point2{8.0, 0.0}},
        {"already inside", {5.0, 1.5}, 0.5, std::nullopt},
        {"wider than the outer loop", {0.5, 1.0}, 4.0, std::nullopt},
    };
    const PlaneLoop outer{{4.2, 0.5}, {7.8, 0.5}, {7.8, 3.5}, {4.2, 3.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point2 c = row.corner;
        // Clockwise, as a hole runs.
        const PlaneLoop hole{c, {c.x, c.y + 0.5}, {c.x + row.width, c.y + 0.5}, {c.x + row.width, c.y}};
        PinnedPoints pinned;
        for (const PlaneLoop* loop : {&outer, &hole}) {
            for (std::size_t i = 0; i < loop->size(); ++i) {
                pinned.pin((*loop)[i], lifted((*loop)[i]));
                pinned.pin_chord((*loop)[i], (*loop)[(i + 1) % loop->size()], true);
            }
        }
        std::vector<PlaneLoop> holes{hole};
        bool moved = false;
        for (std::size_t axis : {0u, 1u}) moved = move_holes_beside_outer(outer, holes, pinned, axis, period) || moved;
        ASSERT_EQ(holes.size(), 1u);
        ASSERT_EQ(holes[0].size(), hole.size());
        if (!row.by) {
            EXPECT_FALSE(moved);
            EXPECT_EQ(holes[0], hole);
            continue;
        }
        EXPECT_TRUE(moved);
        for (std::size_t i = 0; i < hole.size(); ++i) {
            const Point2 p = holes[0][i];
            EXPECT_DOUBLE_EQ(p.x, hole[i].x + row.by->x) << i;
            EXPECT_DOUBLE_EQ(p.y, hole[i].y + row.by->y) << i;
            EXPECT_TRUE(point_in_polygon(outer, p)) << i;
            const Point3* point = pinned.find(p);
            ASSERT_NE(point, nullptr) << i;
            const Point3 before = lifted(hole[i]);
            EXPECT_EQ(point->x, before.x);
            EXPECT_EQ(point->y, before.y);
            EXPECT_EQ(point->z, before.z);
            EXPECT_TRUE(pinned.is_curved_chord(p, holes[0][(i + 1) % hole.size()])) << i;
        }
        const auto merged = bridge_hole(outer, holes[0], {});
        ASSERT_TRUE(merged.has_value());
        const auto triangles = ear_clip(*merged);
        ASSERT_TRUE(triangles.has_value());
        double covered = 0.0;
        for (const auto& t : *triangles) {
            const double area = signed_area(PlaneLoop{(*merged)[t[0]], (*merged)[t[1]], (*merged)[t[2]]});
            EXPECT_GE(area, 0.0);
            covered += area;
        }
        EXPECT_NEAR(covered, 3.6 * 3.0 - 0.25, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::tessellate
