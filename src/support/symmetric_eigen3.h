#pragma once

#include <array>
#include <expected>

#include "support/linear_algebra_error.h"

namespace vorel::support {

// Eigen-decomposition of a symmetric 3 x 3 matrix.
struct SymmetricEigen3 {
    // The eigenvalues in increasing order (IEEE total order); equal ones
    // keep the order in which the iteration left them.
    std::array<double, 3> values{};
    // vectors[k] is a unit eigenvector of values[k]; the three are
    // orthonormal, also for repeated eigenvalues. Their signs are arbitrary.
    std::array<std::array<double, 3>, 3> vectors{};
};

// The cyclic Jacobi method stops after this many sweeps at the latest; a
// finite symmetric matrix needs far fewer (the convergence is quadratic).
inline constexpr int symmetric_eigen3_max_sweeps = 50;

// Eigenvalues and orthonormal eigenvectors of the symmetric matrix given by
// rows; only the diagonal and the upper triangle are read. NonFiniteInput,
// without iterating, when any of the nine entries is NaN or infinite.
[[nodiscard]] std::expected<SymmetricEigen3, LinearAlgebraError> symmetric_eigen3(
    const std::array<std::array<double, 3>, 3>& matrix);

}  // namespace vorel::support
