#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vorel::measure {

// The most nodes a computed Gauss-Legendre rule may have.
inline constexpr std::size_t max_gauss_nodes = 32;

// A Gauss-Legendre rule on [-1, 1] as the fixed rules read it: its
// non-negative abscissae from the innermost outward (a centre node of an odd
// rule first, as 0) and their weights.
struct GaussRule {
    std::vector<double> abscissae;
    std::vector<double> weights;
};

// The rule of `nodes` nodes (1 to `max_gauss_nodes`), computed once per
// count by Newton's method on the Legendre polynomial to the last digit
// that converges. An out-of-range count is an internal failure.
[[nodiscard]] const GaussRule& gauss_rule(std::size_t nodes);

}  // namespace vorel::measure
