/*
 * Builds dense row-major matrices and computes their products and transposes. Both sizing
 * constructors pass through one overflow-checked area, so a newly built matrix holds exactly rows
 * times columns values, and element and row access check only their indices before computing an
 * offset. The matrix products check shapes once, start from a zeroed result and add into it
 * through row spans.
 */
#include "support/matrix.h"

#include <limits>
#include <utility>

#include "support/check.h"

namespace vorel::support {
namespace {

// Dividing the limit by cols tests the product without computing it. Unchecked, 2^32 x 2^32 with a
// 64-bit size_t would wrap to 0 and pass for an empty matrix. The cols == 0 test comes first to
// keep the division defined.
std::size_t checked_area(std::size_t rows, std::size_t cols) {
    VOREL_CHECK(cols == 0 || rows <= std::numeric_limits<std::size_t>::max() / cols, "matrix size overflows");
    return rows * cols;
}

}  // namespace

Matrix::Matrix(std::size_t rows, std::size_t cols) : rows_(rows), cols_(cols), data_(checked_area(rows, cols), 0.0) {}

Matrix::Matrix(std::size_t rows, std::size_t cols, std::vector<double> data)
    : rows_(rows), cols_(cols), data_(std::move(data)) {
    // Checks the member, since the parameter has already been moved from.
    VOREL_CHECK(data_.size() == checked_area(rows, cols), "matrix data does not match its shape");
}

Matrix Matrix::identity(std::size_t size) {
    Matrix result(size, size);
    // Diagonal elements lie size + 1 apart: offsets 0, 4 and 8 for size 3.
    for (std::size_t i = 0; i < size; ++i) result.data_[i * size + i] = 1.0;
    return result;
}

double& Matrix::operator()(std::size_t row, std::size_t col) {
    VOREL_CHECK(row < rows_ && col < cols_, "matrix index out of range");
    return data_[row * cols_ + col];
}

double Matrix::operator()(std::size_t row, std::size_t col) const {
    VOREL_CHECK(row < rows_ && col < cols_, "matrix index out of range");
    return data_[row * cols_ + col];
}

std::span<double> Matrix::row(std::size_t index) {
    VOREL_CHECK(index < rows_, "matrix row out of range");
    return std::span<double>(data_).subspan(index * cols_, cols_);
}

std::span<const double> Matrix::row(std::size_t index) const {
    VOREL_CHECK(index < rows_, "matrix row out of range");
    return std::span<const double>(data_).subspan(index * cols_, cols_);
}

// The products accumulate every element in increasing order of the inner
// index, so a product and the matching matrix-vector product agree exactly.
Matrix multiply(const Matrix& a, const Matrix& b) {
    VOREL_CHECK(a.cols() == b.rows(), "matrix product shapes do not match");
    Matrix result(a.rows(), b.cols());
    for (std::size_t i = 0; i < a.rows(); ++i) {
        auto out = result.row(i);
        auto left = a.row(i);
        // With k outside j, both operands are read along contiguous rows; out[j] still gathers its
        // terms in order of k.
        for (std::size_t k = 0; k < a.cols(); ++k) {
            double factor = left[k];
            auto right = b.row(k);
            for (std::size_t j = 0; j < b.cols(); ++j) out[j] += factor * right[j];
        }
    }
    return result;
}

std::vector<double> multiply(const Matrix& a, std::span<const double> x) {
    VOREL_CHECK(a.cols() == x.size(), "matrix-vector product shapes do not match");
    std::vector<double> result(a.rows(), 0.0);
    for (std::size_t i = 0; i < a.rows(); ++i) {
        auto left = a.row(i);
        double sum = 0.0;
        for (std::size_t k = 0; k < a.cols(); ++k) sum += left[k] * x[k];
        result[i] = sum;
    }
    return result;
}

Matrix multiply_transposed(const Matrix& a, const Matrix& b) {
    VOREL_CHECK(a.rows() == b.rows(), "transposed matrix product shapes do not match");
    Matrix result(a.cols(), b.cols());
    // Row k of both operands adds one term to every result element, so no column of a is walked.
    for (std::size_t k = 0; k < a.rows(); ++k) {
        auto left = a.row(k);
        auto right = b.row(k);
        for (std::size_t i = 0; i < a.cols(); ++i) {
            double factor = left[i];
            auto out = result.row(i);
            for (std::size_t j = 0; j < b.cols(); ++j) out[j] += factor * right[j];
        }
    }
    return result;
}

Matrix transpose(const Matrix& a) {
    Matrix result(a.cols(), a.rows());
    for (std::size_t i = 0; i < a.rows(); ++i) {
        // For a 2 x 3 matrix, a(0, 2) at offset 2 lands in result(2, 0) at offset 4.
        for (std::size_t j = 0; j < a.cols(); ++j) result(j, i) = a(i, j);
    }
    return result;
}

}  // namespace vorel::support
