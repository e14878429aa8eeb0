// A sample count above the most is refused before the planner allocates
// anything, counted with the counting allocation functions that this source
// installs for the builders test executable.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "builders/sweep/spine_plan.h"
#include "builders/sweep/sweep_fixtures.h"
#include "geometry/allocation_counter.h"
#include "geometry/counting_allocation.h"

namespace vorel::builders::sweep {
namespace {

using test_util::AllocationScope;

TEST(SpinePlanAllocations, TooManySamplesIsRefusedBeforeAnyAllocation) {
    const std::vector<geometry::dim3::TrimmedCurve> spine{
        fixtures::arc_segment(geometry::dim3::Frame::xyz(), 2.0, 0.0, 1.0)};
    for (const std::uint64_t count : {std::uint64_t{1025}, std::numeric_limits<std::uint64_t>::max()}) {
        SweepOptions options;
        options.samples_per_segment = count;
        const AllocationScope scope;
        const auto plan = plan_wall_groups(spine, options);
        const std::size_t allocations = scope.count();
        ASSERT_FALSE(plan.has_value());
        EXPECT_TRUE(plan.error().is<SweepError::TooManySamples>());
        EXPECT_EQ(allocations, 0u);
    }
    SweepOptions most;
    most.samples_per_segment = max_samples_per_segment;
    const auto plan = plan_wall_groups(spine, most);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(std::get<WallGroup::Sampled>(plan->groups[0].value).samples.size(), 1025u);
}

}  // namespace
}  // namespace vorel::builders::sweep
