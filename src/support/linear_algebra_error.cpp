/*
 * Words a linear algebra failure as a sentence for display or in a struct-like debug form, giving
 * the column only for a singular matrix.
 */
#include "support/linear_algebra_error.h"

namespace vorel::support {

std::string LinearAlgebraError::display() const {
    switch (kind) {
        case Kind::SingularMatrix: return "matrix is singular: zero pivot in column " + std::to_string(column);
        case Kind::NonFiniteInput: return "matrix has a non-finite entry";
    }
    // Reached only when `kind` holds none of the enumerators.
    return "unknown linear algebra error";
}

std::string LinearAlgebraError::debug() const {
    switch (kind) {
        case Kind::SingularMatrix: return "SingularMatrix { column: " + std::to_string(column) + " }";
        case Kind::NonFiniteInput: return "NonFiniteInput";
    }
    return "Unknown";
}

}  // namespace vorel::support
