// Proves that evaluation and inversion of the analytic surface kinds never
// touch the heap, with the counting allocation functions of
// allocation_counter_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/allocation_counter.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3 {
namespace {

TEST(SurfaceAllocation, AnalyticKindsEvaluateAndInvertWithoutAllocating) {
    const Frame frame = Frame::from_xz({1, 2, 3}, Vector3{1, 1, 0}, Vector3{-1, 1, 1});
    // The second argument is the length from (2, 0, 0) to (3, 0, 4), sqrt(1 + 16), so the profile
    // runs between them over [0, 1].
    const Line profile{Axis::from_points({2, 0, 0}, {3, 0, 4}), std::sqrt(17.0)};
    const std::vector<Surface> surfaces = {
        Plane{frame},
        Cylinder{frame, 1.5},
        Sphere{frame, 2.0},
        Cone{frame, 3.0, 0.4},
        Torus{frame, 5.0, 1.0},
        RuledSurface{profile, {0, 1, 0}},
        RuledSurface{Circle{{frame}, 2.0}, {0, 0, 3}},
        SurfaceOfRevolution{profile, {{0, 0, 0}, {0, 0, 1}}},
    };
    double sum = 0.0;
    // Opened only after the vector is filled, since building it does allocate and must not be
    // counted.
    const test_util::AllocationScope scope;
    for (const Surface& surface : surfaces) {
        for (int i = 0; i <= 8; ++i) {
            const double u = 0.7 * i;
            const double v = 0.1 * i;
            const Point3 p = surface.point_at(u, v);
            const SurfaceDerivatives d = surface.point_and_derivative_at(u, v);
            const Vector3 n = surface.normal_at(u, v);
            const SurfaceDomain domain = surface.domain();
            // One unit along the normal takes the point off the surface, so the inversion has to
            // project it.
            const auto uv = surface.param_at(p + n);
            const auto near = surface.param_near(p, {u, v}, 1e-9);
            // Summing a component of each result makes the loop's work count towards a value that
            // is read below. Both inversions are dereferenced unchecked, so a kind added to the
            // list must be invertible at these samples.
            sum += p.x + d.d_u.y + d.d_v.z + n.x + uv->x + near->y;
            sum += domain.v.start.value < domain.v.end.value ? 1.0 : 0.0;
        }
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_FALSE(std::isnan(sum));
}

}  // namespace
}  // namespace vorel::geometry::dim3
