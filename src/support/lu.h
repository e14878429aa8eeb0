#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "support/linear_algebra_error.h"
#include "support/matrix.h"

namespace vorel::support {

// LU factorisation with partial (row) pivoting. Every solver here reports a
// singular system only when a pivot is exactly zero: a nearly singular
// matrix is solved, however large the result. Callers that need a
// conditioning test make it themselves with their own tolerance.

namespace detail {

// Pivot choice shared by the dense, banded and fixed-size solvers, so that
// they eliminate in the same order: the largest magnitude wins, the first
// row wins a tie, and a NaN beats any number (it then spreads into the
// result instead of hiding behind a zero pivot).
[[nodiscard]] inline bool is_better_pivot(double candidate, double best) {
    double c = std::fabs(candidate);
    double b = std::fabs(best);
    return c > b || (std::isnan(c) && !std::isnan(b));
}

}  // namespace detail

template <std::size_t N>
using SquareArray = std::array<std::array<double, N>, N>;

// Solves a x = b for a small fixed-size matrix given as rows, eliminating
// with partial pivoting exactly as `factor_lu` does. SingularMatrix on an
// exactly zero pivot.
template <std::size_t N>
[[nodiscard]] std::expected<std::array<double, N>, LinearAlgebraError> solve_fixed(SquareArray<N> a,
                                                                                   std::array<double, N> b) {
    for (std::size_t k = 0; k < N; ++k) {
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i < N; ++i) {
            if (detail::is_better_pivot(a[i][k], a[pivot][k])) pivot = i;
        }
        if (a[pivot][k] == 0.0) return std::unexpected(LinearAlgebraError::singular(k));
        if (pivot != k) {
            std::swap(a[pivot], a[k]);
            std::swap(b[pivot], b[k]);
        }
        for (std::size_t i = k + 1; i < N; ++i) {
            double factor = a[i][k] / a[k][k];
            for (std::size_t j = k + 1; j < N; ++j) a[i][j] -= factor * a[k][j];
            b[i] -= factor * b[k];
        }
    }
    for (std::size_t i = N; i-- > 0;) {
        double value = b[i];
        for (std::size_t j = i + 1; j < N; ++j) value -= a[i][j] * b[j];
        b[i] = value / a[i][i];
    }
    return b;
}

// The 2 x 2 solve; rows of the matrix.
[[nodiscard]] inline std::expected<std::array<double, 2>, LinearAlgebraError> solve2(const SquareArray<2>& a,
                                                                                     const std::array<double, 2>& b) {
    return solve_fixed<2>(a, b);
}

// The 3 x 3 solve; rows of the matrix.
[[nodiscard]] inline std::expected<std::array<double, 3>, LinearAlgebraError> solve3(const SquareArray<3>& a,
                                                                                     const std::array<double, 3>& b) {
    return solve_fixed<3>(a, b);
}

// The factors P A = L U of an n x n matrix, kept to solve any number of
// right-hand sides. Made by `factor_lu`; every pivot is non-zero.
class LuFactors {
public:
    [[nodiscard]] std::size_t size() const { return packed_.rows(); }

    // Solves A x = rhs into out; both hold size() values, and out may be
    // the same span as rhs.
    void solve(std::span<const double> rhs, std::span<double> out) const;
    [[nodiscard]] std::vector<double> solve(std::span<const double> rhs) const;

    // Replaces every column of `rhs` (size() rows, any number of columns) by
    // the solution for that column; each column gives exactly the result of
    // `solve` on it alone.
    void solve_in_place(Matrix& rhs) const;

    // L strictly below the diagonal (its unit diagonal implied) and U on and
    // above it, both in the pivoted row order.
    [[nodiscard]] const Matrix& packed() const { return packed_; }
    // pivot_rows()[k]: the row swapped with row k at elimination step k.
    [[nodiscard]] std::span<const std::size_t> pivot_rows() const { return pivot_rows_; }

private:
    friend std::expected<LuFactors, LinearAlgebraError> factor_lu(Matrix a);
    LuFactors(Matrix packed, std::vector<std::size_t> pivot_rows)
        : packed_(std::move(packed)), pivot_rows_(std::move(pivot_rows)) {}

    Matrix packed_;
    std::vector<std::size_t> pivot_rows_;
};

// Factorises the square matrix `a` in its own storage (move it in to avoid a
// copy). SingularMatrix, with the elimination step, on an exactly zero pivot.
// A non-square matrix is an internal failure.
[[nodiscard]] std::expected<LuFactors, LinearAlgebraError> factor_lu(Matrix a);

}  // namespace vorel::support
