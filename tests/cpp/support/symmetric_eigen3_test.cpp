/*
 * Tests the eigen-decomposition of symmetric 3 by 3 matrices. Many inputs are built by rotating a
 * diagonal matrix, so the diagonal gives the expected eigenvalues and the columns of the rotation
 * the eigenvectors. symmetric_eigen3 returns values with matching vectors, or an error;
 * expect_decomposition checks the defining properties rather than particular vectors, which are
 * not unique. Its bounds are scaled by the largest entry, so that matrices near 1e300 and 1e-300
 * can share them.
 */
#include "support/symmetric_eigen3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace vorel::support {
namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Matrix3 product(const Matrix3& a, const Matrix3& b) {
    Matrix3 c{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
        }
    }
    return c;
}

Matrix3 transposed(const Matrix3& a) {
    Matrix3 t{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
    }
    return t;
}

// Rotation by `angle` about the unit axis through (1, 2, 2) / 3.
Matrix3 rotation(double angle) {
    const Vector3 axis{1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Matrix3 r{};
    // Rodrigues' formula: this loop sets the symmetric part cos I + (1 - cos) u u^T for the axis
    // u; the six lines after it add sin times the cross-product matrix of u, with opposite signs
    // across the diagonal.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = (1.0 - c) * axis[i] * axis[j] + (i == j ? c : 0.0);
    }
    r[0][1] -= s * axis[2];
    r[1][0] += s * axis[2];
    r[0][2] += s * axis[1];
    r[2][0] -= s * axis[1];
    r[1][2] -= s * axis[0];
    r[2][1] += s * axis[0];
    return r;
}

// R diag(values) R^T: a symmetric matrix with known eigen-pairs, the
// eigenvectors being the columns of R.
Matrix3 rotated_diagonal(const Vector3& values, double angle) {
    const Matrix3 r = rotation(angle);
    Matrix3 d{};
    for (int i = 0; i < 3; ++i) d[i][i] = values[i];
    return product(product(r, d), transposed(r));
}

double largest_magnitude(const Matrix3& a) {
    double m = 0.0;
    for (const auto& row : a) {
        for (double v : row) m = std::fmax(m, std::fabs(v));
    }
    return m;
}

// The properties every decomposition must have: increasing eigenvalues,
// orthonormal vectors, and A v = lambda v for each pair.
void expect_decomposition(const Matrix3& a, const SymmetricEigen3& e) {
    // Dividing by this scale makes the bounds on A v and on the trace relative. For the zero
    // matrix the smallest normal double takes over, which avoids 0 / 0.
    const double scale = std::fmax(largest_magnitude(a), std::numeric_limits<double>::min());
    EXPECT_LE(e.values[0], e.values[1]);
    EXPECT_LE(e.values[1], e.values[2]);
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l) {
            EXPECT_NEAR(dot(e.vectors[k], e.vectors[l]), k == l ? 1.0 : 0.0, 1e-14) << k << " " << l;
        }
        // vectors[k] is a whole eigenvector stored as a row, so its components are read as
        // vectors[k][j].
        for (int i = 0; i < 3; ++i) {
            double av = 0.0;
            for (int j = 0; j < 3; ++j) av += a[i][j] * e.vectors[k][j];
            EXPECT_NEAR(av / scale, e.values[k] * e.vectors[k][i] / scale, 1e-14) << "pair " << k << " row " << i;
        }
    }
    // The eigenvalues must add up to the trace of the matrix.
    EXPECT_NEAR((e.values[0] + e.values[1] + e.values[2]) / scale, (a[0][0] + a[1][1] + a[2][2]) / scale, 1e-14);
}

TEST(SymmetricEigen3, DiagonalMatrixGivesItsEntriesInIncreasingOrderExactly) {
    const Matrix3 a{{{3.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, 2.0}}};
    auto e = symmetric_eigen3(a);
    ASSERT_TRUE(e.has_value());
    // -1 stood at position 1, 2 at position 2 and 3 at position 0, so the vectors are those unit
    // axes in that order. The comparison is exact, and an axis of opposite sign would fail.
    EXPECT_EQ(e->values, (Vector3{-1.0, 2.0, 3.0}));
    EXPECT_EQ(e->vectors[0], (Vector3{0.0, 1.0, 0.0}));
    EXPECT_EQ(e->vectors[1], (Vector3{0.0, 0.0, 1.0}));
    EXPECT_EQ(e->vectors[2], (Vector3{1.0, 0.0, 0.0}));
}

