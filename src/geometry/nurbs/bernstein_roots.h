#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vorel::geometry::nurbs {

// The roots in [0, 1] of the univariate Bernstein polynomial with the given
// coefficients, each known to within `margin` (the coefficients' error
// bound): the polynomial is split at halves until a piece has one sign
// (dropped) or is monotone (its root found by bisection, or the end whose
// value lies within `margin` of zero taken as one); a run of pieces still
// undecided after 30 halvings (around a double root, within 1e-9) gives the
// midpoint of its first piece.
// Roots come in increasing order and may repeat (a root at a piece end is
// found by both pieces). None when more than `budget` pieces are visited:
// a polynomial that is zero within `margin` over a stretch.
[[nodiscard]] std::optional<std::vector<double>> bernstein_roots(std::span<const double> coefficients, double margin,
                                                                 std::size_t budget);

// The roots as `bernstein_roots` finds them, except that a piece whose
// coefficients all lie within `margin` of zero (the polynomial is zero
// within its error over the whole piece) is not split further: each run of
// such pieces side by side gives one root, its middle. A polynomial that
// stays within its error of zero over a short stretch (a curve crossing
// the interval's line at a grazing angle) so costs a few pieces instead
// of running past the budget. Roots come in increasing order and may
// repeat; none when more than `budget` pieces are visited.
[[nodiscard]] std::optional<std::vector<double>> bernstein_roots_through_flats(std::span<const double> coefficients,
                                                                               double margin, std::size_t budget);

}  // namespace vorel::geometry::nurbs
