#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorel::support {

// Failure of a dense or banded solve, or of the symmetric eigen-decomposition.
struct LinearAlgebraError {
    enum class Kind : std::uint8_t {
        // An elimination step met a pivot that is exactly zero.
        SingularMatrix,
        // The input held a NaN or an infinity.
        NonFiniteInput,
    };

    Kind kind = Kind::SingularMatrix;
    // SingularMatrix: the elimination step (column) whose pivot was zero;
    // always 0 for NonFiniteInput.
    std::size_t column = 0;

    [[nodiscard]] static LinearAlgebraError singular(std::size_t column) { return {Kind::SingularMatrix, column}; }
    [[nodiscard]] static LinearAlgebraError non_finite() { return {Kind::NonFiniteInput, 0}; }

    // One sentence without a closing full stop:
    // "matrix is singular: zero pivot in column 2".
    [[nodiscard]] std::string display() const;
    // Debug form: "SingularMatrix { column: 2 }", "NonFiniteInput".
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const LinearAlgebraError&, const LinearAlgebraError&) = default;
};

}  // namespace vorel::support
