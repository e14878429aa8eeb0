// Proves that surface evaluation of degree 7 and below never touches the
// heap, with the counting allocation functions of allocation_counter_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/allocation_counter.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/nurbs/basis.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

// Degree p in both directions with two interior knots and a rational net.
NurbsSurface surface_of_degree(Degree p) {
    // In total 2p + 4 knots, which matches p + n + 1 for the n = p + 3 points per direction. For p
    // = 2 that is 8 knots and 5 points.
    std::vector<double> knots(p + 1, 0.0);
    knots.insert(knots.end(), {0.3, 0.6});
    knots.insert(knots.end(), p + 1, 1.0);
    const std::size_t n = p + 3;
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(j), std::sin(static_cast<double>(i + j))});
            weights.push_back(1.0 + 0.1 * static_cast<double>(i % 3));
        }
    }
    return fixtures::surface(p, p, std::move(points), std::move(weights), n, n, knots, knots);
}

TEST(NurbsSurfaceAllocation, EvaluationUpToDegreeSevenDoesNotAllocate) {
    // The bound is the library's own constant, so raising that constant widens this test as well.
    for (Degree p = 1; p <= geometry::nurbs::max_inline_degree; ++p) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        // Must be built before the counting scope opens, because filling the knot, point and
        // weight vectors allocates.
        const NurbsSurface s = surface_of_degree(p);
        double sum = 0.0;
        const test_util::AllocationScope scope;
        // The 17 x 17 grid includes both ends of the domain, so the closing parameter 1 is covered
        // along with interior spans.
        for (int i = 0; i <= 16; ++i) {
            for (int j = 0; j <= 16; ++j) {
                const double u = i / 16.0;
                const double v = j / 16.0;
                sum += s.point_at(u, v).z;
                const SurfaceDerivatives d = s.point_and_derivative_at(u, v);
                sum += d.d_u.x + d.d_v.y;
            }
        }
        EXPECT_EQ(scope.count(), 0u);
        // Reading the sum makes the evaluations observable, so the optimizer cannot drop them and
        // leave an empty loop that trivially allocates nothing.
        EXPECT_TRUE(std::isfinite(sum));
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
