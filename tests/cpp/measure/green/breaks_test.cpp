/*
 * Pins the parameter values at which integrals over a surface are split: quarter turns of an
 * angle, distinct knots and their images whole periods away. The plain lists take their range in
 * either order and hold just the values strictly inside it, while u_breaks keeps both ends and
 * runs from the origin towards the point. The append form adds behind what a caller's list holds,
 * the fill form replaces it. Lists are compared as exact doubles, so a break reached through
 * different roundings can fail here.
 */
#include "measure/green/breaks.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/axis.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/torus.h"

namespace vorel::measure::green {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();

// Ends that are multiples themselves stay out: from 0 to 2 pi only pi/2, pi and 3 pi / 2 are left.
// From -3.5 to -1.0 the list holds -pi = -3.14 and -pi/2 = -1.57, as -3 pi / 2 = -4.71 lies below
// the range.
TEST(QuarterTurns, MultiplesStrictlyInsideTheRange) {
    struct Row {
        const char* name;
        double a;
        double b;
        std::vector<double> turns;
    };
    // The last rows must come back empty rather than fail: 1e12 spans some 6.4e11 quarter turns,
    // and 1e300 divided by pi/2 fits no 64-bit integer. Converting such a quotient to an integer
    // is undefined behaviour in C++, so ranges like these have to be turned away first.
    const std::vector<Row> rows{
        {"one turn without its ends", 0.0, 2.0 * pi, {pi / 2, pi, 3 * pi / 2}},
        {"reversed ends", 3.0, 1.0, {pi / 2}},
        {"no multiple inside", 0.1, 0.2, {}},
        {"negative range", -3.5, -1.0, {-pi, -pi / 2}},
        {"infinite end", 0.0, inf, {}},
        {"NaN end", std::numeric_limits<double>::quiet_NaN(), 4.0, {}},
        {"huge span", 0.0, 1e12, {}},
        {"far beyond an integer's range", 1e300, 1e300, {}},
        {"far below an integer's range", -1e300, -1e300, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quarter_turns(row.a, row.b), row.turns);
        // Appended after what the list holds, nothing where there are none.
        std::vector<double> appended{-7.0};
        append_quarter_turns(row.a, row.b, appended);
        std::vector<double> expected{-7.0};
        expected.insert(expected.end(), row.turns.begin(), row.turns.end());
        EXPECT_EQ(appended, expected);
    }
}

TEST(QuarterTurns, LongestRangeStillBroken) {
    // Half a quarter turn of slack keeps the end clear of a multiple. Multiples 1 to 65536 lie
    // inside, which is exactly the limit; one quarter turn more would make 65537, and then the
    // result is empty instead of a list cut short.
    const auto turns = quarter_turns(0.0, 65536.5 * (pi / 2));
    ASSERT_EQ(turns.size(), max_quarter_turns);
    // 65536 is a power of two, so the product is exact and the comparison needs no tolerance.
    EXPECT_EQ(turns.back(), 65536.0 * 1.5707963267948966);
    EXPECT_TRUE(quarter_turns(0.0, 65537.5 * (pi / 2)).empty());
    // A list that held breaks before keeps just those.
    std::vector<double> held{1.0, 2.0};
    append_quarter_turns(0.0, 65537.5 * (pi / 2), held);
    EXPECT_EQ(held, (std::vector<double>{1.0, 2.0}));
}

TEST(DistinctKnots, InteriorKnotsOnce) {
    const std::vector<double> knots{0, 0, 0, 1, 1, 2, 2, 2};
    // The repeated 0 and 2 are the ends of the range and drop out, and the double knot at 1 is
    // given once. Widening the range to -1 and 3 turns those two into interior knots as well.
    EXPECT_EQ(distinct_knots(knots, 0.0, 2.0), (std::vector<double>{1.0}));
    EXPECT_EQ(distinct_knots(knots, 2.0, 0.5), (std::vector<double>{1.0}));
    EXPECT_EQ(distinct_knots(knots, -1.0, 3.0), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_TRUE(distinct_knots(knots, 1.0, 2.0).empty());
}

TEST(NormalizeFractions, KeepsSortedInteriorValuesOnce) {
    // The values 0, -0, 1 and 2 go because they are not strictly between 0 and 1, and the second
    // 0.5 because it repeats. NaN has to go too: it compares false with every number, so it has no
    // place in a sorted list.
    std::vector<double> fractions{0.5, 1.0, -0.0, std::numeric_limits<double>::quiet_NaN(), 0.25, 0.5, 0.0, 2.0, 0.75};
    normalize_fractions(fractions);
    EXPECT_EQ(fractions, (std::vector<double>{0.25, 0.5, 0.75}));
}

TEST(UBreaks, RunFromTheOriginToThePoint) {
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 1.0};
    const geometry::dim3::Surface plane = geometry::dim3::Plane{geometry::dim3::Frame::xyz()};
    EXPECT_EQ(u_breaks(cylinder, 0.0, {2 * pi, 0.3}), (std::vector<double>{0, pi / 2, pi, 3 * pi / 2, 2 * pi}));
    EXPECT_EQ(u_breaks(cylinder, 2 * pi, {0.0, 0.3}), (std::vector<double>{2 * pi, 3 * pi / 2, pi, pi / 2, 0}));
    // With no breaks inside, the list still holds the origin and the point's u, so consecutive
    // entries always bound an interval here. Equal ends, as in the next check, leave two equal
    // entries and an interval of width zero.
    EXPECT_EQ(u_breaks(plane, -3.0, {40.0, 1.0}), (std::vector<double>{-3.0, 40.0}));
    EXPECT_EQ(u_breaks(cylinder, 1.0, {1.0, 0.0}), (std::vector<double>{1.0, 1.0}));
    // Filled over whatever an earlier integral left in the list.
    std::vector<double> shared;
    fill_u_breaks(cylinder, 0.0, {2 * pi, 0.3}, shared);
    fill_u_breaks(cylinder, 3.0, {1.0, 0.3}, shared);
    // Five entries from the first call shrink to three; of the quarter turns only pi/2 = 1.57 lies
    // between 1 and 3, and it comes after 3.0 because the range runs downwards.
    EXPECT_EQ(shared, (std::vector<double>{3.0, pi / 2, 1.0}));
    fill_u_breaks(plane, -3.0, {40.0, 1.0}, shared);
    EXPECT_EQ(shared, (std::vector<double>{-3.0, 40.0}));
}

// A wall turned from a closed NURBS profile wraps in u: a range laid past
// the profile's domain breaks at the knots' images a period away.
TEST(UBreaks, KnotsOfAClosedProfileRepeatEachPeriod) {
    using geometry::dim3::Frame;
    const geometry::dim3::Circle circle{geometry::dim3::Plane{Frame::from_xy({2, 0, 0}, {1, 0, 0}, {0, 0, 1})}, 0.5};
    const auto profile = geometry::dim3::Curve{circle}.to_nurbs();
    ASSERT_TRUE(profile.has_value());
    const geometry::dim3::Surface wall = geometry::dim3::SurfaceOfRevolution{geometry::dim3::Curve{*profile},
                                                                             geometry::Axis{{0, 0, 0}, {0, 0, 1}}};
    // The range ends at 2 + 2 pi = 8.28, past the domain's end at 6.28. The knot at pi/2 lies
    // before the start, but its image at 5 pi / 2 = 7.85 is inside. The next range goes the other
    // way: 3 pi / 2 less a period is -pi/2.
    EXPECT_EQ(u_breaks(wall, 2.0, {2.0 + 2 * pi, 0.3}),
              (std::vector<double>{2.0, pi, 3 * pi / 2, 2 * pi, 5 * pi / 2, 2.0 + 2 * pi}));
    EXPECT_EQ(u_breaks(wall, -pi, {0.5, 0.3}), (std::vector<double>{-pi, -pi / 2, 0.0, 0.5}));
    EXPECT_EQ(u_breaks(wall, 0.0, {2 * pi, 0.3}), (std::vector<double>{0.0, pi / 2, pi, 3 * pi / 2, 2 * pi}));
}

TEST(PeriodicKnots, ImagesWholePeriodsAwayOnce) {
    const std::vector<double> knots{0, 0, 0, 1, 1, 2, 2, 2};
    // With period 2 the knot 2 is also the image of 0, yet it is listed once; 3 and 5 are images
    // of 1. Without a period, just the knot 2 itself falls between 1.5 and 5.5.
    EXPECT_EQ(periodic_knots(knots, 2.0, 1.5, 5.5), (std::vector<double>{2.0, 3.0, 4.0, 5.0}));
    EXPECT_EQ(periodic_knots(knots, 2.0, 0.5, -2.5), (std::vector<double>{-2.0, -1.0, 0.0}));
    EXPECT_EQ(periodic_knots(knots, std::nullopt, 1.5, 5.5), (std::vector<double>{2.0}));
    EXPECT_TRUE(periodic_knots(knots, 2.0, 0.0, inf).empty());
    EXPECT_TRUE(periodic_knots(knots, 2.0, 0.0, 1e12).empty());
}

TEST(VBreaks, OnlyKindsThatHaveThemGiveAny) {
    using geometry::dim3::Frame;
    struct Row {
        const char* name;
        geometry::dim3::Surface surface;
        bool breaks;
    };
    const std::vector<Row> rows{
        {"plane", geometry::dim3::Plane{Frame::xyz()}, false},
        {"cylinder", geometry::dim3::Cylinder{Frame::xyz(), 1.0}, false},
        {"sphere", geometry::dim3::Sphere{Frame::xyz(), 1.0}, true},
        {"cone", geometry::dim3::Cone{Frame::xyz(), 1.0, 0.3}, false},
        {"torus", geometry::dim3::Torus{Frame::xyz(), 3.0, 1.0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The two functions have to agree for each kind. The range of 200 spans over a hundred
        // quarter turns, so an empty list means that the kind has no breaks, not that the range
        // missed them.
        EXPECT_EQ(has_v_breaks(row.surface), row.breaks);
        EXPECT_EQ(v_breaks(row.surface, -100.0, 100.0).empty(), !row.breaks);
    }
}

// From pole to pole a sphere breaks at its equator alone.
TEST(VBreaks, SphereBreaksAtItsEquator) {
    const geometry::dim3::Sphere sphere{geometry::dim3::Frame::xyz(), 2.0};
    const double quarter = std::numbers::pi / 2;
    EXPECT_EQ(v_breaks(sphere, -quarter, quarter), std::vector<double>{0.0});
    EXPECT_TRUE(v_breaks(sphere, -quarter, 0.0).empty());
}

}  // namespace
}  // namespace vorel::measure::green
