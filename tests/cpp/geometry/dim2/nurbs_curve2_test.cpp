/*
 * Tests of planar NURBS curves: construction, interpolation, evaluation, projection, sampling,
 * splitting and restarting. Curves are assembled from control points, weights and knots, or fitted
 * through samples, then passed through an operation and compared with the original at chosen
 * parameters. Operations that change a curve in place run on a copy, so that the original stays
 * available as the reference. Many cases sit in tables whose row name is traced into the failure
 * message. Exact comparison is used where the result must be carried over unchanged, and a small
 * tolerance where arithmetic is involved.
 */
#include "geometry/dim2/nurbs_curve2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "geometry/nurbs/curve_operations.h"
#include "support/check.h"

namespace vorel::geometry::dim2 {
namespace {

// Calls value() at every step, so a rejected polygon, knot vector or combination stops the test at
// construction. The counts must fit: knots = points + degree + 1.
NurbsCurve2 make_curve(Degree p, std::vector<Point2> points, std::vector<double> weights, std::vector<double> knots) {
    auto polygon = ControlPolygon2::from_cartesian(std::move(points), weights);
    return NurbsCurve2::create(p, std::move(polygon).value(), KnotVector::create(std::move(knots)).value()).value();
}

// A rational cubic arc on [0, 1] with the interior knot 0.5.
NurbsCurve2 rational_cubic() {
    // Five points of degree 3 need 5 + 3 + 1 = 9 knots. The fourfold end knots clamp the curve to
    // its first and last point, (0, 0) and (5, 0).
    return make_curve(3, {{0, 0}, {1, 2}, {2, 3}, {4, 1}, {5, 0}}, {1, 2, 0.5, 1.5, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

// The curve through three samples at [0, 0.3, 1].
NurbsCurve2 interpolated() {
    const std::vector<Point2> points = {{0, 0}, {1, 1}, {3, 0}};
    // The uneven middle parameter tells a reversal apart: 0.3 mirrors to 0.7, whereas 0.5 would
    // map to itself.
    const std::vector<double> t = {0, 0.3, 1};
    return NurbsCurve2::interpolate_with_parameters(points, t).value();
}

std::vector<double> parameters_of(const NurbsCurve2& curve) {
    return {curve.interpolation_parameters().begin(), curve.interpolation_parameters().end()};
}

TEST(NurbsCurve2, InterpolationParametersFollowTheCurve) {
    // A curve built from control points was fitted to no samples, so its list is empty.
    EXPECT_TRUE(rational_cubic().interpolation_parameters().empty());
    const NurbsCurve2 curve = interpolated();
    EXPECT_EQ(parameters_of(curve), (std::vector<double>{0, 0.3, 1}));

    struct Row {
        const char* name;
        std::optional<NurbsCurve2> result;
        std::vector<double> parameters;
    };
    // Knot insertion works in place, so it gets its own copy and the other rows still start from
    // the unrefined curve.
    NurbsCurve2 refined = curve;
    refined.insert_knot(0.6);
    // Results that still cover the whole domain keep the three parameters, and those running
    // backwards mirror them by t -> 0 + 1 - t. Pieces of the domain, from a split or an inner
    // trim, drop them. The mirrored value is spelled 1 - 0.3 because the comparison is exact.
    const Row table[] = {
        {"copy", curve, {0, 0.3, 1}},
        {"knot insertion", refined, {0, 0.3, 1}},
        {"reversed", curve.reversed(), {0, 1 - 0.3, 1}},
        {"left of a split", curve.split_at(0.5).value().first, {}},
        {"right of a split", curve.split_at(0.5).value().second, {}},
        {"trimmed to the whole domain", curve.trimmed(0, 1).value(), {0, 0.3, 1}},
        {"trimmed backwards over the whole domain", curve.trimmed(1, 0).value(), {0, 1 - 0.3, 1}},
        {"trimmed inside", curve.trimmed(0.1, 0.9).value(), {}},
        {"clamped", curve.clamped().value(), {0, 0.3, 1}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parameters_of(*row.result), row.parameters);
    }
}

TEST(NurbsCurve2, ReversedMirrorsParametersAndKeepsThemSorted) {
    auto polygon = ControlPolygon2::from_cartesian({{0, 0}, {1, 0}}, std::vector{1.0, 1.0}).value();
    // The fourth argument hands the interpolation parameters over directly, without a fit. The
    // domain [2, 4] does not start at 0, which exposes a mirror that computes 1 - t.
    const auto curve = NurbsCurve2::create(1, std::move(polygon), KnotVector::create({2, 2, 4, 4}).value(),
                                           {2, 2.5, 3.75, 4});
    ASSERT_TRUE(curve.has_value());
    // Mirroring is t -> 2 + 4 - t, so 2.5 becomes 3.5 and 3.75 becomes 2.25. The list must also be
    // turned round, or it would descend.
    EXPECT_EQ(parameters_of(curve->reversed()), (std::vector<double>{2, 2.25, 3.5, 4}));
}

TEST(NurbsCurve2, InterpolatesThroughSamplesWithUnitWeights) {
    const NurbsCurve2 curve = interpolated();
    // Three samples allow at most a parabola, so the degree is 2.
    EXPECT_EQ(curve.degree(), 2u);
    for (const HPoint2& point : curve.control_points()) EXPECT_EQ(point.w, 1.0);
    EXPECT_LE(distance(curve.point_at(0.3), {1, 1}), 1e-14);
}

TEST(NurbsCurve2, SamplesCloseTheCurveWithinTheLengthTolerance) {
    struct Row {
        const char* name;
        double gap;
        std::size_t control_points;
    };
    // The two gaps lie on either side of the length tolerance. The wider one leaves an open curve
    // with one control point per sample, four in all, while the narrower one is treated as closed
    // and yields ten.
    const Row table[] = {{"ends 5e-10 apart", 5e-10, 10}, {"ends 2e-9 apart", 2e-9, 4}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const std::vector<Point2> points = {{0, 0}, {1, 0}, {1, 1}, {row.gap, 0}};
        const std::vector<double> t = {0, 0.3, 0.6, 1};
        const auto curve = NurbsCurve2::interpolate_with_parameters(points, t);
        ASSERT_TRUE(curve.has_value()) << curve.error().debug();
        EXPECT_EQ(curve->control_points().size(), row.control_points);
    }
}

TEST(NurbsCurve2, ParameterAtInvertsPointsOnTheCurve) {
    const NurbsCurve2 curve = rational_cubic();
    // Covers both ends, the interior knot 0.5 and one parameter inside each of the two spans.
    for (double t : {0.0, 0.3, 0.5, 0.77, 1.0}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const auto found = curve.parameter_at(curve.point_at(t), 1e-9);
        ASSERT_TRUE(found.has_value());
        EXPECT_NEAR(*found, t, 1e-9);
    }
}

TEST(NurbsCurve2, ParameterAtAnswersOnlyWithinTheTolerance) {
    // The unit-radius quarter circle: a point 0.1 outside it at 45 degrees.
    const double w = std::sqrt(0.5);
    // With the middle weight sqrt(0.5) the quadratic is an exact circular arc, so distances from
    // it can be worked out by hand.
    const NurbsCurve2 arc = make_curve(2, {{1, 0}, {1, 1}, {0, 1}}, {1, w, 1}, {0, 0, 0, 1, 1, 1});
    const double r = 1.1 * std::sqrt(0.5);
    // The point is 1.1 from the centre and so 0.1 from the arc: a tolerance of 0.05 gives no
    // answer, 0.2 gives one. By symmetry the nearest parameter is 0.5.
    EXPECT_FALSE(arc.parameter_at({r, r}, 0.05).has_value());
    const auto nearest = arc.parameter_at({r, r}, 0.2);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(*nearest, 0.5, 1e-12);

    // Beyond the end the nearest point is the end itself.
    EXPECT_EQ(arc.parameter_at({-0.5, 1.0}, 0.6), 1.0);
    // The end (0, 1) is 0.5 away from this point, which is within 0.6 but not within 0.4.
    EXPECT_FALSE(arc.parameter_at({-0.5, 1.0}, 0.4).has_value());
}

TEST(NurbsCurve2, AdaptiveSampleRefinesUntilChordsFollowTheCurve) {
    const NurbsCurve2 curve = rational_cubic();
    // The caller supplies the start sample, and the sampler appends what follows it up to the end
    // parameter.
    std::vector<CurveSample2> samples = {{0.0, curve.point_at(0.0)}};
    adaptive_sample(curve, 12, samples, 0.0, 1.0, 1e-3);
    // More than the two ends must be present, otherwise the loop below would check a curve that
    // was not refined at all.
    ASSERT_GT(samples.size(), 2u);
    EXPECT_EQ(samples.back().t, 1.0);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Strict order also rules out a parameter that was appended twice where two halves meet.
        ASSERT_LT(samples[i - 1].t, samples[i].t);
        EXPECT_EQ(samples[i].point, curve.point_at(samples[i].t));
        const double middle = (samples[i - 1].t + samples[i].t) / 2;
        EXPECT_LE(distance(curve.point_at(middle), midpoint(samples[i - 1].point, samples[i].point)), 1e-3);
    }
}

// Half a wave about its chord, y = 3t(1 - t)(1 - 2t) over x = t: its middle
// lies on the chord's middle, yet it strays 0.29 from the chord. The
// sampler refines it until the curve stays within the tolerance of every
// sample's chord, checked at points between the samples.
TEST(NurbsCurve2, AdaptiveSampleRefinesASpanThatCrossesItsChordAtItsMiddle) {
    const NurbsCurve2 wave = make_curve(3, {{0, 0}, {1.0 / 3, 1}, {2.0 / 3, -1}, {1, 0}}, {1, 1, 1, 1},
                                        {0, 0, 0, 0, 1, 1, 1, 1});
    // Confirms the premise: a flatness test at the middle alone would see no deviation here and
    // stop at once.
    ASSERT_LE(distance(wave.point_at(0.5), Point2{0.5, 0.0}), 1e-15);
    constexpr double tol = 1e-3;
    std::vector<CurveSample2> samples = {{0.0, wave.point_at(0.0)}};
    adaptive_sample(wave, 12, samples, 0.0, 1.0, tol);
    ASSERT_GT(samples.size(), 2u);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const Point2 a = samples[i - 1].point;
        const Point2 b = samples[i].point;
        for (const double f : {0.125, 0.25, 0.5, 0.75, 0.875}) {
            const double t = samples[i - 1].t + f * (samples[i].t - samples[i - 1].t);
            const Point2 p = wave.point_at(t);
            // Projects p onto the chord and clamps to its ends, giving the distance to the segment
            // rather than to its infinite line. The division is sound because x = t keeps samples
            // at different parameters apart.
            const double along = std::clamp(dot(p - a, b - a) / dot(b - a, b - a), 0.0, 1.0);
            EXPECT_LE(distance(p, a + along * (b - a)), tol) << t;
        }
    }
}

TEST(NurbsCurve2, AdaptiveSampleAppendsOneSampleWhenNothingIsToRefine) {
    const NurbsCurve2 curve = rational_cubic();
    std::vector<CurveSample2> samples = {{0.0, curve.point_at(0.0)}};
    // Depth 0 permits no halving, so the end is appended even though the curve strays far beyond
    // the tolerance.
    adaptive_sample(curve, 0, samples, 0.0, 1.0, 1e-3);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[1], (CurveSample2{1.0, curve.point_at(1.0)}));

    const NurbsCurve2 line = make_curve(1, {{0, 0}, {2, 1}}, {1, 1}, {0, 0, 1, 1});
    std::vector<CurveSample2> straight = {{0.0, {0, 0}}};
    // Here the depth would allow refinement, but a straight line already meets the tolerance.
    adaptive_sample(line, 30, straight, 0.0, 1.0, 1e-12);
    EXPECT_EQ(straight.size(), 2u);

    std::vector<CurveSample2> empty;
    // Without a start sample there is nothing to measure the first chord from, so an empty list is
    // an internal failure.
    EXPECT_THROW(adaptive_sample(line, 3, empty, 0.0, 1.0, 1e-3), support::InternalFailure);
}

TEST(NurbsCurve2, InsertKnotAtAnUnclampedEndKeepsTheShape) {
    // Simple knots 0 to 7 with degree 3 leave the domain [3, 4], a single span whose ends are not
    // repeated. The insertion at 4 therefore hits the domain's end while further knots follow it.
    const NurbsCurve2 curve = make_curve(3, {{0, 0}, {1, 3}, {3, 3}, {4, 0}}, {1, 2, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7});
    NurbsCurve2 refined = curve;
    refined.insert_knot(4.0);
    for (double t : {3.0, 3.3, 3.8, 4.0}) EXPECT_LE(distance(refined.point_at(t), curve.point_at(t)), 1e-14) << t;
}

TEST(NurbsCurve2, BezierSpansEvaluateLikeTheCurve) {
    const NurbsCurve2 curve = rational_cubic();
    const auto spans = curve.bezier_spans().value();
    ASSERT_EQ(spans.size(), 2u);
    // Neighbouring spans share the control point at the knot 0.5 exactly, so no gap opens between
    // them.
    EXPECT_EQ(spans[0].control_points.back(), spans[1].control_points.front());
    for (const Bezier2& span : spans) {
        for (double f : {0.0, 0.4, 1.0}) {
            // A span is evaluated in the curve's own parameter: for the span [0.5, 1], f = 0.4
            // gives t = 0.7.
            const double t = span.start + (span.end - span.start) * f;
            EXPECT_LE(distance(span.point_at(t), curve.point_at(t)), 1e-14);
        }
    }
}

// NaN compares unequal to itself, so equality cannot be used, and one NaN coordinate beside a
// finite one does not count.
bool is_all_nan(const Vector2& v) { return std::isnan(v.x) && std::isnan(v.y); }
bool is_all_nan(const Point2& p) { return is_all_nan(p.to_vector()); }

TEST(NurbsCurve2, NanParameterGivesNanAtEveryDegree) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Degree p = 0; p <= 3; ++p) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        // p + 2 points with the interior knot 0.5.
        std::vector<Point2> points;
        for (Degree i = 0; i < p + 2; ++i) points.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
        // The knots number (p + 1) + 1 + (p + 1) = 2p + 3, which matches p + 2 points. At degree 0
        // they are 0, 0.5, 1 for two points.
        std::vector<double> knots(p + 1, 0.0);
        knots.push_back(0.5);
        knots.insert(knots.end(), p + 1, 1.0);
        const NurbsCurve2 curve = make_curve(p, points, std::vector<double>(p + 2, 2.0), knots);
        EXPECT_TRUE(is_all_nan(curve.point_at(nan)));
        // Includes orders above the degree, where a finite parameter would give a zero derivative;
        // NaN must win over that shortcut.
        for (std::size_t order = 0; order <= 2; ++order) EXPECT_TRUE(is_all_nan(curve.derivative_at(nan, order)));
        // The domain's end belongs to the last span, so it evaluates to the last point.
        EXPECT_EQ(curve.point_at(1.0), points.back());
    }
}

