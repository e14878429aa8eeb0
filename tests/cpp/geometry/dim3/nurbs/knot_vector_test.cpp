/*
 * Checks the rules for knot lists: which lists are accepted, how knots are derived from
 * interpolation parameters, and how the span containing a parameter is found. Creation only asks
 * for a non-empty, non-decreasing list, so it knows nothing of a degree. The span search takes raw
 * knots with n, the index of the last control point, and the degree p; its answer lies in [p, n],
 * also for parameters outside the domain. Several cases use repeated knots, where a plain search
 * could land on a span of zero width.
 */
#include "geometry/dim3/nurbs/knot_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "support/check.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(KnotVector, CreateAcceptsNonDecreasingKnotsAndRejectsTheRest) {
    struct Row {
        const char* name;
        std::vector<double> knots;
        std::optional<NurbsError> error;
    };
    // Equal neighbours pass, since repeated knots are needed for clamped ends. A single knot and
    // infinite ends pass too: neither the length nor finiteness is checked beyond the list being
    // non-empty.
    const Row table[] = {
        {"empty", {}, NurbsError::EmptyKnotVector{}},
        {"decreasing pair", {0.0, 1.0, 0.5}, NurbsError::UnsortedKnots{}},
        {"decreasing at the end", {0.0, 0.0, 1.0, 1.0, 0.999}, NurbsError::UnsortedKnots{}},
        {"repeated knots", {0.0, 0.0, 1.0, 1.0}, std::nullopt},
        {"single knot", {3.0}, std::nullopt},
        {"infinite ends", {-inf, 0.0, inf}, std::nullopt},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = KnotVector::create(row.knots);
        if (row.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *row.error);
        } else {
            ASSERT_TRUE(result.has_value()) << result.error().debug();
            // The stored knots must be the input exactly, with no sorting or merging of repeats.
            EXPECT_EQ(std::vector<double>(result->begin(), result->end()), row.knots);
        }
    }
}

TEST(KnotVector, AveragedBuildsClampedKnotsFromParameters) {
    struct Row {
        const char* name;
        std::vector<double> parameters;
        Degree p;
        std::vector<double> knots;
    };
    // Each end parameter is repeated p + 1 times, and each interior knot is the mean of p
    // consecutive inner parameters. For the quadratic through five, (0.1 + 0.4) / 2 = 0.25 and
    // (0.4 + 0.8) / 2 = 0.6. With p + 1 parameters, as in the quadratic through three, there are
    // no interior knots.
    const Row table[] = {
        {"cubic through five", {0.0, 0.25, 0.5, 0.75, 1.0}, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
        {"quadratic through three", {0.0, 0.5, 1.0}, 2, {0, 0, 0, 1, 1, 1}},
        {"quadratic through five", {0.0, 0.1, 0.4, 0.8, 1.0}, 2, {0, 0, 0, 0.25, 0.6, 1, 1, 1}},
        {"linear keeps inner parameters", {0.0, 0.3, 0.7, 1.0}, 1, {0, 0, 0.3, 0.7, 1, 1}},
        {"shifted range", {2.0, 3.0, 5.0, 6.0}, 2, {2, 2, 2, 4, 6, 6, 6}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = KnotVector::averaged(row.parameters, row.p);
        ASSERT_TRUE(result.has_value()) << result.error().debug();
        ASSERT_EQ(result->size(), row.parameters.size() + row.p + 1);
        // The averages involve rounding, so a few units in the last place are allowed.
        for (std::size_t i = 0; i < row.knots.size(); ++i) EXPECT_DOUBLE_EQ((*result)[i], row.knots[i]) << i;
    }
}

TEST(KnotVector, AveragedRejectsTooFewParametersDegreeZeroAndDecreasingParameters) {
    struct Row {
        const char* name;
        std::vector<double> parameters;
        Degree p;
        NurbsError error;
        const char* message;
    };
    // The degree is checked before the count: the empty list with degree 0 reports the degree. In
    // the last row, p = 1 copies the inner parameters 0.8 and 0.2 as they are, which makes the
    // knots decrease.
    const Row table[] = {
        {"as many parameters as the degree",
         {0.0, 0.5, 1.0},
         3,
         NurbsError::InsufficientInterpolationPoints{4, 3},
         "interpolation requires at least 4 points, got 3"},
        {"no parameters",
         {},
         2,
         NurbsError::InsufficientInterpolationPoints{3, 0},
         "interpolation requires at least 3 points, got 0"},
        // Averaging over p = 0 parameters would divide by zero and give NaN knots.
        {"degree zero", {0.0, 0.5, 1.0}, 0, NurbsError::DegreeZero{}, "NURBS degree must be >= 1"},
        {"degree zero without parameters", {}, 0, NurbsError::DegreeZero{}, "NURBS degree must be >= 1"},
        {"decreasing parameters",
         {0.0, 0.8, 0.2, 1.0},
         1,
         NurbsError::UnsortedKnots{},
         "knot vector must be non-decreasing"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = KnotVector::averaged(row.parameters, row.p);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.error);
        EXPECT_EQ(result.error().message(), row.message);
    }
}

TEST(KnotVector, AveragedSumsFromNegativeZero) {
    // With all parameters -0.0 the interior average keeps its sign.
    const std::vector<double> parameters = {-0.0, -0.0, -0.0, -0.0};
    const auto result = KnotVector::averaged(parameters, 2);
    ASSERT_TRUE(result.has_value());
    // Index 3 is the only interior knot of the 4 + 2 + 1 = 7. A sum started at +0.0 would give
    // +0.0, since 0.0 + -0.0 is +0.0; equality cannot see the difference, so the sign bit is read.
    EXPECT_TRUE(std::signbit((*result)[3]));
}

class KnotVectorFindSpan : public ::testing::Test {
protected:
    // Clamped cubic with N = 5 control points (n = 4) and one interior knot.
    const std::vector<double> knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    static constexpr std::size_t n = 4;
    static constexpr Degree p = 3;
};

TEST_F(KnotVectorFindSpan, FindsTheSpanWithTheEndRules) {
    struct Row {
        const char* name;
        double t;
        std::size_t span;
    };
    // Spans are half-open, so the interior knot 0.5 belongs to span 4, which it starts. The domain
    // end 1 would lie in no such span and is given to the last one with width, [0.5, 1]. Values
    // outside are treated as the nearer end.
    const Row table[] = {
        {"before the domain", -1.0, 3},     {"start of the domain", 0.0, 3},
        {"inside the first span", 0.25, 3}, {"at the interior knot", 0.5, 4},
        {"inside the last span", 0.75, 4},  {"end of the domain", 1.0, 4},
        {"beyond the domain", 2.0, 4},      {"far beyond", inf, 4},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KnotVector::find_span(knots, n, p, row.t), row.span);
    }
}

TEST(KnotVector, FindSpanReturnsTheLastCopyOfARepeatedInteriorKnot) {
    // Interior knot 0.5 of multiplicity 2 at indices 3 and 4, quadratic, n = 5.
    const std::vector<double> knots = {0, 0, 0, 0.5, 0.5, 0.75, 1, 1, 1};
    // Index 3 would also hold 0.5, but its span [0.5, 0.5) is empty; index 4 opens [0.5, 0.75).
    EXPECT_EQ(KnotVector::find_span(knots, 5, 2, 0.5), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 5, 2, 0.4999), 2u);
    EXPECT_EQ(KnotVector::find_span(knots, 5, 2, 0.6), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 5, 2, 0.75), 5u);
}

