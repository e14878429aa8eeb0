/*
 * Checks two predicates: one asks whether points lie within a tolerance of a polyline, the other
 * whether a pcurve lifted onto its surface follows a polyline.
 */
#include "healing/predicates/pcurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/plane.h"

namespace vorel::healing::predicates::pcurve {
namespace {

using geometry::Point3;

// A single vertex forms no segment to measure to, so even a point on that vertex fails under a
// finite tolerance. An empty list of points passes because there is nothing to refuse.
TEST(PolylinesAgree, ShortPolylineHoldsOnlyNoPointsOrAnyUnderInfiniteTolerance) {
    const std::vector<Point3> one{{0, 0, 0}};
    const std::vector<Point3> points{{0, 0, 0}};
    EXPECT_FALSE(polylines_agree(points, one, 1.0));
    EXPECT_TRUE(polylines_agree({}, one, 1.0));
    EXPECT_TRUE(polylines_agree(points, one, std::numeric_limits<double>::infinity()));
}

TEST(PolylinesAgree, MeasuresToSegmentsAndZeroLengthOnesToTheirStart) {
    // The repeated last vertex makes a segment of length zero, where projecting onto the segment
    // would divide by zero.
    const std::vector<Point3> polyline{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}};
    // The bound is inclusive: the point is exactly 0.5 from the first segment, so 0.5 passes and
    // 0.4 fails.
    EXPECT_TRUE(polylines_agree(std::vector<Point3>{{1, 0.5, 0}}, polyline, 0.5));
    EXPECT_FALSE(polylines_agree(std::vector<Point3>{{1, 0.5, 0}}, polyline, 0.4));
    EXPECT_TRUE(polylines_agree(std::vector<Point3>{{3, 0, 0}}, polyline, 1.0));
    EXPECT_FALSE(polylines_agree(std::vector<Point3>{{3, 0, 0}}, polyline, 0.9));
    // The point lies on the polyline, yet a NaN tolerance refuses it.
    EXPECT_FALSE(polylines_agree(std::vector<Point3>{{1, 0, 0}}, polyline, std::numeric_limits<double>::quiet_NaN()));
}

TEST(Traces, NeedsThePcurveToCoverThePolylineBothWays) {
    const geometry::dim3::Surface plane = geometry::dim3::Plane{geometry::dim3::Frame::xyz()};
    // The two pcurves differ only in their parameter range: this one stops at (1, 0), the next
    // reaches (2, 0).
    const geometry::dim2::TrimmedCurve2 half{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    const geometry::dim2::TrimmedCurve2 whole{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {2.0}}};
    const std::vector<Point3> polyline{{0, 0, 0}, {2, 0, 0}};
    EXPECT_TRUE(traces(plane, whole, polyline, 1e-9));
    // Every sample of the half lies on the polyline, but (2, 0, 0) is far
    // from the samples.
    EXPECT_FALSE(traces(plane, half, polyline, 1e-9));
}

}  // namespace
}  // namespace vorel::healing::predicates::pcurve
