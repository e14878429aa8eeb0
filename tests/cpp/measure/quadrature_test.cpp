/*
 * Checks numerical integration over a list of break points, by an adaptive 15-node Gauss-Kronrod
 * scheme and by fixed Gauss rules. The integrands count or record their calls, so the tests pin
 * down the path taken as well as the value: which panel is split, in which order nodes are visited
 * and when work stops. The adaptive scheme evaluates one panel per pair of distinct neighbouring
 * breaks, then halves the worst panel until the error passes or no further split is possible. A
 * failing integrand ends either scheme at once.
 */
#include "measure/quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vorel::measure {
namespace {

using Result1 = std::expected<Values<1>, IntegrandFailure>;

// An integrand of one component that records where it was called.
struct Recorder {
    // The nodes are read after the integration, so the integrator has to call this very object and
    // not a copy of it.
    double (*g)(double);
    std::vector<double> nodes;
    Result1 operator()(double t) {
        nodes.push_back(t);
        return Values<1>{g(t)};
    }
};

double degree13(double x) { return 3.0 * std::pow(x, 13) - 2.0 * std::pow(x, 7) + x * x - 5.0; }
double quadratic(double x) { return 1.0 + x * x; }
double not_a_number(double) { return std::numeric_limits<double>::quiet_NaN(); }
// The jump at 1/3 is hit by no early midpoint, so halving can only shrink the panel that holds it.
double jump(double x) { return x < 1.0 / 3.0 ? 0.0 : 1.0; }
double root(double x) { return std::sqrt(x); }
double high_power(double x) { return std::pow(x, 30); }

TEST(GaussKronrodPanel, PolynomialOfDegree13IsExactOnOnePanel) {
    // The embedded 7-point Gauss rule is exact to degree 13, as is the 15-point rule, so their
    // difference is only rounding and the first panel already passes.
    Recorder f{degree13, {}};
    const auto value = integrate_adaptive<1>(f, std::vector<double>{-1.0, 2.0}, 1e-10);
    ASSERT_TRUE(value.has_value());
    // 3 (2^14 - 1) / 14 - 2 (2^8 - 1) / 8 + (8 + 1) / 3 - 15.
    const double exact = 3.0 * 16383.0 / 14.0 - 2.0 * 255.0 / 8.0 + 3.0 - 15.0;
    EXPECT_NEAR((*value)[0], exact, 1e-12 * std::abs(exact));
    EXPECT_EQ(f.nodes.size(), 15u);
}

TEST(GaussKronrodPanel, ReversedIntervalHasNegativeValueAndPositiveMagnitude) {
    Recorder f{quadratic, {}};
    // Running from 1 to 0 makes the signed half-width -0.5 and flips the value to -4/3. The
    // magnitude has to stay positive, since errors are judged against it.
    const auto panel = Panel<1>::evaluate(f, 1.0, 0.0);
    ASSERT_TRUE(panel.has_value());
    EXPECT_EQ(panel->start, 1.0);
    EXPECT_EQ(panel->end, 0.0);
    EXPECT_NEAR(panel->value[0], -4.0 / 3.0, 1e-15);
    EXPECT_NEAR(panel->magnitude[0], 4.0 / 3.0, 1e-15);
    EXPECT_LE(panel->error[0], 1e-15);
    // The minus side of the outermost pair first: c - h x with h = -0.5.
    EXPECT_GT(f.nodes[0], f.nodes[1]);
}

TEST(GaussKronrodPanel, FailureAtTheFirstNodeStopsThere) {
    int calls = 0;
    const auto failing = [&](double) -> Result1 {
        ++calls;
        return std::unexpected(IntegrandFailure{});
    };
    // A failure must neither be averaged in nor retried: the remaining 14 nodes of the panel are
    // not visited.
    EXPECT_EQ(integrate_adaptive<1>(failing, std::vector<double>{0.0, 1.0}, 1e-10).error(),
              QuadratureFailure::IntegrandFailed);
    EXPECT_EQ(calls, 1);
}

TEST(AdaptiveIntegration, PanelsFollowTheDistinctBreaks) {
    struct Row {
        const char* name;
        std::vector<double> breaks;
        std::size_t calls;
        double value;
    };
    // A panel costs 15 calls, and equal neighbours form none: 0, 0.5, 0.5, 1 gives two panels and
    // 30 calls. Only neighbours are compared, so 1, 0, 1 also has two panels, whose values -4/3
    // and 4/3 cancel.
    const std::vector<Row> rows{
        {"two panels across a repeated break", {0.0, 0.5, 0.5, 1.0}, 30, 4.0 / 3.0},
        {"no break", {}, 0, 0.0},
        {"one break", {1.0}, 0, 0.0},
        {"equal breaks", {2.0, 2.0, 2.0}, 0, 0.0},
        {"down and up again", {1.0, 0.0, 1.0}, 30, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Recorder f{quadratic, {}};
        const auto value = integrate_adaptive<1>(f, row.breaks, 1e-10);
        ASSERT_TRUE(value.has_value());
        EXPECT_NEAR((*value)[0], row.value, 1e-15);
        EXPECT_EQ(f.nodes.size(), row.calls);
    }
}

TEST(AdaptiveIntegration, ToleranceFloorsAtFiftyEpsilons) {
    // The floor is 50 times 2.22e-16, about 1.11e-14. NaN has to reach it too, although every
    // ordered comparison with NaN is false.
    EXPECT_EQ(working_tolerance(0.0), 1.1102230246251565e-14);
    EXPECT_EQ(working_tolerance(std::numeric_limits<double>::quiet_NaN()), 1.1102230246251565e-14);
    EXPECT_EQ(working_tolerance(-1.0), 1.1102230246251565e-14);
    EXPECT_EQ(working_tolerance(1e-10), 1e-10);
    Recorder reference{high_power, {}};
    const auto at_floor = integrate_adaptive<1>(reference, std::vector<double>{0.0, 1.0}, 1.1102230246251565e-14);
    ASSERT_TRUE(at_floor.has_value());
    EXPECT_NEAR((*at_floor)[0], 1.0 / 31.0, 1e-15);
    for (double tolerance : {0.0, std::numeric_limits<double>::quiet_NaN(), 1e-300}) {
        SCOPED_TRACE(tolerance);
        Recorder f{high_power, {}};
        EXPECT_EQ(integrate_adaptive<1>(f, std::vector<double>{0.0, 1.0}, tolerance), at_floor);
        // Equal nodes in equal order show that the same panels were split, which equal values
        // alone would not prove.
        EXPECT_EQ(f.nodes, reference.nodes);
    }
}

TEST(AdaptiveIntegration, BisectsUntilTheToleranceHolds) {
    // The square root has an unbounded slope at 0, so one panel cannot meet the tolerance there.
    Recorder f{root, {}};
    const auto value = integrate_adaptive<1>(f, std::vector<double>{0.0, 1.0}, 1e-10);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR((*value)[0], 2.0 / 3.0, 1e-10);
    EXPECT_GT(f.nodes.size(), 15u);
}

// The sine changes sign about every 0.00314, which puts 318 jumps between 0 and 1.
double many_jumps(double x) { return std::sin(1000.0 * x) < 0.0 ? -1.0 : 1.0; }

TEST(AdaptiveIntegration, EndsWithoutLoopingOnNanAndJumps) {
    // NaN never passes the test: the tied last panel is halved until it
    // cannot be split. Hundreds of jumps need more than 400 bisections.
    Recorder nan{not_a_number, {}};
    EXPECT_EQ(integrate_adaptive<1>(nan, std::vector<double>{0.0, 1.0}, 1e-10).error(),
              QuadratureFailure::ToleranceNotMet);
    // Halving the last panel of [0, 1] closes in on 1, where doubles are 2^-53 apart, so about 53
    // splits exhaust it. Each split costs two panels of 15 nodes, hence the bound of 60 times 30.
    EXPECT_LT(nan.nodes.size(), 15u + 30u * 60u);
    Recorder jumps{many_jumps, {}};
    EXPECT_EQ(integrate_adaptive<1>(jumps, std::vector<double>{0.0, 1.0}, 1e-10).error(),
              QuadratureFailure::ToleranceNotMet);
    // The initial panel plus two new ones for each permitted bisection: the limit is used up in
    // full before the failure is reported.
    EXPECT_EQ(jumps.nodes.size(), 15u + 30u * max_bisections);
    // One jump is bisected down until its panel is small enough.
    Recorder single{jump, {}};
    const auto value = integrate_adaptive<1>(single, std::vector<double>{0.0, 1.0}, 1e-10);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR((*value)[0], 2.0 / 3.0, 1e-10);
}

double faint_jumps(double x) { return 1e-12 * many_jumps(x); }

TEST(AdaptiveIntegration, AnAbsoluteGoalPassesErrorsBelowItWhateverTheMagnitude) {
    // The jumps never pass relative to their own size; their first panel's
    // error, a few 1e-12, passes a goal above it at once and fails one
    // below it after every bisection.
    Recorder above{faint_jumps, {}};
    const auto value = integrate_adaptive<1>(above, std::vector<double>{0.0, 1.0}, 1e-10, 1e-10);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(above.nodes.size(), 15u);
    // The values are 1e-12 in size and the interval has length 1, so the integral cannot be
    // larger, however poorly the jumps are resolved.
    EXPECT_LE(std::abs((*value)[0]), 1e-12);
    Recorder below{faint_jumps, {}};
    // The relative allowance is only about 1e-10 times 1e-12 = 1e-22, so the goal of 1e-16 is the
    // one that decides here.
    EXPECT_EQ(integrate_adaptive<1>(below, std::vector<double>{0.0, 1.0}, 1e-10, 1e-16).error(),
              QuadratureFailure::ToleranceNotMet);
    EXPECT_EQ(below.nodes.size(), 15u + 30u * max_bisections);
    // Without a goal nothing changes: the smooth root bisects as before.
    Recorder plain{root, {}};
    Recorder goal_zero{root, {}};
    EXPECT_EQ(integrate_adaptive<1>(plain, std::vector<double>{0.0, 1.0}, 1e-10),
              integrate_adaptive<1>(goal_zero, std::vector<double>{0.0, 1.0}, 1e-10, 0.0));
    EXPECT_EQ(plain.nodes, goal_zero.nodes);
}

TEST(AdaptiveIntegration, TiesForTheWorstPanelBisectTheLaterOne) {
    // Every panel's error is the same NaN, so every pass ties.
    Recorder tied{not_a_number, {}};
    (void)integrate_adaptive<1>(tied, std::vector<double>{0.0, 1.0, 2.0}, 1e-10);
    ASSERT_GT(tied.nodes.size(), 30u);
    // The two initial panels take nodes 0 to 29, so node 30 is the first one after a split.
    // Splitting [1, 2] starts near the lower end of [1, 1.5], at about 1.002.
    EXPECT_GT(tied.nodes[30], 1.0);
    // Without a tie the worse panel goes first, wherever it stands.
    Recorder untied{root, {}};
    (void)integrate_adaptive<1>(untied, std::vector<double>{0.0, 1.0, 2.0}, 1e-10);
    ASSERT_GT(untied.nodes.size(), 30u);
    // The singularity at 0 makes [0, 1] the worse panel although it is the earlier one. Its lower
    // half is evaluated first, so the node falls below 0.5.
    EXPECT_LT(untied.nodes[30], 0.5);
}

TEST(AdaptiveIntegration, ErrorTestHoldsSmallComponentsToTheLargestScale) {
    int calls = 0;
    // A kink in the small component that alone would need bisection.
    const auto f = [&](double t) -> std::expected<Values<2>, IntegrandFailure> {
        ++calls;
        return Values<2>{1e6, 1e-3 * std::abs(t - 0.3)};
    };
    // The allowance is 1e-10 times 1e6 = 1e-4 for both components. Held to its own integral of
    // 2.9e-4, the second would be allowed only 2.9e-14 and the kink would force splits.
    const auto value = integrate_adaptive<2>(f, std::vector<double>{0.0, 1.0}, 1e-10);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(calls, 15);
    EXPECT_NEAR((*value)[0], 1e6, 1e-6);
}

TEST(FixedRule, ExactToDegreeFifteenAndSummedOverBreaks) {
    const auto f = [](double t) -> Result1 { return Values<1>{std::pow(t, 15)}; };
    // Without a node count the rule has eight nodes, exact to degree 15. The integral is 2^16 / 16
    // = 4096; repeated breaks add nothing and a reversed interval negates it.
    const auto whole = integrate_fixed<1>(f, std::vector<double>{0.0, 2.0});
    ASSERT_TRUE(whole.has_value());
    EXPECT_NEAR((*whole)[0], 4096.0, 4096.0 * 1e-14);
    const auto split = integrate_fixed<1>(f, std::vector<double>{0.0, 0.5, 0.5, 2.0, 2.0});
    EXPECT_NEAR((*split)[0], 4096.0, 4096.0 * 1e-14);
    const auto reversed = integrate_fixed<1>(f, std::vector<double>{2.0, 0.0});
    EXPECT_NEAR((*reversed)[0], -4096.0, 4096.0 * 1e-14);
    EXPECT_EQ((*integrate_fixed<1>(f, std::vector<double>{1.0}))[0], 0.0);
}

TEST(FixedRule, SmallerRulesAreExactToTwiceTheirNodesLessOne) {
    struct Row {
        const char* name;
        std::size_t nodes;
        int exact_degree;
    };
    const std::vector<Row> rows{{"one node", 1, 1},
                                {"two nodes", 2, 3},
                                {"three nodes", 3, 5},
                                {"four nodes", 4, 7},
                                {"eight nodes", 8, 15}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(gauss_nodes_for_degree(static_cast<std::size_t>(row.exact_degree)), row.nodes);
        // The loop goes one degree past the exact range to show that the rule is no stronger than
        // claimed. For one node and degree 1 both sides are 3; for degree 2 the rule still gives 3
        // while the integral is 5.25.
        for (int degree = 0; degree <= row.exact_degree + 1; ++degree) {
            int calls = 0;
            // (t + 0.5)^degree over [-1, 2]: every power up to the degree.
            const auto f = [&](double t) -> Result1 {
                ++calls;
                return Values<1>{std::pow(t + 0.5, degree)};
            };
            const auto value = integrate_fixed<1>(f, std::vector<double>{-1.0, 2.0}, row.nodes);
            ASSERT_TRUE(value.has_value());
            const double exact = (std::pow(2.5, degree + 1) - std::pow(-0.5, degree + 1)) / (degree + 1);
            const double error = std::abs((*value)[0] - exact);
            if (degree <= row.exact_degree) {
                EXPECT_LE(error, 1e-14 * std::abs(exact)) << degree;
            } else {
                EXPECT_GT(error, 1e-12 * std::abs(exact)) << degree;
            }
            EXPECT_EQ(calls, static_cast<int>(row.nodes));
        }
    }
}

TEST(FixedRule, ComputedRulesAreExactToTwiceTheirNodesLessOne) {
    for (const std::size_t nodes : {5, 6, 7, 9, 10, 12, 16, 24, 32}) {
        SCOPED_TRACE(nodes);
        const int exact_degree = 2 * static_cast<int>(nodes) - 1;
        for (int degree = 0; degree <= exact_degree + 1; ++degree) {
            int calls = 0;
            // The shift by 0.25 keeps odd powers from cancelling over the symmetric interval,
            // which would let a rule with wrong nodes pass.
            const auto f = [&](double t) -> Result1 {
                ++calls;
                return Values<1>{std::pow(t + 0.25, degree)};
            };
            const auto value = integrate_fixed<1>(f, std::vector<double>{-1.0, 1.0}, nodes);
            ASSERT_TRUE(value.has_value());
            const double exact = (std::pow(1.25, degree + 1) - std::pow(-0.75, degree + 1)) / (degree + 1);
            const double error = std::abs((*value)[0] - exact);
            if (degree <= exact_degree) {
                EXPECT_LE(error, 1e-13 * std::abs(exact)) << degree;
            } else if (nodes <= 7) {
                // Beyond that only the small rules miss by a visible amount.
                EXPECT_GT(error, 1e-12 * std::abs(exact)) << degree;
            }
            EXPECT_EQ(calls, static_cast<int>(nodes));
        }
    }
}

TEST(GaussRule, ComputedEightPointRuleMatchesTheTable) {
    // A rule keeps only the non-negative abscissae, from the centre outward, and each stands for a
    // mirrored pair. An odd count begins with the unpaired 0, so three nodes need two entries and
    // the weights sum to 8/9 + 2 (5/9) = 2.
    const auto& rule = gauss_rule(8);
    ASSERT_EQ(rule.abscissae.size(), 4U);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(rule.abscissae[i], rules::legendre8_abscissae[i], 1e-15);
        EXPECT_NEAR(rule.weights[i], rules::legendre8_weights[i], 1e-15);
    }
    const auto& three = gauss_rule(3);
    ASSERT_EQ(three.abscissae.size(), 2U);
    EXPECT_EQ(three.abscissae[0], 0.0);
    EXPECT_NEAR(three.abscissae[1], std::sqrt(0.6), 1e-15);
    EXPECT_NEAR(three.weights[0], 8.0 / 9.0, 1e-15);
    EXPECT_NEAR(three.weights[1], 5.0 / 9.0, 1e-15);
}

TEST(GaussRule, CountsOutsideTheTablesAreInternalFailures) {
    // Both ends just outside the accepted range of 1 to max_gauss_nodes must throw, not return an
    // empty or clipped rule.
    EXPECT_THROW(static_cast<void>(gauss_rule(0)), support::InternalFailure);
    EXPECT_THROW(static_cast<void>(gauss_rule(max_gauss_nodes + 1)), support::InternalFailure);
}

TEST(FixedRule, IntegrandFailureEndsTheSum) {
    int calls = 0;
    const auto f = [&](double t) -> Result1 {
        ++calls;
        // Gauss nodes lie strictly inside their interval, so no node of [0, 1] triggers this and
        // the first one of [1, 2] does.
        if (t > 1.0) return std::unexpected(IntegrandFailure{});
        return Values<1>{t};
    };
    EXPECT_FALSE(integrate_fixed<1>(f, std::vector<double>{0.0, 1.0, 2.0, 3.0}).has_value());
    // The first interval, then the innermost pair of the second.
    EXPECT_EQ(calls, 8 + 1);
}

}  // namespace
}  // namespace vorel::measure
