/*
 * Checks the length of a trimmed curve and whether it contains a point, for lines, circles,
 * ellipses, helices and NURBS curves. A piece is a curve with an interval of its parameter, and an
 * interval whose start exceeds its end describes the same piece run backwards. Expected lengths
 * come from closed forms where there is one and from a fine polyline otherwise. The containment
 * tests turn on two rules: angles on closed conics are taken modulo a turn, and the interval is
 * widened by the tolerance measured along the curve.
 */
#include "geometry/dim3/trimmed_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3 {
namespace {

using namespace fixtures;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TrimmedCurve piece(Curve curve, double start, double end) { return {std::move(curve), {{start}, {end}}}; }

// The length of the polyline through n + 1 even samples of the piece.
double chord_length(const TrimmedCurve& trimmed, int n) {
    double sum = 0.0;
    // The interval may run backwards: b - a is then negative, the samples go the other way and the
    // distances still add up to a positive length.
    const double a = trimmed.interval.start.value;
    const double b = trimmed.interval.end.value;
    for (int i = 0; i < n; ++i) {
        sum += distance(trimmed.curve.point_at(a + (b - a) * i / n), trimmed.curve.point_at(a + (b - a) * (i + 1) / n));
    }
    return sum;
}

TEST(TrimmedCurve, LengthOfEachKindInEitherDirection) {
    struct Row {
        const char* name;
        TrimmedCurve trimmed;
        double expected;
        double tolerance;
    };
    // A tolerance of 0 demands the exact value, so lines and circles may not go through numerical
    // integration that is off by a bit. The helix has radius 1 and rises 2 pi per turn, so its
    // speed is sqrt(1 + 1) and a turn measures 2 pi * sqrt(2). The degenerate rows must give 0,
    // not NaN.
    const Row table[] = {
        {"line", piece(line_x(), 0, 1), 10, 0},
        {"backwards line", piece(line_x(), 1, 0), 10, 0},
        {"full circle", piece(world_circle(2), 0, 2 * pi), 4 * pi, 0},
        {"backwards half circle", piece(world_circle(2), pi, 0), 2 * pi, 0},
        {"round ellipse", piece(world_ellipse(3, 3), 0, 2 * pi), 6 * pi, 1e-12},
        {"full ellipse", piece(world_ellipse(2, 1), 0, 2 * pi), 9.68844822054768, 1e-14},
        {"backwards ellipse quarter", piece(world_ellipse(2, 1), pi / 2, 0), 9.68844822054768 / 4, 1e-13},
        {"helix turn", piece(world_helix(1, 2 * pi), 0, 2 * pi), 2 * pi * std::sqrt(2.0), 1e-14},
        {"zero scale", piece(Line{{{0, 0, 0}, {1, 0, 0}}, 0}, 0, 1), 0, 0},
        {"zero radius", piece(world_circle(0), 0, 1), 0, 0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.trimmed.length(), row.expected, row.tolerance);
    }
}

TEST(TrimmedCurve, NurbsLengthSumsTheSpansInsideTheClampedInterval) {
    const TrimmedCurve straight = piece(nurbs_curve(1, {{0, 0, 0}, {3, 4, 0}}, {1, 1}, {0, 0, 1, 1}), 0, 1);
    EXPECT_NEAR(straight.length(), 5, 1e-10);
    // Clamped into the domain [0, 1].
    EXPECT_NEAR(piece(straight.curve, -1, 2).length(), 5, 1e-10);
    EXPECT_EQ(piece(straight.curve, 0.5, 0.5).length(), 0);
    // Both ends clamp to 1, which leaves an empty interval.
    EXPECT_EQ(piece(straight.curve, 3, 4).length(), 0);

    // By pi/2 the NURBS form has covered a quarter of the circle of radius 2, whose length is 2 *
    // pi/2 = pi.
    const TrimmedCurve quarter = piece(world_circle(2).to_nurbs().value(), 0, pi / 2);
    EXPECT_NEAR(quarter.length(), pi, 1e-9);
    // Spans whose interior holds no interval end are measured whole.
    EXPECT_NEAR(piece(quarter.curve, 0, 2 * pi).length(), 4 * pi, 1e-9);

    // This curve has no closed form for its length, so 20000 chords stand in for it. The interval
    // also runs backwards.
    const TrimmedCurve wavy = piece(wavy_nurbs(), 3.5, 0.5);
    EXPECT_NEAR(wavy.length(), chord_length(wavy, 20000), 1e-7);
}

TEST(TrimmedCurve, LengthOfAnIntervalWithANanEndIsNan) {
    struct Row {
        const char* name;
        Curve curve;
    };
    const Row table[] = {
        {"line", line_x()},           {"circle", world_circle(2)}, {"ellipse", world_ellipse(2, 1)},
        {"helix", world_helix(1, 2)}, {"nurbs", wavy_nurbs()},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(std::isnan(piece(row.curve, nan, 1).length()));
        EXPECT_TRUE(std::isnan(piece(row.curve, 1, nan).length()));
    }
}

TEST(TrimmedCurve, NurbsWithAnInvertedDomainHasNoLength) {
    const std::vector<double> weights{1, 1};
    // A curve of degree 1 with four knots has its domain from the second knot to the third, here
    // from 1 down to 0. The unchecked constructor is what lets such decreasing knots in, and the
    // length is then NaN rather than 0.
    const nurbs::NurbsCurve inverted =
        nurbs::NurbsCurve::create(1, nurbs::ControlPolygon::from_cartesian({{0, 0, 0}, {1, 0, 0}}, weights).value(),
                                  nurbs::KnotVector::unchecked({1, 1, 0, 0}))
            .value();
    EXPECT_TRUE(std::isnan(piece(inverted, 0, 1).length()));
}

TEST(TrimmedCurve, ContainsMovesConicAnglesNextToTheInterval) {
    struct Row {
        const char* name;
        TrimmedCurve trimmed;
        Point3 point;
        bool expected;
    };
    // A helix does not close, so its parameter must not be shifted by a turn: the point at 2 pi +
    // 1 shares x and y with the one at 1 but lies one rise higher.
    const Curve helix = world_helix(1, 2);
    // In the first row the point has angle 0, outside [pi/2, 5 pi/2], but the same point at 2 pi
    // is inside. The arc from 3 pi/2 to 5 pi/2 is met in the same way.
    const Row table[] = {
        {"full circle starting at pi/2, point at angle 0",
         piece(world_circle(1), pi / 2, pi / 2 + 2 * pi),
         {1, 0, 0},
         true},
        {"circle arc across the seam", piece(world_circle(1), 3 * pi / 2, 5 * pi / 2), {1, 0, 0}, true},
        {"circle point outside the arc", piece(world_circle(1), 0, pi / 2), {-1, 0, 0}, false},
        {"backwards circle arc", piece(world_circle(1), pi, 0), {0, 1, 0}, true},
        {"ellipse arc across the seam", piece(world_ellipse(3, 1), -1, 1), {3, 0, 0}, true},
        {"ellipse point outside the arc", piece(world_ellipse(3, 1), -1, 1), {-3, 0, 0}, false},
        {"helix point one turn up is not on the first turn", piece(helix, 0, 2 * pi), helix.point_at(2 * pi + 1),
         false},
        {"helix point on its own turn", piece(helix, 2 * pi, 4 * pi), helix.point_at(2 * pi + 1), true},
        {"nurbs point inside", piece(wavy_nurbs(), 1, 3), wavy_nurbs().point_at(2.5), true},
        {"nurbs point outside", piece(wavy_nurbs(), 1, 3), wavy_nurbs().point_at(3.5), false},
        {"point off the curve", piece(world_circle(1), 0, pi), {0, 1.001, 0}, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.trimmed.contains(row.point, 1e-9), row.expected);
    }
}

TEST(TrimmedCurve, ContainsWidensTheIntervalByTheToleranceAlongTheCurve) {
    const TrimmedCurve line = piece(line_x(), 0, 1);
    // The line starts at x = 1 and ends at x = 11, so this point is 0.05 past the end, or 0.005 in
    // parameter.
    const Point3 beyond{11.05, 2, 3};
    EXPECT_FALSE(line.contains(beyond, 1e-9));
    // 0.1 mm is 0.01 in parameter at scale 10.
    EXPECT_TRUE(line.contains(beyond, 0.1));
    EXPECT_FALSE(line.contains({11.2, 2, 3}, 0.1));
    // For a backwards piece the widening must still go outwards at both ends; x = 0.95 lies 0.05
    // before the line's start.
    EXPECT_TRUE(piece(line_x(), 1, 0).contains({1 - 0.05, 2, 3}, 0.1));

    // On a circle of radius 2 the widening is tolerance / 2 in angle.
    const TrimmedCurve arc = piece(world_circle(2), 0, 1);
    // Here 0.1 / 2 = 0.05 in angle moves the end from 1 to 1.05, so 1.04 is inside and 1.06
    // outside.
    EXPECT_TRUE(arc.contains(world_circle(2).point_at(1.04), 0.1));
    EXPECT_FALSE(arc.contains(world_circle(2).point_at(1.06), 0.1));
}

TEST(TrimmedCurve, ContainsIsFalseForNanInput) {
    const TrimmedCurve line = piece(line_x(), 0, 1);
    EXPECT_FALSE(line.contains({nan, 2, 3}, 0.1));
    EXPECT_FALSE(line.contains({6, 2, 3}, nan));
    EXPECT_FALSE(piece(line_x(), nan, 1).contains({6, 2, 3}, 0.1));
    // The point at x = 6 is the middle of the line, and it is accepted even at zero tolerance. The
    // refusals above are therefore due to the NaN alone.
    EXPECT_TRUE(line.contains({6, 2, 3}, 0.0));
}

}  // namespace
}  // namespace vorel::geometry::dim3
