/*
 * Exercises LU factorisation with row pivoting and the solves built on it, using small matrices
 * whose answers can be worked out by hand. factor_lu yields factors or an error value, and the
 * factors then solve for one right-hand side or for several held as matrix columns. Results are
 * judged by relative_residual, and by exact equality where two paths must do the same arithmetic,
 * as with the fixed-size solvers. Singularity comes back as a value, while a wrong shape throws
 * InternalFailure.
 */
#include "support/lu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/check.h"
#include "support/residual.h"

namespace vorel::support {
namespace {

Matrix square(std::size_t n, std::vector<double> rows) { return Matrix(n, n, std::move(rows)); }

struct SolveCase {
    const char* name;
    Matrix a;
    // The solution is chosen first; the test computes b = A x from it.
    std::vector<double> x;
    // Entry k is the row swapped with row k at step k, counted after the earlier swaps, so the
    // list need not be a permutation: {2, 2, 2} is valid. An empty list skips the check.
    std::vector<std::size_t> pivot_rows;
};

// The pivot lists follow from elimination by hand. In largest_entry_last, 10 in row 2 wins column
// 0; after that swap, column 1 holds 1 + 0.05 = 1.05 and 2 + 0.0001 = 2.0001 below the first row,
// so row 2 wins again.
std::vector<SolveCase> solve_cases() {
    return {
        {"one_by_one", square(1, {-4.0}), {2.5}, {0}},
        {"diagonally_dominant", square(3, {4.0, 1.0, 0.5, 1.0, 5.0, 2.0, 0.5, 2.0, 6.0}), {1.0, -2.0, 3.0}, {0, 1, 2}},
        {"zero_leading_entry", square(2, {0.0, 1.0, 1.0, 0.0}), {3.0, -7.0}, {1, 1}},
        {"largest_entry_last",
         square(3, {1e-3, 2.0, 1.0, 0.5, 1.0, 3.0, 10.0, -1.0, 2.0}),
         {0.25, 4.0, -1.5},
         {2, 2, 2}},
        {"permutation",
         square(4, {0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0}),
         {1.0, 2.0, 3.0, 4.0},
         {2, 3, 2, 3}},
        {"tie_keeps_first_row", square(2, {2.0, 1.0, -2.0, 3.0}), {1.0, 1.0}, {0, 1}},
        {"hilbert_5",
         square(5, {1.0,     1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5,
                    1.0 / 6, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7, 1.0 / 4, 1.0 / 5, 1.0 / 6,
                    1.0 / 7, 1.0 / 8, 1.0 / 5, 1.0 / 6, 1.0 / 7, 1.0 / 8, 1.0 / 9}),
         {1.0, -1.0, 2.0, -2.0, 3.0},
         {}},
    };
}

TEST(Lu, SolvesWithSmallResidualAndPivotsOnTheLargestEntry) {
    for (const auto& row : solve_cases()) {
        SCOPED_TRACE(row.name);
        auto b = multiply(row.a, row.x);
        auto factors = factor_lu(row.a);
        ASSERT_TRUE(factors.has_value()) << factors.error().display();
        if (!row.pivot_rows.empty()) {
            EXPECT_EQ(std::vector<std::size_t>(factors->pivot_rows().begin(), factors->pivot_rows().end()),
                      row.pivot_rows);
        }
        auto x = factors->solve(b);
        EXPECT_LT(relative_residual(row.a, x, b), 1e-15);
        // A small residual does not imply a small error in x: the error can grow with the
        // condition number, about 5e5 for the 5 by 5 Hilbert matrix, so that case gets a wider
        // tolerance.
        double tolerance = std::string(row.name) == "hilbert_5" ? 1e-9 : 1e-14;
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], row.x[i], tolerance * (1.0 + std::fabs(row.x[i])));
    }
}

TEST(Lu, PackedFactorsReproducePermutedMatrix) {
    const Matrix a = square(3, {1e-3, 2.0, 1.0, 0.5, 1.0, 3.0, 10.0, -1.0, 2.0});
    auto factors = factor_lu(a);
    ASSERT_TRUE(factors.has_value());
    const Matrix& packed = factors->packed();
    // The packed matrix keeps the multipliers below the diagonal and U on and above it. The unit
    // diagonal of L is not stored, hence the start from the identity.
    Matrix lower = Matrix::identity(3);
    Matrix upper(3, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) (j < i ? lower(i, j) : upper(i, j)) = packed(i, j);
    }
    // The swaps must be replayed in step order. The pivots here are {2, 2, 2}: swapping rows 0 and
    // 2, then 1 and 2, puts the original rows in the order 2, 0, 1.
    Matrix permuted = a;
    for (std::size_t k = 0; k < 3; ++k)
        std::ranges::swap_ranges(permuted.row(k), permuted.row(factors->pivot_rows()[k]));
    auto product = multiply(lower, upper);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(product.data()[i], permuted.data()[i], 1e-15);
    // Dividing by the largest entry left in the column bounds the multipliers by 1.
    for (std::size_t i = 1; i < 3; ++i) {
        for (std::size_t j = 0; j < i; ++j) EXPECT_LE(std::fabs(lower(i, j)), 1.0);
    }
}

