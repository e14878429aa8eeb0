// Proves that basis evaluation of degree 7 and below never touches the heap,
// by counting every call of the global allocation functions in this test
// executable.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/basis.h"

namespace {
std::atomic<std::size_t> allocation_count{0};
}  // namespace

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

namespace vorel::geometry::nurbs {
namespace {

using dim3::nurbs::KnotVector;

std::vector<double> clamped_knots(std::size_t p) {
    std::vector<double> knots(p + 1, 0.0);
    knots.insert(knots.end(), {0.2, 0.45, 0.7});
    knots.insert(knots.end(), p + 1, 1.0);
    return knots;
}

// Evaluates values and derivatives of degree p over the whole domain and
// returns how many allocations that made; `sum` keeps the results alive.
std::size_t allocations_while_evaluating(const std::vector<double>& knots, std::size_t p, double& sum) {
    const std::size_t n = knots.size() - p - 2;
    const std::size_t before = allocation_count.load();
    for (int step = 0; step <= 64; ++step) {
        const double t = step / 64.0;
        const std::size_t span = KnotVector::find_span(knots, n, p, t);
        const BasisValues values = basis_functions(span, p, knots, t);
        for (double v : values) sum += v;
        const BasisDerivatives second = basis_function_derivatives(span, p, knots, 2, t);
        sum += second(2, 0);
        const BasisDerivatives all = basis_function_derivatives(span, p, knots, p, t);
        sum += all(p, p);
    }
    return allocation_count.load() - before;
}

TEST(BasisAllocation, DegreesUpToSevenEvaluateWithoutHeapAllocation) {
    for (std::size_t p = 1; p <= max_inline_degree; ++p) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        const auto knots = clamped_knots(p);
        double sum = 0.0;
        EXPECT_EQ(allocations_while_evaluating(knots, p, sum), 0u);
        EXPECT_GT(sum, 0.0);
    }
}

TEST(BasisAllocation, CounterSeesTheHeapFallbackAboveDegreeSeven) {
    // Shows that the counter is live: degree 8 needs heap lists.
    const auto knots = clamped_knots(8);
    double sum = 0.0;
    EXPECT_GT(allocations_while_evaluating(knots, 8, sum), 0u);
}

}  // namespace
}  // namespace vorel::geometry::nurbs
