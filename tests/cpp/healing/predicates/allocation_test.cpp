// The predicates allocate their sample lists once per call and nothing else,
// counted with the counting allocation functions that this source installs
// for the healing test executable.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/allocation_counter.h"
#include "geometry/counting_allocation.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "healing/predicates/curve.h"
#include "healing/predicates/pcurve.h"

namespace vorel::healing::predicates {
namespace {

using test_util::AllocationScope;

TEST(PredicateAllocations, EachCallAllocatesItsSampleListOnce) {
    const geometry::dim3::Curve circle = geometry::dim3::Circle{geometry::dim3::Plane{geometry::dim3::Frame::xyz()},
                                                                1.0};
    const geometry::dim3::Surface plane = geometry::dim3::Plane{geometry::dim3::Frame::xyz()};
    const geometry::dim2::TrimmedCurve2 pcurve{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {2.0}}};
    // Built before any counting scope opens, so the vector's own storage does not show up in the
    // counts below.
    const std::vector<geometry::Point3> polyline{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    {
        // The blocks keep the counts apart: each opens a new scope just before the call it
        // measures.
        const AllocationScope scope;
        const auto points = curve::sample_between(circle, {1, 0, 0}, {0, 1, 0});
        EXPECT_EQ(scope.count(), 1u);
        // Thirteen points mean twelve equal steps plus both ends. Reaching that size with one
        // allocation requires the list to be sized up front; growing it point by point would
        // allocate again.
        EXPECT_EQ(points.size(), 13u);
    }
    {
        const AllocationScope scope;
        // The samples of the pcurve need the one list; the polyline is read where it is.
        EXPECT_TRUE(pcurve::traces(plane, pcurve, polyline, 1e-9));
        EXPECT_EQ(scope.count(), 1u);
    }
    {
        const AllocationScope scope;
        EXPECT_TRUE(pcurve::polylines_agree(polyline, polyline, 1e-9));
        // Comparing two existing polylines needs no samples, so nothing may be allocated here.
        EXPECT_EQ(scope.count(), 0u);
    }
}

}  // namespace
}  // namespace vorel::healing::predicates
