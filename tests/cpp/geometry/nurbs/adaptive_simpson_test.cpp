/*
 * Checks adaptive Simpson integration by its results and by how often it calls the integrand. The
 * caller supplies the three samples and the first estimate in a SimpsonSegment, so the integration
 * itself pays only for new points. The counts rest on this, which is why they are reset once a
 * segment has been built.
 */
#include "geometry/nurbs/adaptive_simpson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vorel::geometry::nurbs {
namespace {

// The segment over [a, b] with its first Simpson estimate.
template <class F>
SimpsonSegment segment_of(F f, double a, double b, double tol, std::size_t depth) {
    const double fa = f(a);
    const double fm = f((a + b) / 2);
    const double fb = f(b);
    return {a, b, fa, fm, fb, (b - a) * (fa + 4 * fm + fb) / 6, tol, depth};
}

TEST(AdaptiveSimpson, IntegratesCubicsExactlyWithoutRecursing) {
    int calls = 0;
    auto cubic = [&calls](double x) {
        ++calls;
        return 4 * x * x * x - 3 * x + 1;
    };
    const SimpsonSegment segment = segment_of(cubic, -1.0, 2.0, 1e-10, 24);
    calls = 0;
    // The first estimate is already exact: the samples are 0, 0 and 27, and 3 * 27 / 6 = 13.5.
    EXPECT_NEAR(adaptive_simpson(cubic, segment), 15.0 - 4.5 + 3.0, 1e-12);
    // One level: the two quarter points only.
    EXPECT_EQ(calls, 2);
}

TEST(AdaptiveSimpson, RefinesUntilTheToleranceHolds) {
    auto f = [](double x) { return std::sqrt(x); };
    const double integral = adaptive_simpson(f, segment_of(f, 0.0, 1.0, 1e-10, 24));
    EXPECT_NEAR(integral, 2.0 / 3.0, 1e-9);

    // The interval spans two and a half periods, so the integral is 2 / 20 = 0.1.
    auto oscillating = [](double x) { return std::sin(20 * x); };
    const double wave = adaptive_simpson(oscillating, segment_of(oscillating, 0.0, std::numbers::pi / 4, 1e-12, 24));
    EXPECT_NEAR(wave, (1 - std::cos(5 * std::numbers::pi)) / 20, 1e-11);
}

TEST(AdaptiveSimpson, DepthZeroAcceptsTheFirstEstimate) {
    int calls = 0;
    auto peak = [&calls](double x) {
        ++calls;
        return 1.0 / (1e-3 + x * x);
    };
    const SimpsonSegment segment = segment_of(peak, -1.0, 1.0, 1e-12, 0);
    calls = 0;
    const double estimate = adaptive_simpson(peak, segment);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(std::isfinite(estimate));
    // A NaN integrand recurses to the depth limit instead of stopping early.
    calls = 0;
    auto nan_integrand = [&calls](double) {
        ++calls;
        return std::nan("");
    };
    (void)adaptive_simpson(nan_integrand, SimpsonSegment{0, 1, 0, 0, 0, 0, 1.0, 3});
    // Depths 3 down to 0 visit 1, 2, 4 and 8 segments with two new points each, 30 calls.
    EXPECT_EQ(calls, 2 * (1 + 2 + 4 + 8));
}

}  // namespace
}  // namespace vorel::geometry::nurbs
