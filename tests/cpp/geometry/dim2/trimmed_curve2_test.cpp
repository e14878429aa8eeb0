/*
 * Tests of a planar curve restricted to an interval, for lines, circles, ellipses and NURBS
 * curves. The fraction s in [0, 1] runs from the interval's start to its end, which may be the
 * smaller number, and maps to the curve's native parameter. Containment combines a distance check
 * with a check of that native parameter. For NURBS curves a quick rejection by control points
 * precedes the projection, and its answers are compared with a reference that projects every
 * point. The remaining tests cover sampling, translation and conversion to a NURBS curve.
 */
#include "geometry/dim2/trimmed_curve2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/tolerance.h"

namespace vorel::geometry::dim2 {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double infinity = std::numeric_limits<double>::infinity();

// Compares by coordinate so that a failure shows which one is off. A tolerance of 0 demands
// equality.
void expect_near(const Point2& actual, const Point2& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A refused polygon, knot vector or curve fails here through value(), before the trimmed curve
// under test is involved.
NurbsCurve2 make_curve(Degree p, std::vector<Point2> points, std::vector<double> weights, std::vector<double> knots) {
    auto polygon = ControlPolygon2::from_cartesian(std::move(points), weights);
    return NurbsCurve2::create(p, std::move(polygon).value(), KnotVector::create(std::move(knots)).value()).value();
}

// Takes the interval as given, without sorting it: a start above the end means the curve is walked
// backwards.
TrimmedCurve2 pcurve(Curve2 curve, double start, double end) { return {std::move(curve), {{start}, {end}}}; }

const Circle2 unit_circle{{0, 0}, {1, 0}, {0, 1}, 1};
// The centre has two different nonzero coordinates, so a dropped or swapped centre shows up in the
// results.
const Circle2 offset_circle{{3, 4}, {1, 0}, {0, 1}, 1};

TEST(TrimmedCurve2, PointAtWalksTheIntervalFromStartToEnd) {
    // The angle falls from pi to 0: s = 0 is (2, 4), s = 0.5 is angle pi / 2 and so (3, 5), and s
    // = 1.5 reaches -pi / 2, the point (3, 3).
    const TrimmedCurve2 backwards = pcurve(offset_circle, pi, 0);
    expect_near(backwards.point_at(0), {2, 4}, 1e-15);
    // The tolerance is 0 because s = 1 must reach the interval's end exactly, where the cosine is
    // 1 and the sine 0.
    expect_near(backwards.point_at(1), {4, 4}, 0);
    expect_near(backwards.point_at(0.5), {3, 5}, 1e-15);
    // Not clamped: s beyond 1 continues along the curve.
    expect_near(backwards.point_at(1.5), {3, 3}, 1e-15);

    // Reversal swaps the interval's ends and leaves the curve itself alone, so s on one equals 1 -
    // s on the other.
    const TrimmedCurve2 reversed = backwards.reversed();
    EXPECT_EQ(reversed.interval, (Interval{{0}, {pi}}));
    EXPECT_EQ(reversed.curve, backwards.curve);
    for (double s : {0.0, 0.3, 1.0}) expect_near(reversed.point_at(s), backwards.point_at(1 - s), 1e-15);
}

TEST(TrimmedCurve2, NativeParameterAtPlacesConicAnglesNextToTheInterval) {
    struct Row {
        const char* name;
        TrimmedCurve2 pcurve;
        Point2 point;
        double expected;
    };
    // A conic angle is fixed only up to whole turns, so the turn next to the interval is chosen.
    // On [3 pi / 2, 5 pi / 2] the point (1, 0) gets 2 pi instead of 0, and on [-4 pi, -3 pi] the
    // point (0, 1) gets pi / 2 - 4 pi. The line's foot is (4 - 1) / 2 = 1.5, past the interval's
    // end, so nothing is clamped. A line of scale 0 answers 0 where a division would fail.
    const Row table[] = {
        {"circle across the seam", pcurve(unit_circle, 3 * pi / 2, 5 * pi / 2), {1, 0}, 2 * pi},
        {"circle on its first turn", pcurve(unit_circle, 0, pi), {0, 1}, pi / 2},
        {"circle two turns back", pcurve(unit_circle, -4 * pi, -3 * pi), {0, 1}, pi / 2 - 4 * pi},
        {"ellipse eccentric angle", pcurve(Ellipse2{{0, 0}, {1, 0}, {0, 1}, 2, 1}, pi, 2 * pi), {0, -3}, 3 * pi / 2},
        {"line foot", pcurve(Line2{{1, 0}, {1, 0}, 2}, 0, 1), {4, 7}, 1.5},
        {"line of zero scale", pcurve(Line2{{1, 0}, {1, 0}, 0}, 0, 1), {4, 7}, 0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.pcurve.native_parameter_at(row.point), row.expected, 1e-15);
    }
    const NurbsCurve2 curve = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {1, 1, 1}, {0, 0, 0, 1, 1, 1});
    // A NURBS parameter comes from a projection, hence a looser tolerance than for the closed
    // formulas above.
    EXPECT_NEAR(pcurve(curve, 0, 1).native_parameter_at(curve.point_at(0.7)), 0.7, 1e-10);
}

TEST(TrimmedCurve2, ContainsTestsDistanceThenTheWidenedInterval) {
    // With scale 2 the interval [0, 1] covers x from 0 to 2.
    const TrimmedCurve2 line = pcurve(Line2{{0, 0}, {1, 0}, 2}, 0, 1);
    EXPECT_TRUE(line.contains({2, 0}, 1e-9));
    // The point lies on the infinite line, so the distance check passes and the interval check has
    // to refuse it: it is 0.001 past the end.
    EXPECT_FALSE(line.contains({2.001, 0}, 1e-9));
    EXPECT_FALSE(line.contains({1, 1e-6}, 1e-9));
    // The same point is accepted once the tolerance exceeds its 0.001 overshoot, since the
    // interval is widened along with the distance.
    EXPECT_TRUE(line.contains({2.001, 0}, 0.01));

    // This arc is the right half of the circle and crosses the angle 2 pi. Of the points below,
    // (-1, 0) is on the circle but off the arc, and (1.1, 0) is at a covered angle but too far
    // out.
    const TrimmedCurve2 arc = pcurve(unit_circle, 3 * pi / 2, 5 * pi / 2);
    EXPECT_TRUE(arc.contains({1, 0}, 1e-9));
    EXPECT_FALSE(arc.contains({-1, 0}, 1e-9));
    EXPECT_FALSE(arc.contains({1.1, 0}, 1e-9));

    // A clockwise circle in the parameter plane.
    const TrimmedCurve2 clockwise = pcurve(Circle2{{0, 0}, {0, 1}, {1, 0}, 1}, 0, pi / 2);
    // With the axes swapped the arc runs from (0, 1) to (1, 0), and this point is at angle pi / 4.
    // Its mirror image below is at -pi / 4, outside the interval.
    EXPECT_TRUE(clockwise.contains({std::sqrt(0.5), std::sqrt(0.5)}, 1e-9));
    EXPECT_FALSE(clockwise.contains({-std::sqrt(0.5), std::sqrt(0.5)}, 1e-9));

    const NurbsCurve2 curve = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {1, 1, 1}, {0, 0, 0, 1, 1, 1});
    EXPECT_TRUE(pcurve(curve, 0.2, 0.6).contains(curve.point_at(0.5), 1e-9));
    // The point at 0.8 is on the curve but not on the piece from 0.2 to 0.6.
    EXPECT_FALSE(pcurve(curve, 0.2, 0.6).contains(curve.point_at(0.8), 1e-9));

