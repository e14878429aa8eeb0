#pragma once

#include <cstddef>
#include <span>

#include "geometry/nurbs/inline_doubles.h"

namespace vorel::geometry::nurbs {

// Degrees up to this one evaluate without heap allocation.
inline constexpr std::size_t max_inline_degree = 7;

// The p + 1 non-zero basis values N[0..p] at a parameter; N[j] belongs to
// the control point with index span - p + j.
using BasisValues = InlineDoubles<max_inline_degree + 1>;

// Basis values and their derivatives: row r, entry j is the r-th derivative
// of N[j]; row 0 holds the values.
class BasisDerivatives {
public:
    // rows x columns zeros.
    BasisDerivatives(std::size_t rows, std::size_t columns) : columns_(columns), entries_(rows * columns) {}
    // rows x columns entries that the caller writes before it reads them.
    BasisDerivatives(std::size_t rows, std::size_t columns, ForOverwrite)
        : columns_(columns), entries_(rows * columns, for_overwrite) {}

    [[nodiscard]] std::size_t rows() const { return columns_ == 0 ? 0 : entries_.size() / columns_; }
    [[nodiscard]] std::size_t columns() const { return columns_; }

    [[nodiscard]] std::span<const double> row(std::size_t r) const {
        return {entries_.data() + r * columns_, columns_};
    }
    [[nodiscard]] std::span<double> row(std::size_t r) { return {entries_.data() + r * columns_, columns_}; }
    [[nodiscard]] double operator()(std::size_t r, std::size_t j) const { return entries_[r * columns_ + j]; }
    [[nodiscard]] double& operator()(std::size_t r, std::size_t j) { return entries_[r * columns_ + j]; }

private:
    std::size_t columns_;
    InlineDoubles<(max_inline_degree + 1) * (max_inline_degree + 1)> entries_;
};

// The p + 1 non-zero basis values at t for a span found by
// `KnotVector::find_span` (Cox-de Boor triangle). A knot difference that is
// exactly zero contributes a zero term. Degree 0 gives [1] for any span. A
// span whose knots k[span + 1 - p] .. k[span + p] are not all in `knots` is an
// internal failure. Allocates nothing for degrees up to 7.
[[nodiscard]] BasisValues basis_functions(std::size_t span, std::size_t p, std::span<const double> knots, double t);

// The basis values at t (row 0) and their derivatives of orders 1..d (rows
// 1..d), each row scaled by p!/(p - k)!. Rows above p are zero. The same span
// rule as `basis_functions`. Allocates nothing for p and d up to 7.
[[nodiscard]] BasisDerivatives basis_function_derivatives(std::size_t span, std::size_t p,
                                                          std::span<const double> knots, std::size_t d, double t);

}  // namespace vorel::geometry::nurbs
