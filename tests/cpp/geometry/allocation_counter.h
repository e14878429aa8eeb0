#pragma once

#include <cstddef>

// The geometry test executable replaces the global allocation functions
// (allocation_counter_test.cpp) to count every heap allocation, so that tests
// can prove that hot paths never touch the heap.
namespace vorel::test_util {

// The number of calls of the global operator new so far.
[[nodiscard]] std::size_t allocations_so_far();

// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : start_(allocations_so_far()) {}
    [[nodiscard]] std::size_t count() const { return allocations_so_far() - start_; }

private:
    std::size_t start_;
};

}  // namespace vorel::test_util
