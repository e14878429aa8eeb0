// Proves that evaluating every kind of 3D curve never touches the heap, with
// the counting allocation functions of allocation_counter.h.
#include <gtest/gtest.h>

#include "geometry/allocation_counter.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3 {
namespace {

TEST(CurveAllocation, PointsAndDerivativesOfEveryKindEvaluateWithoutHeapAllocation) {
    for (const fixtures::NamedCurve& named : fixtures::every_kind()) {
        SCOPED_TRACE(named.name);
        double sum = 0.0;
        const test_util::AllocationScope allocations;
        for (int i = 0; i <= 100; ++i) {
            const double t = i / 25.0;
            sum += named.curve.point_at(t).x;
            sum += named.curve.derivative_at(t, 1).y + named.curve.derivative_at(t, 2).z;
        }
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_NE(sum, 0.0);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3
