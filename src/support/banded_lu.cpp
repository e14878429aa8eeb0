/*
 * Solves banded linear systems by LU elimination with row pivoting, in storage that grows with the
 * band and not with the full square. A BandMatrix is filled through set, factor_banded_lu
 * overwrites it with both factors and records the row swaps, and solve replays those swaps on a
 * right-hand side.
 */
#include "support/banded_lu.h"

#include <algorithm>
#include <limits>

#include "support/check.h"
#include "support/lu.h"

namespace vorel::support {

BandMatrix::BandMatrix(std::size_t size, std::size_t lower, std::size_t upper)
    : size_(size),
      lower_(size == 0 ? 0 : std::min(lower, size - 1)),
      upper_(size == 0 ? 0 : std::min(upper, size - 1)) {
    constexpr std::size_t limit = std::numeric_limits<std::size_t>::max();
    // Size zero is tested first to keep it out of the division. The bound limit / 4 keeps width()
    // from wrapping, as the cut diagonals make it less than three times the size.
    VOREL_CHECK(size_ == 0 || (size_ <= limit / 4 && width() <= limit / size_), "band matrix size overflows");
    data_.assign(size_ * width(), 0.0);
}

bool BandMatrix::is_in_band(std::size_t row, std::size_t col) const {
    // The terms are added, not subtracted, because row - lower_ would wrap for the first rows.
    return row < size_ && col < size_ && col + lower_ >= row && col <= row + upper_;
}

double BandMatrix::operator()(std::size_t row, std::size_t col) const {
    VOREL_CHECK(row < size_ && col < size_, "band matrix index out of range");
    // Outside the band slot can hit another row's value: with size 5 and one diagonal each side,
    // (3, 0) and (2, 3) both map to index 10.
    return is_in_band(row, col) ? slot(row, col) : 0.0;
}

void BandMatrix::set(std::size_t row, std::size_t col, double value) {
    VOREL_CHECK(is_in_band(row, col), "band matrix entry outside the band");
    slot(row, col) = value;
}

std::expected<BandedLuFactors, LinearAlgebraError> factor_banded_lu(BandMatrix a) {
    const std::size_t n = a.size_;
    const std::size_t kl = a.lower_;
    const std::size_t reach = a.lower_ + a.upper_;
    std::vector<std::size_t> pivot_rows(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Below row k + kl column k is zero, and beyond column k + kl + ku
        // rows k .. k + kl are zero, fill-in included.
        const std::size_t last_row = std::min(n - 1, k + kl);
        const std::size_t last_col = std::min(n - 1, k + reach);
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i <= last_row; ++i) {
            if (detail::is_better_pivot(a.slot(i, k), a.slot(pivot, k))) pivot = i;
        }
        pivot_rows[k] = pivot;
        if (a.slot(pivot, k) == 0.0) return std::unexpected(LinearAlgebraError::singular(k));
        if (pivot != k) {
            // The swap starts at column k and leaves earlier multipliers alone; row k's multiplier
            // in column k - kl would have no slot in a lower row.
            for (std::size_t j = k; j <= last_col; ++j) std::swap(a.slot(k, j), a.slot(pivot, j));
        }
        const double pivot_value = a.slot(k, k);
        for (std::size_t i = k + 1; i <= last_row; ++i) {
            double factor = a.slot(i, k) / pivot_value;
            // For rows (1, 2) and (4, 3) with row 1 as pivot, the multiplier is 0.25 and the last
            // pivot 2 - 0.25 * 3 = 1.25.
            a.slot(i, k) = factor;
            for (std::size_t j = k + 1; j <= last_col; ++j) a.slot(i, j) -= factor * a.slot(k, j);
        }
    }
    return BandedLuFactors(std::move(a), std::move(pivot_rows));
}

void BandedLuFactors::solve(std::span<const double> rhs, std::span<double> out) const {
    const std::size_t n = size();
    VOREL_CHECK(rhs.size() == n && out.size() == n, "banded LU solve sizes do not match the matrix");
    if (out.data() != rhs.data()) std::ranges::copy(rhs, out.begin());
    const std::size_t kl = factors_.lower_;
    const std::size_t reach = factors_.lower_ + factors_.upper_;
    // Each element receives its multiplier terms in increasing step order,
    // as in the dense forward substitution.
    for (std::size_t k = 0; k < n; ++k) {
        if (pivot_rows_[k] != k) std::swap(out[k], out[pivot_rows_[k]]);
        const std::size_t last_row = std::min(n - 1, k + kl);
        for (std::size_t i = k + 1; i <= last_row; ++i) out[i] -= factors_.slot(i, k) * out[k];
    }
    // The unsigned index is tested before it is decremented, so the loop ends after row 0 and does
    // nothing for size zero.
    for (std::size_t i = n; i-- > 0;) {
        const std::size_t last_col = std::min(n - 1, i + reach);
        double value = out[i];
        for (std::size_t j = i + 1; j <= last_col; ++j) value -= factors_.slot(i, j) * out[j];
        // The divisor is not zero, because factoring refuses a zero pivot.
        out[i] = value / factors_.slot(i, i);
    }
}

std::vector<double> BandedLuFactors::solve(std::span<const double> rhs) const {
    std::vector<double> out(rhs.size());
    solve(rhs, out);
    return out;
}

}  // namespace vorel::support