    // NaN in the point or in the interval has to give false, even at a tolerance as generous as 1.
    EXPECT_FALSE(line.contains({std::numeric_limits<double>::quiet_NaN(), 0}, 1));
    EXPECT_FALSE(pcurve(Line2{{0, 0}, {1, 0}, 2}, std::numeric_limits<double>::quiet_NaN(), 1).contains({1, 0}, 1));
}

// A NURBS curve is passed over when the point lies beyond the box of its
// control points widened by the tolerance; points within the tolerance of
// the box's sides, where the curve touches them, are still found, and a
// curve with a negative weight, which leaves that box, is always projected.
TEST(TrimmedCurve2, ContainsPassesOverNurbsCurvesOnlyBeyondTheirWidenedControlBox) {
    // The box of this segment has no height, so points just off it are found only if the box is
    // widened before the rejection.
    const NurbsCurve2 straight = make_curve(1, {{0, 0}, {2, 0}}, {1, 1}, {0, 0, 1, 1});
    ASSERT_TRUE(straight.hull_box().has_value());
    EXPECT_EQ(*straight.hull_box(), (std::pair<Point2, Point2>{{0, 0}, {2, 0}}));
    const TrimmedCurve2 segment = pcurve(straight, 0, 1);
    EXPECT_TRUE(segment.contains({1, 0.9e-9}, 1e-9));
    EXPECT_TRUE(segment.contains({2 + 0.9e-9, 0}, 1e-9));
    // Diagonally off the corner: 0.6e-9 in both directions is about 0.85e-9 in all, still within
    // 1e-9.
    EXPECT_TRUE(segment.contains({-0.6e-9, -0.6e-9}, 1e-9));
    EXPECT_FALSE(segment.contains({1, 1.1e-9}, 1e-9));
    EXPECT_FALSE(segment.contains({2 + 1.1e-9, 0}, 1e-9));
    EXPECT_TRUE(segment.contains({1, 0.5}, 0.6));

    // Weights 1, -0.5, 1 put the middle of the arch at (1, -2), below every
    // control point.
    const NurbsCurve2 flipped = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {1, -0.5, 1}, {0, 0, 0, 1, 1, 1});
    // A negative weight voids the rule that the curve stays within the hull of its control points,
    // so no box is offered and the rejection has nothing to use.
    EXPECT_FALSE(flipped.hull_box().has_value());
    expect_near(flipped.point_at(0.5), {1, -2}, 1e-12);
    EXPECT_TRUE(pcurve(flipped, 0, 1).contains({1, -2}, 1e-9));

    // Knot insertion keeps the curve and tightens the box to the new polygon.
    NurbsCurve2 arch = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {1, 1, 1}, {0, 0, 0, 1, 1, 1});
    // The insertion replaces (1, 2) by (0.5, 1) and (1.5, 1), so the top of the box drops from 2
    // to 1. A box kept from before the insertion would fail the check below.
    arch.insert_knot(0.5);
    ASSERT_TRUE(arch.hull_box().has_value());
    EXPECT_EQ(arch.hull_box()->second.y, 1.0);
    EXPECT_TRUE(pcurve(arch, 0, 1).contains({1, 1}, 1e-9));
    // The arch peaks at (1, 1), so the point is 0.5 away and beyond the tolerance 0.4, although it
    // lay inside the box of the old polygon.
    EXPECT_FALSE(pcurve(arch, 0, 1).contains({1, 1.5}, 0.4));
}

