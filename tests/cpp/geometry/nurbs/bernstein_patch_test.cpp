/*
 * Checks the algebra of Bernstein patches on the unit square against plain evaluation: products,
 * differences, scalings, halves, edges and derivatives must give the values that value_at yields
 * when combined by hand. These patches come from one generator and are sampled at fixed
 * parameters, while the sign test uses a polynomial small enough to trace. The tests share no
 * mutable state and can run in any order.
 */
#include "geometry/nurbs/bernstein_patch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace vorel::geometry::nurbs {
namespace {

// A patch of the given degrees whose coefficients are a fixed spread of
// values of both signs.
BernsteinPatch spread(std::size_t m, std::size_t n, double shift) {
    std::vector<double> c;
    for (std::size_t k = 0; k < (m + 1) * (n + 1); ++k) c.push_back(std::sin(1.7 * static_cast<double>(k) + shift));
    return {m, n, std::move(c)};
}

// Holds both ends and the midpoint, so the borders of the square and the line where two halves
// meet are sampled too.
constexpr double grid[] = {0.0, 0.13, 0.5, 0.77, 1.0};

TEST(BernsteinPatch, ProductAndSumAgreeWithTheirValues) {
    const BernsteinPatch a = spread(2, 1, 0.0);
    const BernsteinPatch b = spread(1, 3, 0.4);
    const BernsteinPatch c = spread(2, 1, 1.1);
    const BernsteinPatch product = a * b;
    // Degrees add in each direction: (2, 1) times (1, 3) gives (3, 4).
    EXPECT_EQ(product.degree_s(), 3u);
    EXPECT_EQ(product.degree_t(), 4u);
    for (const double s : grid) {
        for (const double t : grid) {
            EXPECT_NEAR(product.value_at(s, t), a.value_at(s, t) * b.value_at(s, t), 1e-14);
            EXPECT_NEAR((a - c).value_at(s, t), a.value_at(s, t) - c.value_at(s, t), 1e-14);
            EXPECT_NEAR(a.scaled(-3.0).value_at(s, t), -3.0 * a.value_at(s, t), 1e-14);
        }
    }
}

TEST(BernsteinPatch, HalvesAndEdgesAgreeWithTheWhole) {
    const BernsteinPatch p = spread(3, 2, 0.3);
    const auto [low_s, high_s] = p.halves_s();
    const auto [low_t, high_t] = p.halves_t();
    for (const double x : grid) {
        for (const double y : grid) {
            // Each half is a patch over the full unit square again, so its parameter x maps back
            // to 0.5 x in the low half and to 0.5 + 0.5 x in the high one.
            EXPECT_NEAR(low_s.value_at(x, y), p.value_at(0.5 * x, y), 1e-14);
            EXPECT_NEAR(high_s.value_at(x, y), p.value_at(0.5 + 0.5 * x, y), 1e-14);
            EXPECT_NEAR(low_t.value_at(x, y), p.value_at(x, 0.5 * y), 1e-14);
            EXPECT_NEAR(high_t.value_at(x, y), p.value_at(x, 0.5 + 0.5 * y), 1e-14);
        }
        EXPECT_NEAR(bernstein_value(p.edge(SquareEdge::S0), x), p.value_at(0.0, x), 1e-14);
        EXPECT_NEAR(bernstein_value(p.edge(SquareEdge::S1), x), p.value_at(1.0, x), 1e-14);
        EXPECT_NEAR(bernstein_value(p.edge(SquareEdge::T0), x), p.value_at(x, 0.0), 1e-14);
        EXPECT_NEAR(bernstein_value(p.edge(SquareEdge::T1), x), p.value_at(x, 1.0), 1e-14);
    }
}

TEST(BernsteinPatch, DerivativesAgreeWithDifferenceQuotients) {
    const BernsteinPatch p = spread(3, 2, 0.7);
    const BernsteinPatch ds = p.derivative_s();
    const BernsteinPatch dt = p.derivative_t();
    constexpr double h = 1e-6;
    // The samples lie inside the square, so a step of h either way stays in it. Rounding near
    // 1e-16 divided by 2h leaves an error of about 1e-10 in the quotient, well under the
    // tolerance.
    for (const double s : {0.2, 0.5, 0.8}) {
        for (const double t : {0.1, 0.6}) {
            EXPECT_NEAR(ds.value_at(s, t), (p.value_at(s + h, t) - p.value_at(s - h, t)) / (2 * h), 1e-7);
            EXPECT_NEAR(dt.value_at(s, t), (p.value_at(s, t + h) - p.value_at(s, t - h)) / (2 * h), 1e-7);
        }
    }
    // A direction of degree 0 has the zero derivative.
    const BernsteinPatch flat{0, 1, {2.0, 3.0}};
    EXPECT_EQ(flat.derivative_s().max_magnitude(), 0.0);
}

TEST(BernsteinPatch, ProvesASignOnlyWithinItsMargin) {
    // (s - 1/2)^2 + 0.01 is positive, but its middle coefficient is not:
    // the halves prove the sign.
    const BernsteinPatch bowl{2, 0, {0.26, -0.24, 0.26}};
    EXPECT_EQ(bowl.sign(0.0), 0);
    const auto [low, high] = bowl.halves_s();
    EXPECT_EQ(low.sign(0.0), 1);
    EXPECT_EQ(high.sign(0.0), 1);
    // Halving gives the low half the coefficients 0.26, 0.01, 0.01. They all exceed 0, but 0.01
    // does not exceed 0.1, so the wider margin leaves the sign undecided.
    EXPECT_EQ(low.sign(0.1), 0);
    EXPECT_EQ(bowl.scaled(-1.0).halves_s().first.sign(0.0), -1);
}

}  // namespace
}  // namespace vorel::geometry::nurbs
