#include "support/symmetric_eigen3.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "support/float_order.h"

namespace vorel::support {
namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

bool is_finite(const Matrix3& a) {
    for (const auto& row : a) {
        for (double value : row) {
            if (!std::isfinite(value)) return false;
        }
    }
    return true;
}

// Binary exponent of the largest magnitude (0 for the zero matrix). Scaling
// by its power of two is exact and keeps every rotation far from overflow.
int scale_exponent(const Matrix3& a) {
    double largest = 0.0;
    for (const auto& row : a) {
        // The entries are finite here, so a plain comparison does.
        for (double value : row) largest = std::max(largest, std::fabs(value));
    }
    int exponent = 0;
    if (largest >= std::numeric_limits<double>::min()) {
        // frexp's exponent of a normal number, read from its bits.
        exponent = static_cast<int>((std::bit_cast<std::uint64_t>(largest) >> 52) & 0x7ff) - 1022;
    } else if (largest > 0.0) {
        (void)std::frexp(largest, &exponent);
    }
    return exponent;
}

// One Jacobi rotation in the (p, q) plane that zeroes a[p][q], accumulated
// into the columns of v. The formulas are the classic stable ones: the
// smaller root t of t^2 + 2 theta t - 1 = 0 and updates through tau.
void rotate(Matrix3& a, Matrix3& v, int p, int q) {
    const double apq = a[p][q];
    if (apq == 0.0) return;
    const double app = a[p][p];
    const double aqq = a[q][q];
    const double g = 100.0 * std::fabs(apq);
    // Below the last bit of both diagonal entries the element changes no
    // eigenvalue: drop it, which is what lets the sweeps end exactly.
    if (std::fabs(app) + g == std::fabs(app) && std::fabs(aqq) + g == std::fabs(aqq)) {
        a[p][q] = a[q][p] = 0.0;
        return;
    }
    const double h = aqq - app;
    double t;
    if (std::fabs(h) + g == std::fabs(h)) {
        t = apq / h;  // theta is huge: t = 1 / (2 theta) to working precision
    } else {
        const double theta = 0.5 * h / apq;
        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
        if (theta < 0.0) t = -t;
    }
    const double c = 1.0 / std::sqrt(t * t + 1.0);
    const double s = t * c;
    const double tau = s / (1.0 + c);
    a[p][p] = app - t * apq;
    a[q][q] = aqq + t * apq;
    a[p][q] = a[q][p] = 0.0;
    const int r = 3 - p - q;
    const double arp = a[r][p];
    const double arq = a[r][q];
    a[r][p] = a[p][r] = arp - s * (arq + tau * arp);
    a[r][q] = a[q][r] = arq + s * (arp - tau * arq);
    for (auto& row : v) {
        const double vp = row[p];
        const double vq = row[q];
        row[p] = vp - s * (vq + tau * vp);
        row[q] = vq + s * (vp - tau * vq);
    }
}

bool is_diagonal(const Matrix3& a) { return a[0][1] == 0.0 && a[0][2] == 0.0 && a[1][2] == 0.0; }

// Multiplication by 2^exponent. A product with a normal power of two rounds
// exactly as ldexp does, without a library call per entry: box fits
// decompose a matrix for every piece of a search.
class PowerOfTwo {
public:
    explicit PowerOfTwo(int exponent)
        : exponent_(exponent),
          normal_(exponent > -1000 && exponent < 1000),
          factor_(normal_ ? std::bit_cast<double>(static_cast<std::uint64_t>(1023 + exponent) << 52) : 0.0) {}
    [[nodiscard]] double times(double x) const { return normal_ ? x * factor_ : std::ldexp(x, exponent_); }

private:
    int exponent_;
    bool normal_;
    double factor_;
};

}  // namespace

std::expected<SymmetricEigen3, LinearAlgebraError> symmetric_eigen3(const Matrix3& matrix) {
    if (!is_finite(matrix)) return std::unexpected(LinearAlgebraError::non_finite());
    const int exponent = scale_exponent(matrix);
    const PowerOfTwo down(-exponent);
    Matrix3 a{};
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) a[i][j] = a[j][i] = down.times(matrix[i][j]);
    }
    Matrix3 v{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    for (int sweep = 0; sweep < symmetric_eigen3_max_sweeps && !is_diagonal(a); ++sweep) {
        rotate(a, v, 0, 1);
        rotate(a, v, 0, 2);
        rotate(a, v, 1, 2);
    }

    std::array<int, 3> order{0, 1, 2};
    // Insertion sort: stable, so equal eigenvalues keep their order.
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && total_cmp(a[order[j]][order[j]], a[order[j - 1]][order[j - 1]]) < 0; --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    const PowerOfTwo up(exponent);
    SymmetricEigen3 result;
    for (int k = 0; k < 3; ++k) {
        const int column = order[k];
        result.values[k] = up.times(a[column][column]);
        for (int i = 0; i < 3; ++i) result.vectors[k][i] = v[i][column];
    }
    return result;
}

}  // namespace vorel::support
