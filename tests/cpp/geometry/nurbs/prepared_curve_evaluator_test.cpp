/*
 * Compares the prepared evaluators with the plain curves they are built from, taking the plain
 * curve's answer as the reference. Fixture builders produce curves of many degrees and knot
 * patterns, and each is sampled at its knots, across its domain and a little beyond it. Points and
 * the first two derivatives are asked for through the different entry points, with and without a
 * SpanHint that is carried from call to call. Separate tests cover the choice between rational and
 * non-rational evaluation, NaN answers, plane curves and the absence of allocations during
 * evaluation.
 */
#include "geometry/nurbs/prepared_curve_evaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/allocation_counter.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::geometry::nurbs {
namespace {

using dim2::NurbsCurve2;
using dim2::PreparedNurbsCurve2;
using dim3::nurbs::ControlPolygon;
using dim3::nurbs::ControlPolygon2;
using dim3::nurbs::KnotVector;
using dim3::nurbs::NurbsCurve;
using dim3::nurbs::PreparedNurbsCurve;

// NaN compares unequal to everything, itself included, so the tests below look for it with
// std::isnan.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Unwraps each creation result at once, so the fixtures must be valid input: knots.size() has to
// equal points.size() + p + 1.
NurbsCurve curve(Degree p, std::vector<Point3> points, std::vector<double> weights, std::vector<double> knots) {
    return NurbsCurve::create(p, ControlPolygon::from_cartesian(std::move(points), weights).value(),
                              KnotVector::create(std::move(knots)).value())
        .value();
}

// n points of degree p on a wavy path, weights varying when `rational`.
NurbsCurve wavy(Degree p, std::size_t n, std::vector<double> knots, bool rational) {
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        points.push_back({3.0 * x, 2.0 * std::sin(x), static_cast<double>(i % 3) - 1.0});
        // Rational weights cycle through 0.6, 0.9, 1.2 and 1.5. The other case uses 1.5 rather
        // than 1, so equal weights are tested apart from unit weights.
        weights.push_back(rational ? 0.6 + 0.3 * static_cast<double>(i % 4) : 1.5);
    }
    return curve(p, std::move(points), std::move(weights), std::move(knots));
}

// Clamped knots of degree p for n points, interior knots spread unevenly.
std::vector<double> clamped(Degree p, std::size_t n) {
    std::vector<double> knots(p + 1, 0.0);
    // Needs n >= p + 1, since this unsigned subtraction would wrap below that. For p = 3 and n = 6
    // there are 2 interior knots.
    const std::size_t interior = n - p - 1;
    for (std::size_t i = 1; i <= interior; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(interior + 1);
        // Squaring f crowds the knots towards the start. With 2 interior knots, f is 1/3 and 2/3,
        // giving 4/9 and 16/9 between the end values 0 and 4.
        knots.push_back(f * f * 4.0);
    }
    knots.insert(knots.end(), p + 1, 4.0);
    return knots;
}

struct CurveRow {
    std::string name;
    NurbsCurve curve;
};

// Collects the shapes that stress span lookup and basis evaluation: degree 0, where the curve
// jumps between points, degrees 1 to 7 with equal and with varying weights, repeated interior
// knots, unclamped ends, a very short span and a conic.
std::vector<CurveRow> curve_rows() {
    std::vector<CurveRow> rows;
    rows.push_back({"degree_0_steps", curve(0, {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}}, {1, 2, 1}, {0, 1, 2, 3})});
    for (Degree p = 1; p <= 7; ++p) {
        // p + 6 points leave 5 interior knots at each degree, so the number of spans stays the
        // same while the degree grows.
        rows.push_back({"clamped_degree_" + std::to_string(p), wavy(p, p + 6, clamped(p, p + 6), false)});
        rows.push_back({"rational_degree_" + std::to_string(p), wavy(p, p + 6, clamped(p, p + 6), true)});
    }
    rows.push_back({"cubic_with_double_knot", wavy(3, 7, {0, 0, 0, 0, 0.25, 0.6, 0.6, 1, 1, 1, 1}, true)});
    rows.push_back(
        {"cubic_with_full_multiplicity_knot", wavy(3, 8, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}, true)});
    rows.push_back({"unclamped_cubic", wavy(3, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true)});
    rows.push_back({"unclamped_end_knot_repeated", wavy(2, 5, {0, 1, 1, 1, 2, 3, 3, 4}, false)});
    // The span of width 1e-4 makes the knot differences that derivatives divide by small, which
    // enlarges derivatives and rounding errors.
    rows.push_back({"short_span", wavy(3, 6, {0, 0, 0, 0, 0.5, 0.5 + 1e-4, 1, 1, 1, 1}, true)});
    rows.push_back({"full_circle_conic", dim3::Circle{{dim3::Frame::xyz()}, 2.5}.to_nurbs().value()});
    return rows;
}

