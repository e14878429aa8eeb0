// Replaces the global allocation functions of the geometry test executable
// with counting ones (counting_allocation.h); see allocation_counter.h.
#include "geometry/allocation_counter.h"
#include "geometry/counting_allocation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorel::test_util {
namespace {

TEST(AllocationScope, CountsHeapAllocationsMadeWhileItLives) {
    const AllocationScope scope;
    EXPECT_EQ(scope.count(), 0u);
    auto block = std::make_unique<std::vector<int>>(100, 1);
    EXPECT_EQ(scope.count(), 2u);
    EXPECT_EQ(block->size(), 100u);
}

}  // namespace
}  // namespace vorel::test_util
