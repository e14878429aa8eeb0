#pragma once

// The counting global allocation functions behind allocation_counter.h.
// Exactly one source of each test executable that counts allocations
// includes this file, so that each program has one definition of them.

#include <atomic>
#include <cstdlib>
#include <new>

#include "geometry/allocation_counter.h"

namespace {
std::atomic<std::size_t> allocation_count{0};
}  // namespace

// These replace the global allocation functions, so they must live in a
// header included by one source of each counting program: the test programs
// are built from their *_test.cpp sources alone, and three of them (in
// different layers) count.
// NOLINTBEGIN(misc-definitions-in-headers)

// Kept out of line: once inlined into a caller, the pairing of this new with
// free() below looks mismatched to the compiler's allocation checks.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
// The nothrow forms too (temporary buffers of the standard algorithms use
// them), so that every block comes from and returns to the same pair.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace vorel::test_util {

std::size_t allocations_so_far() { return allocation_count.load(std::memory_order_relaxed); }

// NOLINTEND(misc-definitions-in-headers)

}  // namespace vorel::test_util
