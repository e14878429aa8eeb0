#include "geometry/nurbs/knot_insertion.h"

#include <algorithm>
#include <cmath>

namespace vorel::geometry::nurbs {

std::size_t multiplicity(std::span<const double> knots, double t) {
    return static_cast<std::size_t>(std::ranges::count(knots, t));
}

std::optional<std::size_t> insertion_span(std::span<const double> knots, double t) {
    if (knots.size() < 2 || std::isnan(t)) return std::nullopt;
    // The last knot <= t, found by bisection; a knot vector is sorted.
    const auto after = std::ranges::upper_bound(knots, t);
    if (after == knots.begin()) return std::nullopt;
    std::size_t k = static_cast<std::size_t>(after - knots.begin()) - 1;
    if (k + 1 < knots.size()) return k;
    // t is at or past the last knot: step back over the run of equal last
    // knots to the last span that is not empty.
    for (k = knots.size() - 1; k-- > 0;) {
        if (knots[k] < knots[k + 1]) return k;
    }
    return std::nullopt;
}

}  // namespace vorel::geometry::nurbs
