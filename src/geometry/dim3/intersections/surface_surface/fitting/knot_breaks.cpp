/*
 * Walks a sorted knot list run by run and reports how smoothly a B-spline joins at its interior
 * knots.
 */
#include "geometry/dim3/intersections/surface_surface/fitting/knot_breaks.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

std::vector<FitBreak> knot_breaks(std::span<const double> knots, std::size_t degree) {
    std::vector<FitBreak> breaks;
    // Also keeps the unsigned index of the end knot from wrapping.
    if (knots.size() < 2 * degree + 2) return breaks;
    const double start = knots[degree];
    const double end = knots[knots.size() - degree - 1];
    for (std::size_t i = 0; i < knots.size();) {
        std::size_t run = i + 1;
        while (run < knots.size() && knots[run] == knots[i]) ++run;
        const double value = knots[i];
        const std::size_t multiplicity = run - i;
        if (start < value && value < end) {
            // At degree 3 a double knot gives 1; multiplicity 4 gives 0 instead of an unsigned
            // wrap.
            breaks.push_back({value, multiplicity > degree ? 0 : degree - multiplicity});
        }
        i = run;
    }
    return breaks;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