TEST(KnotVector, FindSpanAtTheDomainEndsSkipsEmptySpans) {
    // Cubic, n = 5, not clamped: the domain [k3, k6] = [3, 4] starts with the
    // empty span [k3, k4] and ends with the empty span [k5, k6].
    const std::vector<double> knots = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7};
    EXPECT_EQ(KnotVector::find_span(knots, 5, 3, 3.0), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 5, 3, -1.0), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 5, 3, 3.5), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 5, 3, 4.0), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 5, 3, 9.0), 4u);
    // A domain of zero width has no non-empty span; the result stays in [p, n].
    const std::vector<double> flat = {0, 1, 1, 1, 2};
    // Here p = 1 and n = 2, and the domain runs from knots[1] to knots[3], both 1. Only the range
    // is checked, so either index may be returned.
    const std::size_t span = KnotVector::find_span(flat, 2, 1, 1.0);
    EXPECT_GE(span, 1u);
    EXPECT_LE(span, 2u);
}

TEST(KnotVector, FindSpanSkipsEmptySpansAtUnclampedDomainEnds) {
    // Cubic, n = 4, domain [3, 4]: the domain ends are repeated but not
    // clamped, so spans 3 ([3, 3)) and 4 ([4, 4)) are empty.
    const std::vector<double> knots = {0, 1, 2, 3, 3, 4, 4, 5, 6};
    EXPECT_EQ(KnotVector::find_span(knots, 4, 3, 3.0), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 4, 3, 2.0), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 4, 3, 4.0), 4u);
    EXPECT_EQ(KnotVector::find_span(knots, 4, 3, 9.0), 4u);
    // A domain of one value has no span that is not empty: the end rules
    // stop at p and n.
    const std::vector<double> collapsed = {0, 1, 1, 1, 1, 2};
    // With p = n = 2 both stops coincide, which leaves 2 as the one possible answer.
    EXPECT_EQ(KnotVector::find_span(collapsed, 2, 2, 1.0), 2u);
    EXPECT_EQ(KnotVector::find_span(collapsed, 2, 2, 0.5), 2u);
}

TEST(KnotVector, FindSpanAgreesWithALinearScanOnManySpans) {
    std::vector<double> knots = {0, 0, 0};
    for (int i = 1; i < 40; ++i) knots.push_back(i / 40.0);
    knots.insert(knots.end(), {1, 1, 1});
    const std::size_t p = 2;
    // The last control point index follows from the knot count, which is n + p + 2: 45 knots give
    // n = 41.
    const std::size_t n = knots.size() - p - 2;
    // Every tenth step lands on an interior knot, since 10 * i / 400.0 and i / 40.0 round to the
    // same double. Step 400 is left out because no half-open span contains 1, and the scan below
    // would run past the end of the knots.
    for (int step = 1; step < 400; ++step) {
        const double t = step / 400.0;
        std::size_t expected = p;
        while (!(knots[expected] <= t && t < knots[expected + 1])) ++expected;
        ASSERT_EQ(KnotVector::find_span(knots, n, p, t), expected) << t;
    }
}

TEST(KnotVector, FindSpanWithIndicesBeyondTheKnotsIsAnInternalFailure) {
    const std::vector<double> knots = {0, 0, 1, 1};
    // With n = 3 the domain end would be knots[4], and with p = 4 below the start would be
    // knots[4] as well, one past the last of the four knots. Both calls must throw instead of
    // reading there.
    EXPECT_THROW((void)KnotVector::find_span(knots, 3, 1, 0.5), support::InternalFailure);
    EXPECT_THROW((void)KnotVector::find_span(knots, 1, 4, 0.5), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