struct SingularCase {
    const char* name;
    Matrix a;
    std::size_t column;
};

// The zero must be exact but may arise during elimination: in dependent_rows the pivot is 2, the
// multiplier 0.5, and 2 - 0.5 * 4 = 0 leaves column 1 without a pivot. Negative zero counts as
// zero too.
TEST(Lu, ReportsSingularOnlyOnAnExactlyZeroPivot) {
    const SingularCase cases[] = {
        {"zero_matrix", square(2, {0.0, 0.0, 0.0, 0.0}), 0},
        {"negative_zero_column", square(2, {-0.0, 1.0, 0.0, 2.0}), 0},
        {"dependent_rows", square(2, {1.0, 2.0, 2.0, 4.0}), 1},
        {"zero_last_column", square(3, {1.0, 2.0, 0.0, 3.0, 1.0, 0.0, 4.0, 5.0, 0.0}), 2},
        {"empty_middle_column", square(3, {1.0, 0.0, 2.0, 2.0, 0.0, 1.0, 3.0, 0.0, 5.0}), 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto factors = factor_lu(row.a);
        ASSERT_FALSE(factors.has_value());
        EXPECT_EQ(factors.error(), LinearAlgebraError::singular(row.column));
    }
}

// No threshold may decide singularity: almost_dependent_rows leaves 1 + 2^-52 - 1 = 2^-52 as its
// second pivot, which must still be accepted.
TEST(Lu, SolvesNearlySingularSystemsWithTinyNonZeroPivots) {
    struct Case {
        const char* name;
        Matrix a;
    };
    const Case cases[] = {
        {"almost_dependent_rows", square(2, {1.0, 1.0, 1.0, 1.0 + 0x1p-52})},
        {"tiny_diagonal", square(3, {1.0, 0.0, 0.0, 0.0, 1e-300, 0.0, 0.0, 0.0, 2.0})},
        {"subnormal_pivot", square(2, {std::numeric_limits<double>::denorm_min(), 0.0, 0.0, 1.0})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto factors = factor_lu(row.a);
        ASSERT_TRUE(factors.has_value()) << factors.error().display();
        std::vector<double> b(row.a.rows(), 1.0);
        auto x = factors->solve(b);
        for (double v : x) EXPECT_FALSE(std::isnan(v));
        // 1 / denorm_min overflows to infinity, so this case has no finite residual to compare;
        // the loop above still demands that no NaN appears.
        if (std::string(row.name) != "subnormal_pivot") {
            EXPECT_LT(relative_residual(row.a, x, b), 1e-15);
        }
    }
    auto tiny = factor_lu(square(3, {1.0, 0.0, 0.0, 0.0, 1e-300, 0.0, 0.0, 0.0, 2.0}));
    ASSERT_TRUE(tiny.has_value());
    auto x = tiny->solve(std::vector<double>{1.0, 1.0, 1.0});
    EXPECT_DOUBLE_EQ(x[1], 1e300);
}

// Comparisons such as > are false for NaN, so a pivot search relying on them alone would keep the
// zero and report a singular matrix. The NaN has to show in the solution instead.
TEST(Lu, NanInputSpreadsInsteadOfPassingAsSingular) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN sits below an exact zero in the pivot column.
    auto factors = factor_lu(square(2, {0.0, 1.0, nan, 1.0}));
    ASSERT_TRUE(factors.has_value());
    auto x = factors->solve(std::vector<double>{1.0, 1.0});
    EXPECT_TRUE(std::isnan(x[0]));
}

// Each column of rhs is one system, the first being (1, 2, 3, 4). EXPECT_EQ on doubles allows no
// rounding difference, so reordering the sums in only one of the two solves could break this test.
TEST(Lu, OneFactorisationSolvesManyRightHandSidesExactlyAsSingleSolves) {
    const Matrix a = square(4, {2.0, -1.0, 0.5, 3.0, 0.1, 4.0, -2.0, 1.0, 6.0, 0.3, 1.0, -1.0, -1.5, 2.0, 3.0, 0.7});
    auto factors = factor_lu(a);
    ASSERT_TRUE(factors.has_value());
    Matrix rhs(4, 3, {1.0, 0.0, -2.0, 2.0, 1.0, 0.5, 3.0, 0.0, 1e-3, 4.0, 1.0, 7.0});
    Matrix solutions = rhs;
    factors->solve_in_place(solutions);
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        std::vector<double> column(4);
        for (std::size_t r = 0; r < 4; ++r) column[r] = rhs(r, c);
        auto single = factors->solve(column);
        EXPECT_LT(relative_residual(a, single, column), 1e-15);
        for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(solutions(r, c), single[r]);
        // The output may be the right-hand side itself.
        factors->solve(column, column);
        EXPECT_EQ(column, single);
    }
}

