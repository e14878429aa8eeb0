#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vorel::support {

// A dense row-major matrix of doubles: element (r, c) is data()[r * cols() + c].
// Plain value data; copies are deep. Index and shape errors are internal
// failures, since every size here comes from the kernel's own code.
class Matrix {
public:
    Matrix() = default;
    // rows x cols zeros.
    Matrix(std::size_t rows, std::size_t cols);
    // rows x cols from row-major `data`, which must hold rows * cols values.
    Matrix(std::size_t rows, std::size_t cols, std::vector<double> data);

    [[nodiscard]] static Matrix identity(std::size_t size);

    [[nodiscard]] std::size_t rows() const { return rows_; }
    [[nodiscard]] std::size_t cols() const { return cols_; }
    [[nodiscard]] bool is_square() const { return rows_ == cols_; }

    [[nodiscard]] double& operator()(std::size_t row, std::size_t col);
    [[nodiscard]] double operator()(std::size_t row, std::size_t col) const;

    [[nodiscard]] std::span<double> row(std::size_t index);
    [[nodiscard]] std::span<const double> row(std::size_t index) const;

    [[nodiscard]] std::span<double> data() { return data_; }
    [[nodiscard]] std::span<const double> data() const { return data_; }

    friend bool operator==(const Matrix&, const Matrix&) = default;

private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<double> data_;
};

// a * b; a.cols() must equal b.rows().
[[nodiscard]] Matrix multiply(const Matrix& a, const Matrix& b);

// a * x; x.size() must equal a.cols().
[[nodiscard]] std::vector<double> multiply(const Matrix& a, std::span<const double> x);

// transpose(a) * b without forming the transpose (the normal equations of a
// least-squares fit); a.rows() must equal b.rows().
[[nodiscard]] Matrix multiply_transposed(const Matrix& a, const Matrix& b);

// The transpose of a.
[[nodiscard]] Matrix transpose(const Matrix& a);

}  // namespace vorel::support