TEST(NurbsCurve2, TooFewPointsForTheDegreeEvaluateToNan) {
    // Matching knot counts, but no span with all of its points.
    const NurbsCurve2 line = make_curve(1, {{1, 2}}, {1}, {0, 0, 1});
    // Two points and degree 3 do need 2 + 3 + 1 = 6 knots, yet a cubic span takes four points.
    // Construction succeeds and evaluation has to cope.
    const NurbsCurve2 cubic = make_curve(3, {{1, 2}, {3, 4}}, {1, 1}, {0, 0, 0, 0, 1, 1});
    for (const NurbsCurve2* curve : {&line, &cubic}) {
        SCOPED_TRACE(testing::Message() << "degree " << curve->degree());
        for (const double t : {-1.0, 0.0, 0.5, 1.0}) {
            EXPECT_TRUE(is_all_nan(curve->point_at(t)));
            EXPECT_TRUE(is_all_nan(curve->derivative_at(t, 1)));
        }
    }
}

// A closed curve and one that closes a period along u away, each with
// different weights at its two ends, restarted inside a span and at its
// inner knot: the result runs over [t, t + width] through the original's
// points from t to the end, then through its points from the start to t
// moved along by the end's offset from the start.
TEST(NurbsCurve2, RestartedAtRunsOnceAroundFromTheRestart) {
    struct Row {
        const char* name;
        NurbsCurve2 curve;
        double t;
    };
    // The ends coincide as points but carry the weights 2 and 0.7, so their homogeneous
    // coordinates differ and cannot simply be merged.
    const NurbsCurve2 closed = make_curve(2, {{0, 0}, {1, 2}, {3, 1}, {0, 0}}, {2, 1, 0.5, 0.7},
                                          {0, 0, 0, 0.5, 1, 1, 1});
    const NurbsCurve2 wrapping = make_curve(2, {{0, 1}, {2, 2}, {4, 0.5}, {2 * M_PI, 1}}, {1, 2, 1, 1.5},
                                            {0, 0, 0, 0.5, 1, 1, 1});
    const Row table[] = {
        {"closed, inside a span", closed, 0.3},
        {"closed, at the inner knot", closed, 0.5},
        {"wrapping, inside a span", wrapping, 0.8},
        {"wrapping, at the inner knot", wrapping, 0.5},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto restarted = geometry::nurbs::restarted_at(row.curve, row.t);
        ASSERT_TRUE(restarted.has_value());
        const auto [lo, hi] = row.curve.domain();
        const double width = hi - lo;
        // Zero for the closed curve and (2 pi, 0) for the wrapping one, so one formula serves
        // both.
        const Vector2 offset = row.curve.point_at(hi) - row.curve.point_at(lo);
        EXPECT_NEAR(restarted->domain().first, row.t, 1e-15);
        EXPECT_NEAR(restarted->domain().second, row.t + width, 1e-15);
        for (int k = 0; k <= 40; ++k) {
            const double s = row.t + width * k / 40.0;
            // For a restart at 0.3 the sample s = 1.1 is past the original end 1, so it is
            // compared with the point at 0.1 plus the offset.
            const Point2 expected = s <= hi ? row.curve.point_at(s) : row.curve.point_at(s - width) + offset;
            EXPECT_LT(distance(restarted->point_at(s), expected), 1e-12) << "at " << s;
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim2