// `contains` without the control-point rejection: the projection and the
// widened interval, as a NURBS pcurve answers once nothing is rejected.
bool projected_contains(const TrimmedCurve2& pcurve, const NurbsCurve2& curve, const Point2& p, double tolerance) {
    // The projection runs over the whole curve, not just the piece, so the interval still has to
    // be checked afterwards.
    const double t = closest_sample_parameter(curve, p);
    // Written as a negated >= so that a NaN distance or tolerance ends in false; a plain < would
    // let it through.
    if (!(tolerance >= distance(curve.point_at(t), p))) return false;
    const double speed = curve.derivative_at(pcurve.native_at(0.5), 1).length();
    // The tolerance is a length, and dividing by the speed turns it into a parameter step. On a
    // segment of speed 2 a tolerance of 1e-3 widens the interval by 5e-4. At a speed near zero the
    // tolerance itself is used, which avoids the division.
    const double widening = speed > tolerance::length ? tolerance / speed : tolerance;
    const double start = pcurve.interval.start.value;
    const double end = pcurve.interval.end.value;
    // The smaller and larger end are picked first, so an interval that runs backwards is handled
    // too.
    return std::fmin(start, end) - widening <= t && t <= std::fmax(start, end) + widening;
}

// A named curve with the piece of its domain to test. The piece may be shorter than the domain.
struct ClearanceCurve {
    const char* name;
    NurbsCurve2 curve;
    double start;
    double end;
};

std::vector<ClearanceCurve> clearance_curves() {
    const double w = std::sqrt(0.5);
    // Two rows trim inside the domain, [0.2, 0.9] and [0.5, 2.5], so that some points near the
    // full curve fall outside the piece. The rational segment rises by just 1e-7, which gives a
    // nearly flat box, and its unequal weights make the speed vary.
    return {
        {"diagonal segment", make_curve(1, {{0, 0}, {2, 1}}, {1, 1}, {0, 0, 1, 1}), 0, 1},
        {"rational segment", make_curve(1, {{1, 1}, {3, 1 + 1e-7}}, {1, 3}, {0, 0, 1, 1}), 0.2, 0.9},
        {"polyline", make_curve(1, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {1, 1, 1, 1}, {0, 0, 1, 2, 3, 3}), 0, 3},
        {"quarter circle", make_curve(2, {{1, 0}, {1, 1}, {0, 1}}, {1, w, 1}, {0, 0, 0, 1, 1, 1}), 0, 1},
        {"cubic spline",
         make_curve(3, {{0, 0}, {1, 2}, {2, -1}, {3, 2}, {4, 0}, {5, 1}}, {1, 1, 1, 1, 1, 1},
                    {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}),
         0.5, 2.5},
    };
}

