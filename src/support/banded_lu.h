#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "support/linear_algebra_error.h"

namespace vorel::support {

class BandedLuFactors;

// An n x n matrix whose non-zero entries lie within `lower` diagonals below
// and `upper` diagonals above the main one, as the collocation matrices of
// curve interpolation do (both about the degree). Stores n * (2 lower +
// upper + 1) values: the band plus room for the fill-in of row pivoting.
class BandMatrix {
public:
    BandMatrix() = default;
    // Zeros; `lower` and `upper` are cut to size - 1.
    BandMatrix(std::size_t size, std::size_t lower, std::size_t upper);

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::size_t lower() const { return lower_; }
    [[nodiscard]] std::size_t upper() const { return upper_; }

    // Whether (row, col) lies within the band given at construction.
    [[nodiscard]] bool is_in_band(std::size_t row, std::size_t col) const;

    // The entry at (row, col); zero outside the band.
    [[nodiscard]] double operator()(std::size_t row, std::size_t col) const;
    // Sets an entry inside the band; outside it is an internal failure.
    void set(std::size_t row, std::size_t col, double value);

private:
    friend class BandedLuFactors;
    friend std::expected<BandedLuFactors, LinearAlgebraError> factor_banded_lu(BandMatrix a);

    // Row r keeps columns r - lower .. r + lower + upper.
    [[nodiscard]] std::size_t width() const { return 2 * lower_ + upper_ + 1; }
    [[nodiscard]] double& slot(std::size_t row, std::size_t col) { return data_[row * width() + (col + lower_ - row)]; }
    [[nodiscard]] double slot(std::size_t row, std::size_t col) const {
        return data_[row * width() + (col + lower_ - row)];
    }

    std::size_t size_ = 0;
    std::size_t lower_ = 0;
    std::size_t upper_ = 0;
    std::vector<double> data_;
};

// The LU factors of a band matrix with partial pivoting, in the band's own
// storage. The pivots and the arithmetic are those of `factor_lu` on the same
// matrix as a dense one, so both give the same solutions.
class BandedLuFactors {
public:
    [[nodiscard]] std::size_t size() const { return factors_.size(); }

    // Solves A x = rhs into out; both hold size() values, and out may be
    // the same span as rhs.
    void solve(std::span<const double> rhs, std::span<double> out) const;
    [[nodiscard]] std::vector<double> solve(std::span<const double> rhs) const;

private:
    friend std::expected<BandedLuFactors, LinearAlgebraError> factor_banded_lu(BandMatrix a);
    BandedLuFactors(BandMatrix factors, std::vector<std::size_t> pivot_rows)
        : factors_(std::move(factors)), pivot_rows_(std::move(pivot_rows)) {}

    // U on and above the diagonal; below it the multipliers of each step,
    // which stay where they were computed (rows swapped later keep theirs),
    // so the solve applies each swap just before its step.
    BandMatrix factors_;
    std::vector<std::size_t> pivot_rows_;
};

// Factorises `a` in its own storage (move it in to avoid a copy).
// SingularMatrix, with the elimination step, on an exactly zero pivot.
[[nodiscard]] std::expected<BandedLuFactors, LinearAlgebraError> factor_banded_lu(BandMatrix a);

}  // namespace vorel::support
