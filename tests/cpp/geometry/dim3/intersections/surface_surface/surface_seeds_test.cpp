/*
 * Checks that dedup_seeds edits the list in place, dropping a seed that repeats an earlier one
 * either in its four surface parameters or in its 3D point. One match is enough, so the cases vary
 * the two separately.
 */
#include "geometry/dim3/intersections/surface_surface/surface_seeds.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double linear = 1e-9;
constexpr double step = 1e-10;

TraceState seed(double u_a, double v_a, double u_b, double v_b, Point3 point) {
    return {u_a, v_a, u_b, v_b, point, 0.0};
}

TEST(DedupSeeds, EmptyListStaysEmpty) {
    std::vector<TraceState> seeds;
    dedup_seeds(seeds, linear, step);
    EXPECT_TRUE(seeds.empty());
}

TEST(DedupSeeds, FirstOccurrenceWinsAndOrderIsKept) {
    const TraceState a = seed(0.1, 0.2, 0.3, 0.4, {0, 0, 0});
    const TraceState b = seed(0.5, 0.5, 0.5, 0.5, {1, 0, 0});
    // Parameters within 10 step tolerances of a's, point far away.
    const TraceState near_a = seed(0.1 + 5e-10, 0.2, 0.3, 0.4, {5, 5, 5});
    // Far parameters, point within the linear tolerance of b's (the two
    // sides of a closed surface's seam).
    const TraceState seam_of_b = seed(0.5, 0.5, 0.5 + 6.283, 0.5, {1 + 0.5e-9, 0, 0});
    const TraceState c = seed(0.9, 0.9, 0.9, 0.9, {2, 0, 0});
    // The repeats do not sit next to their originals: near_a follows b, and the second b follows
    // c. Comparing only neighbours would miss them.
    std::vector<TraceState> seeds{a, b, near_a, seam_of_b, c, b};
    dedup_seeds(seeds, linear, step);
    EXPECT_EQ(seeds, (std::vector<TraceState>{a, b, c}));
}

TEST(DedupSeeds, SeedsJustBeyondBothTolerancesStay) {
    const TraceState a = seed(0.1, 0.2, 0.3, 0.4, {0, 0, 0});
    // The last parameter differs by 2e-9, which is 20 steps against the 10 allowed, and the point
    // by twice the linear tolerance.
    const TraceState b = seed(0.1, 0.2, 0.3, 0.4 + 2e-9, {2e-9, 0, 0});
    std::vector<TraceState> seeds{a, b};
    dedup_seeds(seeds, linear, step);
    EXPECT_EQ(seeds.size(), 2u);
}

TEST(DedupSeeds, NaNNeverMakesARepeat) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TraceState a = seed(nan, 0.2, 0.3, 0.4, {nan, 0, 0});
    std::vector<TraceState> seeds{a, a};
    dedup_seeds(seeds, linear, step);
    // Comparisons with NaN are false, so even a seed and its exact copy both stay. Only the size
    // is checked, because NaN is not equal to itself.
    EXPECT_EQ(seeds.size(), 2u);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
