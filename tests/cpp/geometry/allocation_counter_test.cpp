// Replaces the global allocation functions of this test executable with
// counting ones, for the tests that prove hot paths allocation-free.
#include "geometry/allocation_counter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

// Kept out of line: once inlined into a caller, the pairing of this new with
// free() below looks mismatched to the compiler's allocation checks.
[[gnu::noinline]] void* operator new(std::size_t size) {
    vorel::test_support::heap_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace vorel::test_support {
namespace {

TEST(AllocationCounter, CountsEveryHeapAllocation) {
    const std::size_t before = heap_allocation_count();
    auto block = std::make_unique<int>(7);
    EXPECT_EQ(heap_allocation_count() - before, 1u);
    EXPECT_EQ(*block, 7);
}

}  // namespace
}  // namespace vorel::test_support