TEST(SymmetricEigen3, RecoversTheEigenPairsOfARotatedDiagonalMatrix) {
    const double angle = 0.7;
    const Matrix3 a = rotated_diagonal({9.0, 1.0, 4.0}, angle);
    const Matrix3 r = rotation(angle);
    auto e = symmetric_eigen3(a);
    ASSERT_TRUE(e.has_value());
    expect_decomposition(a, *e);
    const Vector3 expected_values{1.0, 4.0, 9.0};
    // The diagonal 9, 1, 4 sorts to 1, 4, 9, which picks columns 1, 2, 0 of the rotation.
    const int expected_column[] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(e->values[k], expected_values[k], 1e-13);
        const Vector3 column{r[0][expected_column[k]], r[1][expected_column[k]], r[2][expected_column[k]]};
        // An eigenvector may come back with either sign, hence the absolute value.
        EXPECT_NEAR(std::fabs(dot(e->vectors[k], column)), 1.0, 1e-14);
    }
}

TEST(SymmetricEigen3, DecomposesAwkwardMatricesIntoOrthonormalPairs) {
    struct Case {
        const char* name;
        Matrix3 a;
        Vector3 values;
    };
    const double huge = 1e300;
    const double tiny = 1e-300;
    // A repeated eigenvalue allows any orthonormal basis of its eigenspace, so the cases list
    // values only. In the huge case the square of an entry would overflow, and in the tiny case it
    // would underflow to zero, if taken without scaling.
    const Case cases[] = {
        {"zero", {}, {0.0, 0.0, 0.0}},
        {"identity", {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}}, {1.0, 1.0, 1.0}},
        {"repeated_diagonal", {{{2.0, 0.0, 0.0}, {0.0, 5.0, 0.0}, {0.0, 0.0, 2.0}}}, {2.0, 2.0, 5.0}},
        {"repeated_rotated", rotated_diagonal({2.0, 2.0, 5.0}, 1.1), {2.0, 2.0, 5.0}},
        {"repeated_largest_rotated", rotated_diagonal({-3.0, 6.0, 6.0}, 2.3), {-3.0, 6.0, 6.0}},
        {"rank_one", {{{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}}}, {0.0, 0.0, 3.0}},
        {"only_off_diagonal", {{{0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}}, {-1.0, 0.0, 1.0}},
        {"indefinite", rotated_diagonal({-5.0, 0.5, 3.0}, 0.2), {-5.0, 0.5, 3.0}},
        {"huge", rotated_diagonal({huge, 2.0 * huge, -huge}, 0.4), {-huge, huge, 2.0 * huge}},
        {"tiny", rotated_diagonal({tiny, 3.0 * tiny, 2.0 * tiny}, 0.4), {tiny, 2.0 * tiny, 3.0 * tiny}},
        {"widely_spread", rotated_diagonal({1e-12, 1.0, 1e12}, 0.9), {1e-12, 1.0, 1e12}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto e = symmetric_eigen3(row.a);
        ASSERT_TRUE(e.has_value()) << e.error().display();
        expect_decomposition(row.a, *e);
        const double scale = std::fmax(largest_magnitude(row.a), std::numeric_limits<double>::min());
        // The bound is relative to the largest entry, not to each eigenvalue: with entries of up
        // to about 1e12, widely_spread allows an absolute error of up to about 1e-2.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(e->values[k] / scale, row.values[k] / scale, 1e-14) << k;
    }
}

TEST(SymmetricEigen3, ReadsOnlyTheUpperTriangle) {
    const Matrix3 symmetric = rotated_diagonal({1.0, 2.0, 3.0}, 0.5);
    Matrix3 upper_only = symmetric;
    // With 100 in the three lower entries the matrix is no longer symmetric, yet the results must
    // agree without any tolerance.
    upper_only[1][0] = upper_only[2][0] = upper_only[2][1] = 100.0;
    auto a = symmetric_eigen3(symmetric);
    auto b = symmetric_eigen3(upper_only);
    ASSERT_TRUE(a.has_value() && b.has_value());
    EXPECT_EQ(a->values, b->values);
    EXPECT_EQ(a->vectors, b->vectors);
}

TEST(SymmetricEigen3, NonFiniteInputIsRejectedWithoutIterating) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int row;
        int col;
        double value;
    };
    // nan_lower changes an entry below the diagonal, which the decomposition otherwise ignores:
    // the check for finite input has to cover the lower triangle as well.
    const Case cases[] = {
        {"nan_diagonal", 0, 0, nan}, {"nan_upper", 1, 2, nan},        {"nan_lower", 2, 0, nan},
        {"inf_diagonal", 2, 2, inf}, {"minus_inf_upper", 0, 1, -inf},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Matrix3 a = rotated_diagonal({1.0, 2.0, 3.0}, 0.5);
        a[row.row][row.col] = row.value;
        auto e = symmetric_eigen3(a);
        ASSERT_FALSE(e.has_value());
        EXPECT_EQ(e.error(), LinearAlgebraError::non_finite());
    }
}

}  // namespace
}  // namespace vorel::support
