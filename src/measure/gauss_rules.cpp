/*
 * Computes Gauss-Legendre nodes and weights numerically and keeps one rule per permitted node
 * count in a table. The first request fills the whole table, finding roots with Newton steps on
 * the Legendre recurrence; later requests only index it. Since the rules are symmetric about 0,
 * just the non-negative half is stored.
 */
#include "measure/gauss_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "support/check.h"

namespace vorel::measure {
namespace {

// P_n(x) and its derivative by the three-term recurrence.
struct LegendreValue {
    double value;
    double derivative;
};

LegendreValue legendre_at(std::size_t n, double x) {
    double previous = 1.0;
    double current = x;
    for (std::size_t k = 2; k <= n; ++k) {
        const auto kd = static_cast<double>(k);
        const double next = ((2.0 * kd - 1.0) * x * current - (kd - 1.0) * previous) / kd;
        previous = current;
        current = next;
    }
    const auto nd = static_cast<double>(n);
    // Valid inside (-1, 1), where every root lies.
    const double derivative = nd * (x * current - previous) / (x * x - 1.0);
    return {current, derivative};
}

// The positive root near the Chebyshev-like guess for root i (1-based, the
// largest first), refined until a step no longer shrinks.
double legendre_root(std::size_t n, std::size_t i) {
    const auto nd = static_cast<double>(n);
    double x = std::cos(std::numbers::pi * (static_cast<double>(i) - 0.25) / (nd + 0.5));
    double last_step = 1.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
        const auto at = legendre_at(n, x);
        const double step = at.value / at.derivative;
        x -= step;
        // The step is applied before this test, so the last correction counts. Once rounding
        // dominates, steps stop shrinking and the loop ends.
        if (std::abs(step) >= last_step || std::abs(step) <= 1e-17) break;
        last_step = std::abs(step);
    }
    return x;
}

GaussRule computed_rule(std::size_t n) {
    GaussRule rule;
    if (n == 1) {
        rule.abscissae = {0.0};
        rule.weights = {2.0};
        return rule;
    }
    // The centre root is exactly 0, so the weight's factor 1 - x * x drops out. For n = 3 the
    // derivative there is -1.5 and the weight 2 / 2.25 = 8/9.
    if (n % 2 == 1) {
        const double d = legendre_at(n, 0.0).derivative;
        rule.abscissae.push_back(0.0);
        rule.weights.push_back(2.0 / (d * d));
    }
    // Root 1 is the largest, so counting down stores the abscissae ascending, after any centre
    // node.
    for (std::size_t i = n / 2; i >= 1; --i) {
        const double x = legendre_root(n, i);
        const double d = legendre_at(n, x).derivative;
        rule.abscissae.push_back(x);
        rule.weights.push_back(2.0 / ((1.0 - x * x) * d * d));
    }
    return rule;
}

std::array<GaussRule, max_gauss_nodes> computed_rules() {
    std::array<GaussRule, max_gauss_nodes> rules;
    for (std::size_t n = 1; n <= max_gauss_nodes; ++n) rules[n - 1] = computed_rule(n);
    return rules;
}

}  // namespace

const GaussRule& gauss_rule(std::size_t nodes) {
    VOREL_CHECK(nodes >= 1 && nodes <= max_gauss_nodes, "a Gauss-Legendre rule has 1 to 32 nodes");
    // A function-local static is initialised once even under concurrent first calls, and the
    // returned reference stays valid afterwards.
    static const std::array<GaussRule, max_gauss_nodes> rules = computed_rules();
    return rules[nodes - 1];
}

}  // namespace vorel::measure