TEST(Lu, FixedSizeSolvesMatchTheDenseFactorisation) {
    const SquareArray<3> a3{{{1e-3, 2.0, 1.0}, {0.5, 1.0, 3.0}, {10.0, -1.0, 2.0}}};
    const std::array<double, 3> b3{1.0, -2.0, 0.5};
    auto fixed = solve3(a3, b3);
    ASSERT_TRUE(fixed.has_value());
    auto dense = factor_lu(square(3, {1e-3, 2.0, 1.0, 0.5, 1.0, 3.0, 10.0, -1.0, 2.0}));
    ASSERT_TRUE(dense.has_value());
    auto x = dense->solve(b3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*fixed)[i], x[i]);

    // The zero leading entry forces a swap: 2 y = 2 gives y = 1, then 4 x + 1 = 9 gives x = 2.
    auto swapped = solve2({{{0.0, 2.0}, {4.0, 1.0}}}, {2.0, 9.0});
    ASSERT_TRUE(swapped.has_value());
    EXPECT_EQ(*swapped, (std::array<double, 2>{2.0, 1.0}));
    auto four = solve_fixed<4>({{{0, 0, 0, 2}, {0, 0, 3, 0}, {0, 4, 0, 0}, {5, 0, 0, 0}}}, {2.0, 6.0, 12.0, 20.0});
    ASSERT_TRUE(four.has_value());
    EXPECT_EQ(*four, (std::array<double, 4>{4.0, 3.0, 2.0, 1.0}));
}

TEST(Lu, FixedSizeSolvesReportExactSingularityOnly) {
    EXPECT_EQ(solve2({{{1.0, 2.0}, {2.0, 4.0}}}, {1.0, 1.0}).error(), LinearAlgebraError::singular(1));
    EXPECT_EQ(solve3({{{0.0, 1.0, 2.0}, {0.0, 3.0, 1.0}, {0.0, 1.0, 1.0}}}, {1.0, 1.0, 1.0}).error(),
              LinearAlgebraError::singular(0));
    // The second pivot is 2^-52; x = (1, 2) comes out exactly.
    auto near = solve2({{{1.0, 1.0}, {1.0, 1.0 + 0x1p-52}}}, {3.0, 3.0 + 0x1p-51});
    // Elimination leaves 2^-51 on the right, and 2^-51 / 2^-52 = 2; then 3 - 2 = 1. These steps
    // are exact in double, so equality can be tested.
    ASSERT_TRUE(near.has_value());
    EXPECT_EQ(*near, (std::array<double, 2>{1.0, 2.0}));
}

// The right-hand side needs as many rows as the matrix; both solves here bring two rows to
// three-row factors.
TEST(Lu, ShapeErrorsAreInternalFailures) {
    EXPECT_THROW((void)factor_lu(Matrix(2, 3)), InternalFailure);
    auto factors = factor_lu(Matrix::identity(3));
    ASSERT_TRUE(factors.has_value());
    EXPECT_THROW((void)factors->solve(std::vector<double>{1.0, 2.0}), InternalFailure);
    Matrix wrong(2, 1);
    EXPECT_THROW(factors->solve_in_place(wrong), InternalFailure);
}

TEST(LinearAlgebraError, DisplaysOneSentenceAndADebugForm) {
    EXPECT_EQ(LinearAlgebraError::singular(2).display(), "matrix is singular: zero pivot in column 2");
    EXPECT_EQ(LinearAlgebraError::singular(2).debug(), "SingularMatrix { column: 2 }");
    EXPECT_EQ(LinearAlgebraError::non_finite().display(), "matrix has a non-finite entry");
    EXPECT_EQ(LinearAlgebraError::non_finite().debug(), "NonFiniteInput");
}

}  // namespace
}  // namespace vorel::support