// Points at distances d along the curve's unit normal at parameter t: on
// it, inside and exactly at the tolerance, just past it, and far.
std::vector<Point2> points_around(const NurbsCurve2& curve, double tolerance) {
    const auto [lo, hi] = curve.domain();
    std::vector<Point2> points;
    // Includes both ends of the domain. In the polyline's domain [0, 3] the inner fractions land
    // at 0.39, 1.5 and 2.31, away from the corners, where the tangent would jump.
    for (const double f : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        const double t = lo + f * (hi - lo);
        const Vector2 tangent = curve.derivative_at(t, 1).normalized();
        // The unit tangent turned by a quarter turn, so d * tolerance is a true distance from the
        // tangent line.
        const Vector2 normal{-tangent.y, tangent.x};
        const Point2 at = curve.point_at(t);
        // The pair 1.0 and 1.0 + 1e-6 straddles the decision. The factors are relative, so 1e8
        // means 0.1 at tolerance 1e-9 but 1e5 at 1e-3.
        for (const double d : {0.0, 0.5, 1.0, 1.0 + 1e-6, 1.5, 100.0, 1e4, 1e8}) {
            points.push_back(at + normal * (d * tolerance));
            points.push_back(at - normal * (d * tolerance));
        }
        // Steps along the curve; at the domain's two ends one of the steps leaves the curve by
        // twice the tolerance.
        points.push_back(at + tangent * (2 * tolerance));
        points.push_back(at - tangent * (2 * tolerance));
    }
    // Two points at fixed places, independent of the tolerance. The list has 5 * (16 + 2) + 2 = 92
    // points.
    points.push_back({0.7, 0.7});
    points.push_back({-5, 3});
    return points;
}

// The control-point rejection only ever decides points that the full
// projection finds farther than the tolerance, so `contains` answers
// exactly as the projection alone on curves of degree 1, 2 and 3, at
// tolerances from tight to loose.
TEST(TrimmedCurve2, ContainsAnswersAsTheFullProjectionWhereverItRejects) {
    for (const ClearanceCurve& row : clearance_curves()) {
        SCOPED_TRACE(row.name);
        const TrimmedCurve2 piece = pcurve(row.curve, row.start, row.end);
        for (const double tolerance : {1e-9, 1e-7, 1e-3}) {
            for (const Point2& p : points_around(row.curve, tolerance)) {
                SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << " at " << p.x << ", " << p.y);
                const double t = closest_sample_parameter(row.curve, p);
                // The implication goes one way: a point called clear must be farther than the
                // tolerance, while false says nothing about the distance.
                if (lies_clear_of(row.curve, p, tolerance)) {
                    EXPECT_GT(distance(row.curve.point_at(t), p), tolerance);
                }
                // Checked for every point, rejected or not, so the shortcut may not change any
                // answer.
                EXPECT_EQ(piece.contains(p, tolerance), projected_contains(piece, row.curve, p, tolerance));
            }
        }
    }
}

