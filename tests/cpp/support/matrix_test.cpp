/*
 * Pins down the row-major Matrix and its products on small matrices whose results can be checked
 * by hand. The constants a and b are shared by the tests and have shapes 2 by 3 and 3 by 2, so
 * they can be multiplied either way round.
 */
#include "support/matrix.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/check.h"

namespace vorel::support {
namespace {

const Matrix a(2, 3, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
const Matrix b(3, 2, {7.0, 8.0, 9.0, 10.0, 11.0, 12.0});

TEST(Matrix, StartsAsZerosAndIndexesRowMajor) {
    Matrix m(2, 3);
    EXPECT_EQ(m.data().size(), 6u);
    for (double value : m.data()) EXPECT_EQ(value, 0.0);
    m(1, 2) = 5.0;
    EXPECT_EQ(m.data()[5], 5.0);
    EXPECT_EQ(m.row(1)[2], 5.0);
    EXPECT_EQ(Matrix::identity(3)(1, 1), 1.0);
    EXPECT_EQ(Matrix::identity(3)(1, 2), 0.0);
}

TEST(Matrix, MultipliesMatricesAndVectors) {
    EXPECT_EQ(multiply(a, b), Matrix(2, 2, {58.0, 64.0, 139.0, 154.0}));
    EXPECT_EQ(multiply(b, a), Matrix(3, 3, {39.0, 54.0, 69.0, 49.0, 68.0, 87.0, 59.0, 82.0, 105.0}));
    EXPECT_EQ(multiply(a, std::vector<double>{1.0, -1.0, 2.0}), (std::vector<double>{5.0, 11.0}));
    EXPECT_EQ(multiply(Matrix::identity(3), b), b);
}

TEST(Matrix, TransposesAndMultipliesTransposedWithoutACopy) {
    EXPECT_EQ(transpose(a), Matrix(3, 2, {1.0, 4.0, 2.0, 5.0, 3.0, 6.0}));
    EXPECT_EQ(transpose(transpose(b)), b);
    // These entries have no exact binary form, so a different order of summation could change the
    // last bits and fail the equality.
    const Matrix c(2, 2, {0.1, -0.3, 0.7, 1e-3});
    // Same sums in the same order as the explicit transpose.
    EXPECT_EQ(multiply_transposed(a, c), multiply(transpose(a), c));
    EXPECT_EQ(multiply_transposed(b, b), multiply(transpose(b), b));
}

TEST(Matrix, ShapeMismatchIsAnInternalFailure) {
    EXPECT_THROW((void)multiply(a, a), InternalFailure);
    EXPECT_THROW((void)multiply(a, std::vector<double>{1.0, 2.0}), InternalFailure);
    EXPECT_THROW((void)multiply_transposed(a, b), InternalFailure);
    EXPECT_THROW((void)Matrix(2, 2, {1.0, 2.0, 3.0}), InternalFailure);
    EXPECT_THROW((void)a(2, 0), InternalFailure);
    // 2^40 * 2^40 = 2^80 wraps to 0 in a 64-bit size_t, so overflow has to be caught before the
    // product is used as a size.
    EXPECT_THROW((void)Matrix(std::size_t{1} << 40, std::size_t{1} << 40), InternalFailure);
}

}  // namespace
}  // namespace vorel::support
