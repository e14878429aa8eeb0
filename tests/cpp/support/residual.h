#pragma once

#include <cmath>
#include <span>

#include "support/matrix.h"

namespace vorel::support {

// Backward error of a solve: the largest |A x - b| over (max|A| max|x| +
// max|b|). A stable elimination keeps it near the unit roundoff however
// badly conditioned A is.
inline double relative_residual(const Matrix& a, std::span<const double> x, std::span<const double> b) {
    auto ax = multiply(a, x);
    double a_size = 0.0;
    double x_size = 0.0;
    double b_size = 0.0;
    double residual = 0.0;
    for (double v : a.data()) a_size = std::fmax(a_size, std::fabs(v));
    for (double v : x) x_size = std::fmax(x_size, std::fabs(v));
    for (std::size_t i = 0; i < b.size(); ++i) {
        residual = std::fmax(residual, std::fabs(ax[i] - b[i]));
        b_size = std::fmax(b_size, std::fabs(b[i]));
    }
    return residual / (a_size * x_size + b_size);
}

}  // namespace vorel::support
