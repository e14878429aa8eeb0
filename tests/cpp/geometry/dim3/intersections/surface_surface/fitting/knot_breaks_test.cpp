/*
 * Compares the breaks found in clamped, unclamped and degenerate knot vectors with a table: one
 * entry per distinct interior knot, holding its continuity.
 */
#include "geometry/dim3/intersections/surface_surface/fitting/knot_breaks.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

TEST(KnotBreaks, GivesTheContinuityAtEachInteriorKnot) {
    struct Row {
        const char* name;
        std::vector<double> knots;
        std::size_t degree;
        std::vector<FitBreak> breaks;
    };
    // Continuity is the degree less the multiplicity, held at zero: at degree 3 a double knot
    // leaves 3 - 2 = 1, and at degree 1 a triple knot gives 0, not -2.
    const Row rows[] = {
        {"ClampedCubic",
         {0, 0, 0, 0, 0.25, 0.5, 0.5, 0.75, 0.75, 0.75, 1, 1, 1, 1},
         3,
         {{0.25, 2}, {0.5, 1}, {0.75, 0}}},
        {"MultiplicityAboveTheDegree", {0, 0, 0.5, 0.5, 0.5, 1, 1}, 1, {{0.5, 0}}},
        // Only knots strictly inside [knots[p], knots[len - p - 1]] = [1, 3].
        {"Unclamped", {0, 1, 2, 3, 4}, 1, {{2, 0}}},
        {"NoInteriorKnots", {0, 0, 1, 1}, 1, {}},
        {"TooShortForTheDegree", {0, 1}, 3, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(knot_breaks(row.knots, row.degree), row.breaks);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
