// Proves that evaluating curves and Bezier spans of degree 7 and below never
// touches the heap, with the counting allocation functions of
// allocation_counter.h.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/allocation_counter.h"
#include "geometry/dim3/nurbs/bezier.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

// A rational curve of degree p with 20 control points on [0, 1].
NurbsCurve curve_of_degree(Degree p) {
    // Points and weights repeat with periods 3, 5 and 4, so the curve bends and is truly rational:
    // its weights cycle through 1.0, 1.1, 1.2 and 1.3.
    std::vector<Point3> points;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        points.push_back({static_cast<double>(i), static_cast<double>(i % 3), static_cast<double>(i % 5)});
        weights.push_back(1.0 + 0.1 * (i % 4));
    }
    std::vector<double> knots(p + 1, 0.0);
    // The knot count must be points + p + 1. For p = 7 that is 28: 8 zeros, 12 interior knots at i
    // / 13, and 8 ones.
    const std::size_t interior = 20 - p - 1;
    for (std::size_t i = 1; i <= interior; ++i) knots.push_back(static_cast<double>(i) / (interior + 1));
    knots.insert(knots.end(), p + 1, 1.0);
    return NurbsCurve::create(p, ControlPolygon::from_cartesian(points, weights).value(),
                              KnotVector::create(knots).value())
        .value();
}

TEST(NurbsCurveAllocation, PointsAndDerivativesEvaluateWithoutHeapAllocation) {
    for (Degree p = 1; p <= 7; ++p) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        const NurbsCurve curve = curve_of_degree(p);
        double sum = 0.0;
        // Counting starts only after the curve and the trace message exist, since building them
        // may use the heap. Keep set-up above this line.
        const test_util::AllocationScope allocations;
        for (int i = 0; i <= 100; ++i) {
            const double t = i / 100.0;
            sum += curve.point_at(t).x;
            sum += curve.derivative_at(t, 1).y;
            sum += curve.derivative_at(t, 2).z;
        }
        EXPECT_EQ(allocations.count(), 0u);
        // Reading the sum gives the evaluations a use, so the compiler cannot drop them and leave
        // the count at zero for nothing.
        EXPECT_NE(sum, 0.0);
    }
}

TEST(NurbsCurveAllocation, BezierSpansEvaluateWithoutHeapAllocation) {
    for (Degree p = 1; p <= 7; ++p) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        // The vector of spans is itself on the heap, so it has to be complete before the scope
        // opens.
        const std::vector<Bezier> spans = curve_of_degree(p).bezier_spans().value();
        double sum = 0.0;
        const test_util::AllocationScope allocations;
        for (const Bezier& span : spans) {
            for (int i = 0; i <= 10; ++i) {
                // A span is evaluated at the parameters of the curve it came from, running from
                // its start to its end, not at 0 to 1.
                const double t = span.start + (span.end - span.start) * i / 10.0;
                sum += span.point_at(t).x;
                sum += span.derivative_at(t, 1).y + span.derivative_at(t, 2).z;
            }
        }
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_NE(sum, 0.0);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
