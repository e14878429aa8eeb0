// Proves that basis evaluation of degree 7 and below never touches the heap,
// with the counting allocation functions of allocation_counter.h.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/allocation_counter.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/basis.h"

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
    const test_util::AllocationScope allocations;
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
    return allocations.count();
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
