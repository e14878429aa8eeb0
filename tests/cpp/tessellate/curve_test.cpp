/*
 * Checks how many chords segments_for gives a trimmed curve and which points tessellate_span lays
 * along it. The builders at the top make the curves, and trimmed() joins a curve to its start and
 * end parameters. Expected counts follow from the turn of the tangent as a share of a full turn
 * times the per-turn argument. The polyline tests then compare the points with the curve's own
 * point_at, for intervals that run forwards and backwards.
 */
#include "tessellate/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::tessellate {
namespace {

using geometry::Point3;
using geometry::dim3::Circle;
using geometry::dim3::Curve;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;

constexpr double pi = std::numbers::pi;

// The ends keep the order given, so a > b makes an interval that runs backwards. The backward rows
// below rely on this.
TrimmedCurve trimmed(Curve curve, double a, double b) { return {std::move(curve), {{a}, {b}}}; }

Circle unit_circle() { return Circle{{Frame::xyz()}, 1.0}; }

// A degree-1 NURBS polyline through `points` on uniform knots, with a kink
// at every inner point.
Curve polyline_curve(const std::vector<Point3>& points) {
    namespace nurbs = geometry::dim3::nurbs;
    // The clamped ends repeat the first and last knot: three points give 0, 0, 1, 2, 2, which is
    // points + degree + 1 = 5 knots. Parameter i then falls on point i, so a polyline of n points
    // runs over 0 to n - 1. `points` must not be empty, as size() - 1 would wrap.
    std::vector<double> knots{0.0};
    for (std::size_t i = 0; i < points.size(); ++i) knots.push_back(static_cast<double>(i));
    knots.push_back(static_cast<double>(points.size() - 1));
    // Equal weights keep the curve non-rational, so each leg is a straight line run at even speed.
    const std::vector<double> weights(points.size(), 1.0);
    return nurbs::NurbsCurve::create(1, nurbs::ControlPolygon::from_cartesian(points, weights).value(),
                                     nurbs::KnotVector::create(knots).value())
        .value();
}

// A degree-5 Bezier curve whose six control points step 1e-15 mm along y
// from a point 53 mm from the origin: 5e-15 mm long, far below the
// rounding of its own coordinates, so its evaluated derivative points
// anywhere.
Curve rounding_short_curve() {
    namespace nurbs = geometry::dim3::nurbs;
    std::vector<Point3> points;
    // The y steps survive, as doubles near 9.6e-7 lie about 2e-22 apart. Near z = 53 they lie
    // 7.1e-15 apart, more than the whole length of the curve.
    for (int i = 0; i < 6; ++i) points.push_back({10.0, 9.6e-7 + 1e-15 * i, 53.0});
    // Six control points of degree 5 need 6 + 5 + 1 = 12 knots; with no inner knot this is a
    // single Bezier span over 0 to 1.
    const std::vector<double> knots{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    const std::vector<double> weights(points.size(), 1.0);
    return nurbs::NurbsCurve::create(5, nurbs::ControlPolygon::from_cartesian(points, weights).value(),
                                     nurbs::KnotVector::create(knots).value())
        .value();
}

struct CountCase {
    std::string name;
    TrimmedCurve curve;
    std::size_t per_turn;
    std::size_t segments;
};

TEST(CurveTessellation, CountFollowsTheTangentTurn) {
    const double kink = 3.0 * pi / 4.0;
    // A quarter circle turns by pi/2, a quarter of 2 pi, so 64 per turn gives 16, whichever way it
    // runs. No turn, no speed or zero per turn still gives one chord, and the helix's 900 * 64 =
    // 57600 is cut to the cap.
    const std::vector<CountCase> rows{
        {"line", trimmed(geometry::dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 2.0}, -1.0, 3.0), 64, 1},
        {"full circle", trimmed(unit_circle(), 0.0, 2.0 * pi), 64, 64},
        {"quarter circle", trimmed(unit_circle(), 0.0, pi / 2.0), 64, 16},
        {"quarter circle backwards", trimmed(unit_circle(), pi / 2.0, 0.0), 64, 16},
        {"zero per turn counts as one", trimmed(unit_circle(), 0.0, 2.0 * pi), 0, 1},
        {"line without speed", trimmed(geometry::dim3::Line{{{1, 2, 3}, {1, 0, 0}}, 0.0}, 0.0, 1.0), 64, 1},
        // One kink turning by 3pi/4 between two straight legs: 3/8 of 64.
        {"kinked polyline",
         trimmed(polyline_curve({{0, 0, 0}, {1, 0, 0}, {1 + std::cos(kink), std::sin(kink), 0}}), 0.0, 2.0), 64, 24},
        // Its sampled turn is rounding noise: one chord.
        {"curve shorter than its rounding", trimmed(rounding_short_curve(), 0.2, 0.7), 64, 1},
        // 900 turns, about 57000 segments' worth of tangent turn.
        {"helix of 900 turns", trimmed(geometry::dim3::Helix{Frame::xyz(), 1.0, 0.5}, 0.0, 1800.0 * pi), 64,
         max_curve_segments},
    };
    for (const CountCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(segments_for(row.curve, row.per_turn), row.segments);
    }
}

TEST(CurveTessellation, EveryKinkAddsItsAngle) {
    // Two kinks of 3pi/4 turn by 3pi/2 in all: three quarters of 32.
    const double kink = 3.0 * pi / 4.0;
    // The legs head at 0, 135 and 270 degrees. The first and last directions are just 90 degrees
    // apart, so the count of 24 comes out only if the kinks are summed one by one.
    const Point3 c{1 + std::cos(kink), std::sin(kink), 0};
    const Point3 d{c.x + std::cos(2 * kink), c.y + std::sin(2 * kink), 0};
    EXPECT_EQ(segments_for(trimmed(polyline_curve({{0, 0, 0}, {1, 0, 0}, c, d}), 0.0, 3.0), 32), 24u);
}

TEST(CurveTessellation, PolylineRunsFromStartToEndOfTheInterval) {
    struct Row {
        std::string name;
        TrimmedCurve curve;
        std::size_t points;
    };
    // A span of n chords has n + 1 points: 64 chords give 65, 16 give 17, and the capped helix has
    // 8193.
    const std::vector<Row> rows{
        {"line", trimmed(geometry::dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 2.0}, -1.0, 3.0), 2},
        {"full circle", trimmed(unit_circle(), 0.0, 2.0 * pi), 65},
        {"quarter backwards", trimmed(unit_circle(), pi / 2.0, 0.0), 17},
        {"helix", trimmed(geometry::dim3::Helix{Frame::xyz(), 2.0, 1.0}, 0.0, 1800.0 * pi), 8193},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto points = tessellate_span(row.curve, 64);
        // Stops here on a wrong size, since front(), back() and the division by n below need at
        // least two points.
        ASSERT_EQ(points.size(), row.points);
        const double a = row.curve.interval.start.value;
        const double b = row.curve.interval.end.value;
        const Point3 start = row.curve.curve.point_at(a);
        const Point3 end = row.curve.curve.point_at(b);
        EXPECT_LE(geometry::distance(points.front(), start), 1e-12);
        EXPECT_LE(geometry::distance(points.back(), end), 1e-12);
        // Every point lies on the curve at its even parameter.
        const double n = static_cast<double>(points.size() - 1);
        // A step of 7 checks 1171 of the helix's 8193 points. On the two-point line it reaches
        // just the first, and the end is covered above.
        for (std::size_t i = 0; i < points.size(); i += 7) {
            // Helix parameters go up to about 5655, where doubles are 9e-13 apart, so a
            // differently rounded parameter can move the point by more than the 1e-12 allowed at
            // the ends.
            const Point3 expected = row.curve.curve.point_at(a + (static_cast<double>(i) / n) * (b - a));
            EXPECT_LE(geometry::distance(points[i], expected), 1e-9);
        }
    }
}

