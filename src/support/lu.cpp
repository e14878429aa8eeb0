/*
 * Solves square linear systems by LU factorisation with row exchanges. factor_lu() overwrites its
 * own copy of the matrix with both factors and records the row chosen at each step. The solve
 * methods replay those exchanges on the right-hand side, then substitute forward through L and
 * backward through U. The factors are not changed by solving, so one factorisation serves many
 * right-hand sides.
 */
#include "support/lu.h"

#include <algorithm>

#include "support/check.h"

namespace vorel::support {

std::expected<LuFactors, LinearAlgebraError> factor_lu(Matrix a) {
    VOREL_CHECK(a.is_square(), "LU factorisation needs a square matrix");
    const std::size_t n = a.rows();
    std::vector<std::size_t> pivot_rows(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i < n; ++i) {
            if (detail::is_better_pivot(a(i, k), a(pivot, k))) pivot = i;
        }
        pivot_rows[k] = pivot;
        // Only an exact zero stops the factorisation; a tiny pivot is accepted.
        if (a(pivot, k) == 0.0) return std::unexpected(LinearAlgebraError::singular(k));
        // Whole rows swap, multipliers included, so that the packed factors
        // read as P A = L U.
        if (pivot != k) std::ranges::swap_ranges(a.row(pivot), a.row(k));
        auto pivot_row = a.row(k);
        for (std::size_t i = k + 1; i < n; ++i) {
            auto target = a.row(i);
            double factor = target[k] / pivot_row[k];
            // The multiplier takes the place of the entry just eliminated. L's diagonal of ones is
            // implied and not stored.
            target[k] = factor;
            for (std::size_t j = k + 1; j < n; ++j) target[j] -= factor * pivot_row[j];
        }
    }
    return LuFactors(std::move(a), std::move(pivot_rows));
}

void LuFactors::solve(std::span<const double> rhs, std::span<double> out) const {
    const std::size_t n = size();
    VOREL_CHECK(rhs.size() == n && out.size() == n, "LU solve sizes do not match the matrix");
    // `out` may be the same storage as `rhs`; the work then happens in place.
    if (out.data() != rhs.data()) std::ranges::copy(rhs, out.begin());
    // Exchanges run in the order they were recorded, all before substitution. With pivot rows {1,
    // 1} and packed rows (4, 2) and (0.5, 3), the input (7, 8) becomes (8, 7), forward gives (8,
    // 3), and backward gives (1.5, 1).
    for (std::size_t k = 0; k < n; ++k) {
        if (pivot_rows_[k] != k) std::swap(out[k], out[pivot_rows_[k]]);
    }
    // Forward and back substitution subtract term by term in increasing
    // column order; the banded solver keeps the same order.
    for (std::size_t i = 0; i < n; ++i) {
        auto lower = packed_.row(i);
        double value = out[i];
        for (std::size_t j = 0; j < i; ++j) value -= lower[j] * out[j];
        out[i] = value;
    }
    // Runs from the last row up, since each row needs the finished unknowns to its right. The test
    // precedes the decrement, so the unsigned index ends cleanly after row 0.
    for (std::size_t i = n; i-- > 0;) {
        auto upper = packed_.row(i);
        double value = out[i];
        for (std::size_t j = i + 1; j < n; ++j) value -= upper[j] * out[j];
        out[i] = value / upper[i];
    }
}

std::vector<double> LuFactors::solve(std::span<const double> rhs) const {
    std::vector<double> out(rhs.size());
    solve(rhs, out);
    return out;
}

// Each column of `rhs` is a separate right-hand side and is overwritten by its solution.
void LuFactors::solve_in_place(Matrix& rhs) const {
    const std::size_t n = size();
    VOREL_CHECK(rhs.rows() == n, "LU solve sizes do not match the matrix");
    const std::size_t m = rhs.cols();
    for (std::size_t k = 0; k < n; ++k) {
        if (pivot_rows_[k] != k) std::ranges::swap_ranges(rhs.row(k), rhs.row(pivot_rows_[k]));
    }
    // Row operations over all columns at once; per column the operations and
    // their order are those of `solve`.
    for (std::size_t i = 0; i < n; ++i) {
        auto lower = packed_.row(i);
        auto target = rhs.row(i);
        for (std::size_t j = 0; j < i; ++j) {
            auto source = rhs.row(j);
            for (std::size_t c = 0; c < m; ++c) target[c] -= lower[j] * source[c];
        }
    }
    for (std::size_t i = n; i-- > 0;) {
        auto upper = packed_.row(i);
        auto target = rhs.row(i);
        for (std::size_t j = i + 1; j < n; ++j) {
            auto source = rhs.row(j);
            for (std::size_t c = 0; c < m; ++c) target[c] -= upper[j] * source[c];
        }
        // Division comes last, once all later unknowns have been subtracted from the row.
        for (std::size_t c = 0; c < m; ++c) target[c] /= upper[i];
    }
}

}  // namespace vorel::support
