/*
 * Checks the cutting of a plane loop with holes into strips along one axis, at lines spaced one
 * step apart from an origin. The cases follow the order in which the work is done: loops are first
 * wound to a given orientation, then gathered into a Face with its extent along the axis, and a
 * Cutter run over that Face gives the strips. The run returns an optional, so a list with no
 * strips is a success and a missing value a failure. Strips are judged by their bounds, area,
 * point count and edges, as their starting point is mostly left open.
 */
#include "tessellate/strips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tessellate/tessellate_fixtures.h"

namespace vorel::tessellate::strips {
namespace {

using geometry::Point2;

constexpr double two_pi = 2.0 * std::numbers::pi;

using tessellate::fixtures::box;

// The field order matters: the expected rows below fill it by position, both minima first and then
// both maxima, with u before v.
struct Bounds {
    double min_u, min_v, max_u, max_v;
};

Bounds bounds_of(const PlaneLoop& loop) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starting from inverted infinities lets the first point set all four bounds; a loop without
    // points keeps them inverted. A NaN coordinate would be passed over, since std::min and
    // std::max return their first argument when the comparison is false.
    Bounds b{inf, inf, -inf, -inf};
    for (const Point2& p : loop) {
        b.min_u = std::min(b.min_u, p.x);
        b.min_v = std::min(b.min_v, p.y);
        b.max_u = std::max(b.max_u, p.x);
        b.max_v = std::max(b.max_v, p.y);
    }
    return b;
}

// The one step serves as the period of the Face and as the spacing of the cut lines, so a wrapping
// case is cut once per period. Axis, step and wrap go to both objects and must agree, which is why
// the tests build their cutters here. The 1e-9 is the distance within which a point counts as
// lying on a line.
Cutter cutter_of(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, std::size_t axis, double origin,
                 double step, bool wrap = false) {
    return {Face::create(outer, holes, axis, step, wrap), axis, origin, step, 1e-9, wrap};
}

// No edge of the loop is used twice in either direction.
void expect_no_doubled_edge(const PlaneLoop& loop) {
    std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> seen;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point2 a = loop[i];
        const Point2 b = loop[(i + 1) % loop.size()];
        const std::pair pa{a.x, a.y};
        const std::pair pb{b.x, b.y};
        // Putting the smaller end first gives an edge and its reverse the same key, so a strip
        // that runs out and back along a cut line is caught. Ends are compared exactly: two edges
        // a rounding apart count as different.
        const auto key = pa < pb ? std::pair{pa, pb} : std::pair{pb, pa};
        EXPECT_TRUE(seen.insert(key).second) << "edge (" << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y << ")";
    }
}

