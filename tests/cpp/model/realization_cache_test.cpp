/*
 * Checks a cache that maps a request to a computed value and stores a value when the computation
 * gives one. A counter in the computation shows when it ran, and the map's size shows what was
 * stored. The last case re-enters the map from inside a computation to stand in for a race.
 */
#include "model/realization_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace vorel::model {
namespace {

using Map = RealizationMap<topology::FaceKey, std::string>;

TEST(RealizationMap, ComputesOnceAndKeysOnEveryField) {
    Map map;
    int computations = 0;
    const auto compute = [&computations]() -> std::optional<std::string> {
        ++computations;
        return "realized " + std::to_string(computations);
    };
    const Request<topology::FaceKey> request{3, {1, 1}, false, 0};
    const auto first = map.get_or_compute(request, compute);
    const auto again = map.get_or_compute(request, compute);
    ASSERT_TRUE(first && again);
    // Compares the pointers, not the strings, so both calls must share one stored object.
    EXPECT_EQ(first->get(), again->get());
    EXPECT_EQ(computations, 1);

    const auto reversed = map.get_or_compute({3, {1, 1}, true, 0}, compute);
    const auto later_revision = map.get_or_compute({4, {1, 1}, false, 0}, compute);
    ASSERT_TRUE(reversed && later_revision);
    // The number is 2 because the repeated request above did not run the computation; the changed
    // flag and then the changed revision each cause a run of their own.
    EXPECT_EQ(**reversed, "realized 2");
    EXPECT_EQ(**later_revision, "realized 3");
    EXPECT_EQ(map.size(), 3u);
}

TEST(RealizationMap, CachesNothingWhenTheComputationGivesNothing) {
    Map map;
    const auto nothing = map.get_or_compute({0, {2, 1}, false, 0}, [] { return std::optional<std::string>{}; });
    EXPECT_FALSE(nothing.has_value());
    EXPECT_EQ(map.size(), 0u);
}

TEST(RealizationMap, KeepsTheFirstValueStoredWhileAnotherWasComputing) {
    Map map;
    const Request<topology::FaceKey> request{1, {1, 1}, false, 0};
    // The computation itself stores a value first, as a concurrent caller
    // would between this caller's lookup and its insert.
    const auto result = map.get_or_compute(request, [&]() -> std::optional<std::string> {
        (void)map.get_or_compute(request, [] { return std::optional<std::string>{"first"}; });
        // The nested call has already stored a value under this request, so this one is dropped
        // and the outer caller receives the stored one.
        return "second";
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(**result, "first");
    EXPECT_EQ(map.size(), 1u);
}

}  // namespace
}  // namespace vorel::model
