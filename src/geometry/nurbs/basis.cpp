/*
 * Evaluates the non-zero basis functions, and their derivatives, for callers that want a returned
 * object instead of providing storage. Each function sizes result and scratch, then lets the
 * triangle templates fill them.
 */
#include "geometry/nurbs/basis.h"

namespace vorel::geometry::nurbs {

namespace {

using Row = InlineDoubles<max_inline_degree + 1>;
using Scratch = InlineDoubles<(max_inline_degree + 1) * (max_inline_degree + 1) + 4 * (max_inline_degree + 1)>;

}  // namespace

BasisValues basis_functions(std::size_t span, std::size_t p, std::span<const double> knots, double t) {
    BasisValues n(p + 1);
    Row left(p + 1);
    Row right(p + 1);
    detail::basis_triangle(span, p, knots, t, n.data(), left.data(), right.data());
    return n;
}

BasisDerivatives basis_function_derivatives(std::size_t span, std::size_t p, std::span<const double> knots,
                                            std::size_t d, double t) {
    BasisDerivatives result(d + 1, p + 1);
    // Depends on p alone, not d: for p = 3 it is 16 + 16 = 32 entries.
    Scratch scratch(detail::derivative_scratch_size(p));
    detail::basis_derivative_triangle(span, p, knots, d, t, result.data(), scratch.data());
    return result;
}

}  // namespace vorel::geometry::nurbs