TEST(StripWound, ReversesExactlyWhenTheOrientationDiffers) {
    struct Row {
        std::string name;
        PlaneLoop loop;
        bool counter_clockwise;
        bool reversed;
    };
    const PlaneLoop ccw = box(0, 0, 1, 1);
    const PlaneLoop cw{ccw.rbegin(), ccw.rend()};
    const PlaneLoop flat{{0, 0}, {1, 1}, {2, 2}};
    const std::vector<Row> rows{
        {"ccw kept", ccw, true, false},
        {"ccw turned", ccw, false, true},
        {"cw kept", cw, false, false},
        {"cw turned", cw, true, true},
        {"two points turned", {{0, 0}, {1, 0}}, true, true},
        {"two points kept", {{0, 0}, {1, 0}}, false, false},
        {"zero area turned", flat, true, true},
        {"zero area kept", flat, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaneLoop expected = row.loop;
        // Reversing the whole list also moves the old last point to the front, and the comparison
        // below is sensitive to that: the same polygon started elsewhere would not pass.
        if (row.reversed) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(wound(row.loop, row.counter_clockwise), expected);
    }
}

TEST(StripFace, WindsTheOuterLoopCounterClockwiseAndHolesClockwiseAndIgnoresNan) {
    const PlaneLoop outer = box(0, 0, 4, 4);
    const PlaneLoop cw_outer{outer.rbegin(), outer.rend()};
    const PlaneLoop hole = box(1, 1, 2, 2);
    // A NaN point counts in no extent.
    const PlaneLoop with_nan{{3, 1}, {std::nan(""), 1.5}, {3.5, 2}};
    const Face face = Face::create(cw_outer, {hole, with_nan}, 0, 1.0, false);
    ASSERT_EQ(face.loops.size(), 3u);
    EXPECT_GT(signed_area(face.loops[0]), 0.0);
    // The outer loop went in reversed, so equality here shows that winding it turned the list back
    // point for point. The outer loop comes first in the list, the holes after it in the order
    // given.
    EXPECT_EQ(face.loops[0], outer);
    EXPECT_LT(signed_area(face.loops[1]), 0.0);
    EXPECT_EQ(face.min, 0.0);
    EXPECT_EQ(face.max, 4.0);
    const Face along_v = Face::create(box(1, -2, 3, 5), {}, 1, 1.0, false);
    EXPECT_EQ(along_v.min, -2.0);
    EXPECT_EQ(along_v.max, 5.0);
    const Face empty = Face::create({}, {}, 0, 1.0, false);
    // With no points the extent stays inverted, the minimum above the maximum, which sets an empty
    // face apart from one of zero width.
    EXPECT_EQ(empty.min, INFINITY);
    EXPECT_EQ(empty.max, -INFINITY);
}

TEST(StripFace, ContainsTriesTheImagesOfAPeriodicFace) {
    // The face covers u from 1 to 2 and repeats every 3. So -1.8 and 7.2 both come back to 1.2,
    // inside; 4.5 comes back to 1.5, in the hole; and 2.5 has its nearest images at -0.5 and 5.5,
    // both outside.
    const Face face = Face::create(box(1, 0, 2, 1), {box(1.4, 0.4, 1.6, 0.6)}, 0, 3.0, true);
    struct Row {
        std::string name;
        Point2 point;
        bool inside;
    };
    const std::vector<Row> rows{
        {"itself", {1.2, 0.5}, true},
        {"one period left", {-1.8, 0.5}, true},
        {"two periods right", {7.2, 0.5}, true},
        {"in the hole's image", {4.5, 0.5}, false},
        {"between images", {2.5, 0.5}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(face.contains(row.point), row.inside);
    }
    // A period of 0 or one far too short for the face tries no image.
    EXPECT_FALSE(Face::create(box(1, 0, 2, 1), {}, 0, 0.0, true).contains({1.5, 0.5}));
    // The point lies in the box as it stands, yet the answer is no: when the images are not tried,
    // the unshifted one is left out too.
    EXPECT_FALSE(Face::create(box(0, 0, 1e12, 1), {}, 0, 1.0, true).contains({1.5, 0.5}));
}

TEST(StripCutter, FaceWithoutLoopsGivesNoStrips) {
    const Cutter cutter{Face{}, 0, 0.0, 1.0, 1e-9, false};
    const auto strips = cutter.run();
    ASSERT_TRUE(strips.has_value());
    EXPECT_TRUE(strips->empty());
}

TEST(StripCutter, LoopInsideOneSlabComesOutWholeWithItsHole) {
    const PlaneLoop outer = box(0.1, 0.0, 0.9, 1.0);
    const PlaneLoop hole = box(0.4, 0.4, 0.6, 0.6);
    for (std::size_t axis : {0u, 1u}) {
        SCOPED_TRACE(axis);
        // Along v the loop spans lines 0 and 1 only at its own edges' ends.
        const double origin = axis == 0 ? 0.0 : -0.5;
        // Along u the lines at 0 and 1 enclose the loop's 0.1 to 0.9; along v this origin and step
        // put them at -0.5 and 1.5, clear of the loop's 0 to 1.
        const double step = axis == 0 ? 1.0 : 2.0;
        const auto strips = cutter_of(PlaneLoop{outer.rbegin(), outer.rend()}, {hole}, axis, origin, step).run();
        ASSERT_TRUE(strips.has_value());
        ASSERT_EQ(strips->size(), 1u);
        EXPECT_EQ((*strips)[0].outer, outer);
        ASSERT_EQ((*strips)[0].holes.size(), 1u);
        EXPECT_EQ((*strips)[0].holes[0], wound(hole, false));
    }
}

TEST(StripCutter, RectangleIsCutIntoSlabsInAscendingOrder) {
    struct Row {
        std::string name;
        PlaneLoop outer;
        std::size_t axis;
        double origin;
        double step;
        std::vector<Bounds> expected;
    };
    // For the first two rows the lines fall at -0.5, 0.5, 1.5, 2.5 and 3.5, so a length of 3 gives
    // two whole slabs between two halves.
    const std::vector<Row> rows{
        {"along u",
         box(0, 0, 3, 1),
         0,
         -0.5,
         1.0,
         {{0, 0, 0.5, 1}, {0.5, 0, 1.5, 1}, {1.5, 0, 2.5, 1}, {2.5, 0, 3, 1}}},
        {"along v",
         box(0, 0, 1, 3),
         1,
         -0.5,
         1.0,
         {{0, 0, 1, 0.5}, {0, 0.5, 1, 1.5}, {0, 1.5, 1, 2.5}, {0, 2.5, 1, 3}}},
        // Both side edges lie on cut lines: no strip carries them twice.
        {"sides on lines", box(0, 0, 2, 1), 0, 0.0, 1.0, {{0, 0, 1, 1}, {1, 0, 2, 1}}},
        // The right side ends within the tolerance of line 1: no sliver.
        {"end within tolerance", box(0, 0, 1 + 5e-10, 1), 0, 0.0, 1.0, {{0, 0, 1, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto strips = cutter_of(row.outer, {}, row.axis, row.origin, row.step).run();
        ASSERT_TRUE(strips.has_value());
        ASSERT_EQ(strips->size(), row.expected.size());
        for (std::size_t s = 0; s < strips->size(); ++s) {
            const Strip& strip = (*strips)[s];
            const Bounds got = bounds_of(strip.outer);
            const Bounds& want = row.expected[s];
            EXPECT_EQ(strip.outer.size(), 4u);
            // Exact comparison is meant: in the tolerance row the input ends at 1 + 5e-10 but the
            // strip has to end at 1, so its side must be moved onto the line and not merely be
            // near it.
            EXPECT_EQ(got.min_u, want.min_u);
            EXPECT_EQ(got.min_v, want.min_v);
            EXPECT_EQ(got.max_u, want.max_u);
            EXPECT_EQ(got.max_v, want.max_v);
            EXPECT_NEAR(signed_area(strip.outer), (want.max_u - want.min_u) * (want.max_v - want.min_v), 1e-12);
            EXPECT_TRUE(strip.holes.empty());
            expect_no_doubled_edge(strip.outer);
        }
    }
}

TEST(StripCutter, VertexTouchingALineDoesNotSplitTheLoop) {
    // A pentagon whose corner (1, 0.5) touches line 1, listed from two
    // different starts: one strip of all five points either way.
    const PlaneLoop pentagon{{0.2, 0}, {0.8, 0}, {1, 0.5}, {0.8, 1}, {0.2, 1}};
    // Start 2 makes the touching corner the loop's first point, so the walk round the loop begins
    // and ends on the line.
    for (std::size_t start : {0u, 2u}) {
        SCOPED_TRACE(start);
        PlaneLoop loop = pentagon;
        std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(start), loop.end());
        const auto strips = cutter_of(loop, {}, 0, 0.0, 1.0).run();
        ASSERT_TRUE(strips.has_value());
        ASSERT_EQ(strips->size(), 1u);
        EXPECT_EQ((*strips)[0].outer.size(), 5u);
        EXPECT_NEAR(signed_area((*strips)[0].outer), signed_area(pentagon), 1e-15);
        // Counting distinct points as well as the size rules out a strip of five points that
        // repeats the touching corner and drops another.
        EXPECT_EQ(std::set((*strips)[0].outer.begin(), (*strips)[0].outer.end(),
                           [](Point2 a, Point2 b) { return std::pair{a.x, a.y} < std::pair{b.x, b.y}; })
                      .size(),
                  5u);
    }
}

TEST(StripCutter, HoleAcrossALineBecomesNotchesOfBothStrips) {
    const auto strips = cutter_of(box(0, 0, 2, 2), {box(0.5, 0.5, 1.5, 1.5)}, 0, 0.0, 1.0).run();
    ASSERT_TRUE(strips.has_value());
    ASSERT_EQ(strips->size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const Strip& strip = (*strips)[s];
        EXPECT_TRUE(strip.holes.empty());
        EXPECT_EQ(strip.outer.size(), 8u);
        // Each strip is 1 by 2 and loses the 0.5 by 1 half of the hole on its side, leaving 1.5;
        // the notch adds four corners to the rectangle's four.
        EXPECT_NEAR(signed_area(strip.outer), 1.5, 1e-12);
        // Beside the notch and in it, at mid-height.
        EXPECT_TRUE(point_in_polygon(strip.outer, {s == 0 ? 0.25 : 1.75, 1.0}));
        EXPECT_FALSE(point_in_polygon(strip.outer, {s == 0 ? 0.75 : 1.25, 1.0}));
        expect_no_doubled_edge(strip.outer);
    }
}

TEST(StripCutter, WrapModeBringsEveryPieceIntoOnePeriod) {
    // The box runs from 1 to 1 + two_pi and is cut at two_pi. The part beyond the line is moved
    // back a period to 0 to 1 and comes first, ahead of the part from 1 to two_pi.
    const auto strips = cutter_of(box(1, 0, 1 + two_pi, 1), {}, 0, 0.0, two_pi, true).run();
    ASSERT_TRUE(strips.has_value());
    ASSERT_EQ(strips->size(), 2u);
    const std::vector<Bounds> expected{{0, 0, 1, 1}, {1, 0, two_pi, 1}};
    for (std::size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const Bounds got = bounds_of((*strips)[s].outer);
        EXPECT_EQ((*strips)[s].outer.size(), 4u);
        // Moving a piece by a period can round its coordinates, so a tiny difference is allowed
        // here, while the ends on the cut lines are compared exactly further down.
        EXPECT_NEAR(got.min_u, expected[s].min_u, 1e-15);
        EXPECT_NEAR(got.max_u, expected[s].max_u, 1e-15);
        EXPECT_EQ(got.min_v, 0.0);
        EXPECT_EQ(got.max_v, 1.0);
        EXPECT_GT(signed_area((*strips)[s].outer), 0.0);
    }
    // The closing lines sit exactly on the period's two ends.
    EXPECT_EQ(bounds_of((*strips)[0].outer).min_u, 0.0);
    EXPECT_EQ(bounds_of((*strips)[1].outer).max_u, two_pi);
}

TEST(StripCutter, FailsWithoutAPartialResult) {
    struct Row {
        std::string name;
        PlaneLoop outer;
    };
    const std::vector<Row> rows{
        // The two halves of the bow tie wind opposite ways: one is a hole
        // that no strip holds.
        {"crossing bow tie", {{0, 0}, {2, 1}, {2, 0}, {0, 1}}},
        // Asking for one cut per period would be 1e12 cuts.
        {"edge over 1e12 periods", box(0, 0, 1e12, 1)},
        {"edge over 2^20 + 2 lines", box(0, 0, 1048578.5, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A failed run must give no value at all, so a caller cannot take an empty or partly
        // filled list for a finished cut.
        EXPECT_FALSE(cutter_of(row.outer, {}, 0, 0.0, 1.0).run().has_value());
    }
    // Just below the limit the long rectangle is still cut.
    const auto long_strip = cutter_of(box(0, 0, 1000.5, 1), {}, 0, 0.0, 1.0).run();
    ASSERT_TRUE(long_strip.has_value());
    EXPECT_EQ(long_strip->size(), 1001u);
}

}  // namespace
}  // namespace vorel::tessellate::strips
