/*
 * Checks the banded LU solver against the dense one on the same matrices. A generator fills both
 * storages with equal entries, both are factored, and the solutions must agree exactly and also
 * leave a tiny residual. Further tests reuse one factorisation for several right-hand sides,
 * compare the singular column that both solvers report, and fix what reading and writing outside
 * the band does.
 */
#include "support/banded_lu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/check.h"
#include "support/lu.h"
#include "support/matrix.h"
#include "support/residual.h"

namespace vorel::support {
namespace {

// One matrix held twice. Both copies must keep the same entries, or comparing the two solvers
// means nothing.
struct Band {
    BandMatrix banded;
    Matrix dense;
};

// A random band matrix with a weak diagonal, so that rows are swapped often,
// in both storages.
Band random_band(std::size_t n, std::size_t lower, std::size_t upper, unsigned seed) {
    // A fixed seed repeats the same matrix from run to run; the distribution's exact values may
    // still differ between standard libraries.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    Band band{BandMatrix(n, lower, upper), Matrix(n, n)};
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // Entries outside the band are skipped in both copies, so the dense matrix holds
            // nothing that the banded one cannot store.
            if (!band.banded.is_in_band(i, j)) continue;
            double value = entry(generator);
            if (i == j) value *= 1e-3;
            band.banded.set(i, j, value);
            band.dense(i, j) = value;
        }
    }
    return band;
}

// The two widths count the diagonals below and above the main one: an entry is in the band when i
// - j <= lower and j - i <= upper.
struct BandCase {
    const char* name;
    std::size_t n;
    std::size_t lower;
    std::size_t upper;
};

TEST(BandedLu, GivesTheDenseSolutionOnBandedSystems) {
    const BandCase cases[] = {
        {"single", 1, 0, 0},      {"diagonal", 5, 0, 0},    {"tridiagonal", 12, 1, 1}, {"cubic_band", 40, 3, 3},
        {"wide_upper", 30, 2, 5}, {"lower_only", 25, 4, 0}, {"upper_only", 10, 0, 3},  {"band_beyond_size", 6, 9, 9},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Band band = random_band(row.n, row.lower, row.upper, 17u + static_cast<unsigned>(row.n));
        std::vector<double> rhs(row.n);
        for (std::size_t i = 0; i < row.n; ++i) rhs[i] = std::sin(1.0 + static_cast<double>(i));

        auto banded = factor_banded_lu(band.banded);
        auto dense = factor_lu(band.dense);
        ASSERT_TRUE(banded.has_value()) << banded.error().display();
        ASSERT_TRUE(dense.has_value()) << dense.error().display();
        auto x = banded->solve(rhs);
        auto expected = dense->solve(rhs);
        // Same pivots and the same operations: the skipped terms are exact zeros.
        for (std::size_t i = 0; i < row.n; ++i) EXPECT_EQ(x[i], expected[i]) << "row " << i;

        EXPECT_LT(relative_residual(band.dense, x, rhs), 1e-14);
    }
}

TEST(BandedLu, SolvesRepeatedlyFromOneFactorisationInPlace) {
    Band band = random_band(20, 2, 2, 5u);
    auto factors = factor_banded_lu(band.banded);
    ASSERT_TRUE(factors.has_value());
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        std::vector<double> rhs(20);
        // The arguments run over 0 to 19, 20 to 39 and 40 to 59, so each round solves for a
        // different right-hand side.
        for (std::size_t i = 0; i < rhs.size(); ++i)
            rhs[i] = std::cos(static_cast<double>(k * 20 + static_cast<int>(i)));
        auto x = factors->solve(rhs);
        EXPECT_LT(relative_residual(band.dense, x, rhs), 1e-14);
        // The same vector is input and output here. This must come last, because it overwrites the
        // right-hand side that the residual above needs.
        factors->solve(rhs, rhs);
        EXPECT_EQ(rhs, x);
    }
}

TEST(BandedLu, ReportsTheSameZeroPivotAsTheDenseSolver) {
    // Tridiagonal with an empty column 3; the near-zero diagonal elsewhere
    // is not a singularity.
    BandMatrix banded(6, 1, 1);
    Matrix dense(6, 6);
    for (std::size_t i = 0; i < 6; ++i) {
        // In row 0, i - 1 would wrap round to a huge unsigned number, so the first column is set
        // by hand.
        for (std::size_t j = (i == 0 ? 0 : i - 1); j <= std::min<std::size_t>(5, i + 1); ++j) {
            // Column 0 offers 1e-300 and, from row 1, the value 2, so a row swap finds a usable
            // pivot. Column 3 is exactly zero and stays so, because elimination only subtracts
            // multiples of its own zeros.
            double value = j == 3 ? 0.0 : (i == j ? 1e-300 : 1.0 + static_cast<double>(i + j));
            banded.set(i, j, value);
            dense(i, j) = value;
        }
    }
    auto banded_result = factor_banded_lu(banded);
    auto dense_result = factor_lu(dense);
    ASSERT_FALSE(banded_result.has_value());
    ASSERT_FALSE(dense_result.has_value());
    // The error carries the zero-based column in which no pivot was found.
    EXPECT_EQ(banded_result.error(), LinearAlgebraError::singular(3));
    EXPECT_EQ(dense_result.error(), banded_result.error());
}

TEST(BandedLu, EntriesOutsideTheBandAreZeroAndCannotBeSet) {
    BandMatrix band(5, 1, 2);
    band.set(1, 0, 3.0);
    band.set(1, 3, 4.0);
    EXPECT_EQ(band(1, 0), 3.0);
    EXPECT_EQ(band(1, 3), 4.0);
    // Reading outside the band but inside the matrix gives zero.
    EXPECT_EQ(band(0, 4), 0.0);
    EXPECT_EQ(band(4, 0), 0.0);
    // With widths 1 and 2, (1, 4) lies three columns right of the diagonal and (3, 1) two rows
    // below it, so both writes throw.
    EXPECT_THROW(band.set(1, 4, 1.0), InternalFailure);
    EXPECT_THROW(band.set(3, 1, 1.0), InternalFailure);
    // Row 5 does not exist in a matrix of size 5, so here even a read throws.
    EXPECT_THROW((void)band(5, 0), InternalFailure);
    // A new band matrix is all zeros, so the very first column already lacks a pivot.
    auto factors = factor_banded_lu(BandMatrix(3, 1, 1));
    ASSERT_FALSE(factors.has_value());
    EXPECT_EQ(factors.error(), LinearAlgebraError::singular(0));
}

}  // namespace
}  // namespace vorel::support
