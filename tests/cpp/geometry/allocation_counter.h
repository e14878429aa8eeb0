#pragma once

#include <atomic>
#include <cstddef>

// Counts every call of the global allocation functions in the geometry test
// executable; allocation_counter_test.cpp replaces them. Tests read the
// count before and after a call to prove that the call never touches the
// heap.
namespace vorel::test_support {

inline std::atomic<std::size_t> heap_allocations{0};

// The number of heap allocations made so far.
[[nodiscard]] inline std::size_t heap_allocation_count() { return heap_allocations.load(); }

}  // namespace vorel::test_support
