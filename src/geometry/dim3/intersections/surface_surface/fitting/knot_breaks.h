#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// A parameter at which a fitted curve may need to bend. From `knot_breaks`
// `continuity` is the order of continuity of a B-spline at that knot; in the
// break knots of a fit it is the multiplicity the knot needs there.
struct FitBreak {
    double value = 0.0;
    std::size_t continuity = 0;

    friend constexpr bool operator==(const FitBreak&, const FitBreak&) = default;
};

// The distinct knots strictly inside the domain [knots[degree],
// knots[len - degree - 1]] with the continuity there: degree - multiplicity,
// or 0 when the multiplicity exceeds the degree. Runs of exactly equal
// values make one knot. Empty when the list is too short for the degree.
[[nodiscard]] std::vector<FitBreak> knot_breaks(std::span<const double> knots, std::size_t degree);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