TEST(CurveTessellation, FullCirclePolylineClosesAndStaysOnTheCircle) {
    const auto points = tessellate_span(trimmed(unit_circle(), 0.0, 2.0 * pi), 64);
    ASSERT_EQ(points.size(), 65u);
    EXPECT_LE(geometry::distance(points.front(), points.back()), 1e-12);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(std::hypot(points[i].x, points[i].y), 1.0, 1e-12);
        // remainder folds the angle into -pi to pi, the range of atan2. At i = 32 it gives +pi, as
        // the tie rounds to the even multiple 0, so y there must not come out negative.
        EXPECT_NEAR(std::atan2(points[i].y, points[i].x),
                    std::remainder(2.0 * pi * static_cast<double>(i) / 64.0, 2.0 * pi), 1e-9);
    }
}

TEST(CurveTessellation, BackwardIntervalGivesTheForwardPointsReversed) {
    const auto forward = tessellate_span(trimmed(unit_circle(), 0.3, 1.9), 64);
    const auto backward = tessellate_span(trimmed(unit_circle(), 1.9, 0.3), 64);
    ASSERT_EQ(forward.size(), backward.size());
    for (std::size_t i = 0; i < forward.size(); ++i) {
        // Fractions counted from opposite ends round differently, so the points match within a
        // tolerance and not bit for bit.
        EXPECT_LE(geometry::distance(forward[i], backward[backward.size() - 1 - i]), 1e-12);
    }
}

}  // namespace
}  // namespace vorel::tessellate
