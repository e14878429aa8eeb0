#include "geometry/nurbs/bernstein_roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/nurbs/bernstein_patch.h"

namespace vorel::geometry::nurbs {
namespace {

// The univariate polynomial prod (t - root) as Bernstein coefficients, by
// multiplying linear factors, each (-root, 1 - root) in degree 1.
std::vector<double> with_roots(const std::vector<double>& roots, double lead) {
    BernsteinPatch product{0, 0, {lead}};
    for (const double root : roots) product = product * BernsteinPatch{1, 0, {-root, 1.0 - root}};
    return product.edge(SquareEdge::T0);
}

TEST(BernsteinRoots, FindsTheRootsOfProductsOfLinearFactors) {
    struct Row {
        const char* name;
        std::vector<double> roots;
        std::vector<double> expected;
        double tolerance;
    };
    const std::vector<Row> rows = {
        {"one root", {0.3}, {0.3}, 1e-14},
        {"three roots", {0.1, 0.5, 0.9}, {0.1, 0.5, 0.9}, 1e-14},
        {"roots outside the interval are dropped", {-0.5, 0.25, 1.5}, {0.25}, 1e-14},
        {"a root at either end", {0.0, 1.0}, {0.0, 1.0}, 1e-14},
        {"two roots 1e-6 apart", {0.4, 0.400001}, {0.4, 0.400001}, 1e-10},
        {"no root", {-0.2, 1.3}, {}, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = bernstein_roots(with_roots(row.roots, 1.0), 1e-15, 4096);
        ASSERT_TRUE(found.has_value());
        // Roots at a piece end may be found twice: keep distinct ones.
        std::vector<double> distinct;
        for (const double r : *found) {
            if (distinct.empty() || r - distinct.back() > 1e-13) distinct.push_back(r);
        }
        ASSERT_EQ(distinct.size(), row.expected.size());
        for (std::size_t k = 0; k < distinct.size(); ++k) EXPECT_NEAR(distinct[k], row.expected[k], row.tolerance);
    }
}

TEST(BernsteinRoots, GivesADoubleRootAndRefusesAZeroPolynomial) {
    // Within the margin 1e-15 of zero over 0.4 -+ 3e-8, which thousands of
    // the deepest pieces span: a root or two there, not one per piece.
    const auto twice = bernstein_roots(with_roots({0.4, 0.4}, 1.0), 1e-15, 4096);
    ASSERT_TRUE(twice.has_value());
    ASSERT_FALSE(twice->empty());
    EXPECT_LE(twice->size(), 3u);
    for (const double r : *twice) EXPECT_NEAR(r, 0.4, 1e-7);
    // Zero within the margin everywhere: no piece is ever decided.
    EXPECT_FALSE(bernstein_roots(std::vector<double>{1e-13, -1e-13, 1e-13}, 1e-12, 512).has_value());
}

// (7e-7 - s^2)(s - 0.7): within the margin 1e-6 of zero over s < 1.7e-3 or
// so, where its root 8.4e-4 crosses zero at a grazing slope, and a plain
// root at 0.7. The plain search splits the flat stretch down to its depth
// limit and runs past the budget; through flats, the stretch gives a root or
// two inside it (where the value lies within the margin: its middle, and
// where a piece at its end stays undecided) and the plain root stays. A polynomial zero within the margin everywhere
// gives the middle.
TEST(BernsteinRoots, GivesOneRootPerStretchWithinTheMargin) {
    const double margin = 1e-6;
    BernsteinPatch grazing = BernsteinPatch{2, 0, {7e-7, 7e-7, 7e-7 - 1.0}} * BernsteinPatch{1, 0, {-0.7, 0.3}};
    const std::vector<double> coefficients = grazing.edge(SquareEdge::T0);
    EXPECT_FALSE(bernstein_roots(coefficients, margin, 512).has_value());
    const auto found = bernstein_roots_through_flats(coefficients, margin, 512);
    ASSERT_TRUE(found.has_value());
    ASSERT_GE(found->size(), 2u);
    EXPECT_LE(found->size(), 4u);
    EXPECT_NEAR(found->back(), 0.7, 1e-12);
    for (std::size_t k = 0; k + 1 < found->size(); ++k) {
        EXPECT_LE(std::fabs(bernstein_value(coefficients, (*found)[k])), 1.01 * margin);
        EXPECT_LT((*found)[k], 2e-3);
    }

    const auto zero = bernstein_roots_through_flats(std::vector<double>{1e-13, -1e-13, 1e-13}, 1e-12, 512);
    ASSERT_TRUE(zero.has_value());
    ASSERT_EQ(zero->size(), 1u);
    EXPECT_DOUBLE_EQ(zero->front(), 0.5);
}

}  // namespace
}  // namespace vorel::geometry::nurbs