// The rejection decides points inside the control box but clear of every
// span's hull, most of all points just off a straight span (a boundary
// turned a little off an axis), and gives no verdict where the curve may
// come within the tolerance or the polygon bounds nothing.
TEST(TrimmedCurve2, LiesClearOfRejectsPointsBeyondEverySpansHullOnly) {
    // At x = 1 the segment is at height 1e-7. The point (1, 0) is thus 100 tolerances away yet
    // inside the segment's box, so a test against the box alone would not reject it.
    const NurbsCurve2 diagonal = make_curve(1, {{0, 0}, {2, 2e-7}}, {1, 1}, {0, 0, 1, 1});
    const NurbsCurve2 corner = make_curve(1, {{0, 0}, {1, 0}, {1, 1}}, {1, 1, 1}, {0, 0, 0.5, 1, 1});
    // Its spans' boxes are [0, 3] x [0, 2], [1, 4] x [0.5, 2], [2, 5] x [0.5, 3].
    const NurbsCurve2 cubic = make_curve(3, {{0, 0}, {1, 1}, {2, 0.5}, {3, 2}, {4, 1.5}, {5, 3}}, {1, 1, 1, 1, 1, 1},
                                         {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
    const NurbsCurve2 flipped = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {1, -0.5, 1}, {0, 0, 0, 1, 1, 1});
    // Two points of degree 2 have the fitting 2 + 2 + 1 = 5 knots but do not fill a single span,
    // so their hull bounds nothing.
    const NurbsCurve2 short_polygon = make_curve(2, {{0, 0}, {1, 2}}, {1, 1}, {0, 0, 0, 1, 1});
    struct Row {
        const char* name;
        // Points to one of the curves declared above, which outlive the table.
        const NurbsCurve2* curve;
        Point2 point;
        double tolerance;
        bool clear;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // False means no verdict, not nearness. The corner's (0.5, 0.5) is 0.5 from both legs and is
    // rejected by them one at a time. For the cubic, (0.5, 2.5) is inside the overall box [0, 5] x
    // [0, 3], but it is above the first span's box and left of the other two. The negative weight
    // gives no verdict even for the distant (5, 5), and NaN input gives none either.
    const Row table[] = {
        {"beside a nearly flat segment", &diagonal, {1, 0}, 1e-9, true},
        {"on a nearly flat segment", &diagonal, {1, 1e-7}, 1e-9, false},
        {"within the tolerance of the segment", &diagonal, {1, 1e-7 - 0.5e-9}, 1e-9, false},
        {"past the segment's end", &diagonal, {2 + 1e-8, 2e-7}, 1e-9, true},
        {"inside a corner's box, off both legs", &corner, {0.5, 0.5}, 1e-9, true},
        {"near a corner's second leg", &corner, {1 - 0.5e-9, 0.5}, 1e-9, false},
        {"in the cubic's box, beyond each span's box", &cubic, {0.5, 2.5}, 1e-3, true},
        {"in one span's box", &cubic, {2.5, 1}, 1e-3, false},
        {"beyond the whole box", &cubic, {6, 0}, 1e-3, true},
        {"negative weight", &flipped, {5, 5}, 1e-9, false},
        {"fewer points than degree + 1", &short_polygon, {0.5, 0.2}, 1e-9, false},
        {"NaN point", &diagonal, {nan, 0}, 1e-9, false},
        {"NaN tolerance", &diagonal, {1, 0}, nan, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lies_clear_of(*row.curve, row.point, row.tolerance), row.clear);
    }
}

TEST(TrimmedCurve2, WholeSpansTheNaturalDomain) {
    // The natural domain depends on the kind of curve: unbounded for a line, one turn for a
    // circle, and the knot domain, here [0, 2], for a NURBS curve.
    EXPECT_EQ(TrimmedCurve2::whole(Line2{{0, 0}, {1, 0}, 1}).interval, (Interval{{-infinity}, {infinity}}));
    EXPECT_EQ(TrimmedCurve2::whole(unit_circle).interval, (Interval{{0}, {2 * pi}}));
    const NurbsCurve2 polyline = make_curve(1, {{0, 0}, {1, 0}, {1, 1}}, {1, 1, 1}, {0, 0, 1, 2, 2});
    const TrimmedCurve2 whole = TrimmedCurve2::whole(polyline);
    EXPECT_EQ(whole.interval, (Interval{{0}, {2}}));
    EXPECT_EQ(whole.curve, Curve2(polyline));
}

TEST(TrimmedCurve2, SampleGivesEvenPointsEndingExactlyAtTheEnd) {
    const TrimmedCurve2 line = pcurve(Line2{{0, 0}, {1, 0}, 1}, 0, 4);
    // The argument counts segments, so 4 gives five points.
    const std::vector<Point2> points = line.sample(4);
    EXPECT_EQ(points, (std::vector<Point2>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // Zero segments still yield both ends, as one segment would.
    EXPECT_EQ(line.sample(0), (std::vector<Point2>{{0, 0}, {4, 0}}));
    const TrimmedCurve2 arc = pcurve(unit_circle, 0, 0.1);
    // The last point must equal the end exactly, with no rounding left over from stepping by
    // thirds.
    EXPECT_EQ(arc.sample(3).back(), arc.point_at(1));
}

TEST(TrimmedCurve2, AdaptiveSamplesOfACircleFollowTheChordDeviation) {
    const TrimmedCurve2 circle = pcurve(unit_circle, 0, 2 * pi);
    // alpha = 2 acos(0.999) ~ 0.08945: 71 segments, unless the depth caps them.
    const std::vector<CurveSample2> fine = circle.adaptive_samples(10, 1e-3);
    // One turn needs 2 pi / 0.08945 = 70.2 segments, rounded up to 71, which makes 72 samples.
    ASSERT_EQ(fine.size(), 72u);
    EXPECT_EQ(fine.front().t, 0.0);
    EXPECT_EQ(fine.back().t, 1.0);
    // Sample parameters are fractions of the interval, evenly spaced, and not angles.
    EXPECT_EQ(fine[1].t, 1.0 / 71);
    for (const CurveSample2& sample : fine) EXPECT_EQ(sample.point, circle.point_at(sample.t));
    // Depth 4 allows at most 2^4 = 16 segments, hence 17 samples where the tolerance alone would
    // ask for 72.
    EXPECT_EQ(circle.adaptive_samples(4, 1e-3).size(), 17u);

    // The larger radius of an ellipse decides; a line is one segment.
    const TrimmedCurve2 ellipse = pcurve(Ellipse2{{0, 0}, {1, 0}, {0, 1}, 1, 4}, 0, 2 * pi);
    // The count depends on tolerance / radius: 4e-3 / 4 equals the 1e-3 / 1 of the circle above,
    // so it is again 72. Using the smaller radius would give fewer samples.
    EXPECT_EQ(ellipse.adaptive_samples(10, 4e-3).size(), 72u);
    EXPECT_EQ(pcurve(Line2{{0, 0}, {1, 0}, 1}, 0, 100).adaptive_samples(10, 1e-9).size(), 2u);
}

TEST(TrimmedCurve2, AdaptiveSamplesCapTheCountWhateverTheDepth) {
    // The largest possible result: 2^max_sample_depth segments and one more sample than segments.
    const std::size_t most = (std::size_t{1} << TrimmedCurve2::max_sample_depth) + 1;
    const TrimmedCurve2 circle = pcurve(unit_circle, 0, 2 * pi);
    // A tolerance of 0 makes the allowed angle per segment zero, so the depth limit alone bounds
    // the count. Depths such as 64 and 1000 must be limited before they are used as a shift, since
    // shifting by the width of the type or more is undefined.
    EXPECT_EQ(circle.adaptive_samples(1000, 0.0).size(), most);
    EXPECT_EQ(circle.adaptive_samples(64, 0.0).size(), most);
    // A huge interval does not overflow the count.
    EXPECT_EQ(pcurve(unit_circle, 0, 1e300).adaptive_samples(1000, 1e-3).size(), most);

    // The refinement of a NURBS curve is capped by the same depth.
    const NurbsCurve2 arch = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {1, 1, 1}, {0, 0, 0, 1, 1, 1});
    // With a tolerance of 0 the curved arch keeps being halved until the limit stops it.
    EXPECT_EQ(pcurve(arch, 0, 1).adaptive_samples(63, 0.0).size(), most);
}

TEST(TrimmedCurve2, AdaptiveSamplesOfNurbsCountTheirRefinement) {
    const NurbsCurve2 straight = make_curve(1, {{0, 0}, {1, 0}}, {1, 1}, {0, 0, 1, 1});
    EXPECT_EQ(pcurve(straight, 0, 1).adaptive_samples(10, 1e-6).size(), 2u);
    const NurbsCurve2 arch = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {1, 1, 1}, {0, 0, 0, 1, 1, 1});
    // Halving stops at 1/32 because (1/32)^2 is about 9.8e-4, below 1e-3, while (1/16)^2 is about
    // 3.9e-3.
    const std::vector<CurveSample2> samples = pcurve(arch, 0, 1).adaptive_samples(10, 1e-3);
    // The arch deviates from its chord over a parameter step h by h^2, so the
    // refinement halves down to steps of 1/32 everywhere.
    EXPECT_EQ(samples.size(), 33u);
    // Halving produces binary fractions, which a double holds exactly, so the comparison needs no
    // tolerance.
    for (std::size_t j = 0; j < samples.size(); ++j) EXPECT_EQ(samples[j].t, static_cast<double>(j) / 32);
}

TEST(TrimmedCurve2, TranslatedMovesTheCurveAndKeepsTheInterval) {
    const auto circle = pcurve(offset_circle, 0.5, 2.0).translated(2 * pi, 0);
    ASSERT_TRUE(circle.has_value());
    EXPECT_EQ(circle->interval, (Interval{{0.5}, {2.0}}));
    // Only the centre moves; the axes and the radius must come through unchanged.
    EXPECT_EQ(*circle->curve.get_if<Circle2>(), (Circle2{{3 + 2 * pi, 4}, {1, 0}, {0, 1}, 1}));

    const auto line = pcurve(Line2{{1, 1}, {0, 1}, 3}, 0, 1).translated(-1, 2);
    // The origin (1, 1) moves by (-1, 2) to (0, 3).
    EXPECT_EQ(line->curve.get_if<Line2>()->origin, (Point2{0, 3}));

    const std::vector<Point2> points{{0, 0}, {1, 1}, {3, 0}};
    const std::vector<double> parameters{0, 0.3, 1};
    NurbsCurve2 fitted = NurbsCurve2::interpolate_with_parameters(points, parameters).value();
    const auto moved = pcurve(fitted, 0, 1).translated(0, 2 * pi);
    ASSERT_TRUE(moved.has_value());
    // A reference into moved, which has to stay alive while the checks below use it.
    const NurbsCurve2& result = *moved->curve.get_if<NurbsCurve2>();
    EXPECT_EQ(std::vector<double>(result.interpolation_parameters().begin(), result.interpolation_parameters().end()),
              parameters);
    // A translation does not touch the parametrization, so knots and interpolation parameters must
    // match exactly.
    EXPECT_EQ(result.knots(), fitted.knots());
    for (double t : {0.0, 0.3, 0.8}) expect_near(result.point_at(t), fitted.point_at(t) + Vector2{0, 2 * pi}, 1e-14);

    const NurbsCurve2 rational = make_curve(2, {{0, 0}, {1, 2}, {2, 0}}, {1, 0.5, 2}, {0, 0, 0, 1, 1, 1});
    // Copied out by value, because the pointer leads into a temporary that ends with this
    // statement.
    const NurbsCurve2 shifted = *pcurve(rational, 0, 1).translated(1, 1)->curve.get_if<NurbsCurve2>();
    EXPECT_EQ(shifted.control_points()[1].w, 0.5);
    // The last point has weight 2 and must still move by exactly (1, 1), from (2, 0) to (3, 1). An
    // offset added without regard to the weight would move it by half of that.
    expect_near(shifted.control_points()[2].cartesian(), {3, 1}, 1e-15);
}

TEST(TrimmedCurve2, ToNurbsRunsOverTheUnitDomainFromStartToEnd) {
    const Line2 line{{1, 0}, {0, 1}, 2};
    // The piece from 2 to 5 runs from (1, 4) to (1, 10), and its parameter is rescaled to [0, 1].
    const auto segment = pcurve(line, 2, 5).to_nurbs();
    ASSERT_TRUE(segment.has_value());
    EXPECT_EQ(segment->degree(), 1u);
    EXPECT_EQ(segment->control_points()[0].cartesian(), line.point_at(2));
    EXPECT_EQ(segment->control_points()[1].cartesian(), line.point_at(5));
    EXPECT_EQ(std::vector<double>(segment->knots().begin(), segment->knots().end()), (std::vector<double>{0, 0, 1, 1}));

    // A full turn walked backwards, from 5 pi / 2 down to pi / 2, which is made of four quarter
    // pieces. Inside a piece the rational parameter does not advance evenly with the angle, so the
    // comparison is made where the pieces meet.
    const TrimmedCurve2 arc = pcurve(offset_circle, 5 * pi / 2, pi / 2);
    const auto nurbs = arc.to_nurbs();
    ASSERT_TRUE(nurbs.has_value());
    EXPECT_EQ(nurbs->domain(), std::make_pair(0.0, 1.0));
    // Equal to s at the ends of each quarter piece.
    for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) expect_near(nurbs->point_at(s), arc.point_at(s), 1e-14);

    // An interval of zero length cannot be mapped onto [0, 1]; the error carries both of its ends.
    EXPECT_EQ(pcurve(offset_circle, 1, 1).to_nurbs().error(), NurbsError(NurbsError::DegenerateInterval{1, 1}));
}

}  // namespace
}  // namespace vorel::geometry::dim2