// The largest coordinate of the control net, cartesian: the scale of the
// tolerances.
double net_size(const NurbsCurve& c) {
    double size = 0.0;
    for (const auto& h : c.control_points().points()) {
        // The stored coordinates are multiplied by their weight; cartesian() divides it out, so
        // weights do not distort the scale.
        const Point3 p = h.cartesian();
        size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    return size;
}

// Parameters over and beyond the domain, every knot among them.
std::vector<double> sample_parameters(const std::pair<double, double>& domain, std::span<const double> knots) {
    const auto [lo, hi] = domain;
    std::vector<double> t(knots.begin(), knots.end());
    // Steps of 1/400 of the domain, with three samples past each end. For the domain [0, 4] they
    // run from -0.03 to 4.03 in steps of 0.01.
    for (int i = -3; i <= 403; ++i) t.push_back(lo + (hi - lo) * i / 400.0);
    // Sorting mixes the knots in among the even steps, so a caller can walk the list steadily up
    // or down. Repeated knots stay as repeated parameters.
    std::sort(t.begin(), t.end());
    return t;
}

void expect_close(const Vector3& actual, const Vector3& expected, double tolerance) {
    // The tolerance is absolute for expected lengths up to 1 and relative above that, so large
    // derivatives are not held to an absolute error that rounding alone would exceed.
    const double scale = std::max(1.0, expected.length());
    EXPECT_LE((actual - expected).length(), tolerance * scale)
        << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST(PreparedCurveEvaluator, AgreesWithTheCurveOnEveryFixture) {
    for (const CurveRow& row : curve_rows()) {
        SCOPED_TRACE(row.name);
        const PreparedNurbsCurve prepared(row.curve);
        EXPECT_EQ(prepared.domain(), row.curve.domain());
        const double tolerance = 1e-12 * net_size(row.curve);
        const std::vector<double> ts = sample_parameters(row.curve.domain(), row.curve.knots().values());
        // These two hints live through the whole loop, one fed rising parameters and the other
        // falling ones. A hint left by an earlier call must not change the answer.
        SpanHint rising;
        SpanHint falling;
        for (std::size_t k = 0; k < ts.size(); ++k) {
            const double t = ts[k];
            const double back = ts[ts.size() - 1 - k];
            SCOPED_TRACE(testing::Message() << "t = " << t);
            const Vector3 point = row.curve.point_at(t).to_vector();
            expect_close(prepared.point_at(t).to_vector(), point, tolerance);
            expect_close(prepared.point_at(t, rising).to_vector(), point, tolerance);
            expect_close(prepared.point_at(back, falling).to_vector(), row.curve.point_at(back).to_vector(), tolerance);
            // A new hint for each parameter, so the combined call is also tested without any
            // earlier lookup to start from.
            SpanHint hint;
            const auto all = prepared.derivatives_at(t, 2, hint);
            expect_close(all.point.to_vector(), point, tolerance);
            for (std::size_t order = 1; order <= 2; ++order) {
                SCOPED_TRACE(testing::Message() << "order " << order);
                const Vector3 expected = row.curve.derivative_at(t, order);
                expect_close(prepared.derivative_at(t, order), expected, tolerance);
                // The combined call must agree with the reference just as the single-order call
                // does.
                expect_close(order == 1 ? all.first : all.second, expected, tolerance);
            }
        }
    }
}

TEST(PreparedCurveEvaluator, NonRationalPathOnlyWhenAllWeightsAreEqual) {
    EXPECT_FALSE(PreparedNurbsCurve(wavy(3, 6, clamped(3, 6), false)).is_rational());
    EXPECT_TRUE(PreparedNurbsCurve(wavy(3, 6, clamped(3, 6), true)).is_rational());
    // Equal weights that cannot divide keep the rational path, and its NaN.
    const NurbsCurve zero = curve(1, {{0, 0, 0}, {1, 0, 0}}, {0, 0}, {0, 0, 1, 1});
    const PreparedNurbsCurve prepared(zero);
    EXPECT_TRUE(prepared.is_rational());
    EXPECT_TRUE(std::isnan(prepared.point_at(0.5).x));
}

TEST(PreparedCurveEvaluator, AnswersNanWhereTheCurveHasNoValue) {
    const NurbsCurve cubic = wavy(3, 6, clamped(3, 6), true);
    const NurbsCurve steps = curve(0, {{0, 0, 0}, {1, 2, 0}}, {1, 1}, {0, 1, 2});
    // The counts agree, 3 knots = 1 point + degree 1 + 1, so creation succeeds. A span of degree 1
    // still needs 2 points, so there is nothing to evaluate.
    const NurbsCurve short_line = curve(1, {{1, 2, 3}}, {1}, {0, 0, 1});
    struct Row {
        const char* name;
        const NurbsCurve* curve;
        double t;
    };
    const Row rows[] = {
        {"nan_on_a_cubic", &cubic, nan},
        {"nan_on_degree_0", &steps, nan},
        {"fewer_points_than_the_degree_needs", &short_line, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PreparedNurbsCurve prepared(*row.curve);
        SpanHint hint;
        EXPECT_TRUE(std::isnan(prepared.point_at(row.t).x));
        // The checks read different coordinates in turn, so that NaN is not expected in x alone.
        EXPECT_TRUE(std::isnan(prepared.point_at(row.t, hint).z));
        const auto all = prepared.derivatives_at(row.t, 2, hint);
        EXPECT_TRUE(std::isnan(all.point.y) && std::isnan(all.first.x) && std::isnan(all.second.z));
    }
}

TEST(PreparedCurveEvaluator, ParameterPlaneCurvesAgreeWithTheirCurve) {
    // The cosine of 45 degrees, the middle weight that makes this quadratic an exact quarter
    // circle.
    const double w = std::numbers::sqrt2 / 2.0;
    const NurbsCurve2 quarter =
        NurbsCurve2::create(2,
                            ControlPolygon2::from_cartesian({{1, 0}, {1, 1}, {0, 1}}, std::vector{1.0, w, 1.0}).value(),
                            KnotVector::create({0, 0, 0, 1, 1, 1}).value())
            .value();
    const NurbsCurve2 unclamped =
        NurbsCurve2::create(3,
                            ControlPolygon2::from_cartesian({{0, 0}, {1, 3}, {3, 3}, {4, 0}, {6, 1}},
                                                            std::vector(5, 1.0))
                                .value(),
                            KnotVector::create({0, 1, 2, 3, 4, 5, 6, 7, 8}).value())
            .value();
    for (const NurbsCurve2* c : {&quarter, &unclamped}) {
        SCOPED_TRACE(testing::Message() << "degree " << c->degree());
        const PreparedNurbsCurve2 prepared(*c);
        SpanHint hint;
        for (const double t : sample_parameters(c->domain(), c->knots().values())) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            // 6 is the largest coordinate of the unclamped control net, used here as one scale for
            // both curves.
            EXPECT_LE(distance(prepared.point_at(t, hint), c->point_at(t)), 1e-12 * 6.0);
            for (std::size_t order = 1; order <= 2; ++order) {
                const Vector2 difference = prepared.derivative_at(t, order) - c->derivative_at(t, order);
                EXPECT_LE(difference.length(), 1e-12 * std::max(1.0, c->derivative_at(t, order).length()));
            }
        }
    }
}

TEST(PreparedCurveEvaluator, EvaluationAllocatesNothing) {
    // Built before the counting scope opens, so storage set up by the constructor is not counted.
    const PreparedNurbsCurve prepared(wavy(7, 20, clamped(7, 20), true));
    double sum = 0.0;
    const test_util::AllocationScope allocations;
    SpanHint hint;
    for (int i = 0; i <= 100; ++i) {
        const double t = 4.0 * i / 100.0;
        sum += prepared.point_at(t).x + prepared.point_at(t, hint).y;
        sum += prepared.derivatives_at(t, 2, hint).second.z + prepared.derivative_at(t, 1).x;
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Adding the results up and reading the sum uses each evaluation, and shows that they gave
    // finite values.
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace vorel::geometry::nurbs
