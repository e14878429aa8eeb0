#include "geometry/dim3/nurbs/bezier_decomposition.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::geometry::dim3::nurbs {
namespace {

TEST(BezierDecomposition, BezierKnotsRepeatEachEndDegreePlusOneTimes) {
    const auto knots = bezier_knots(2, 0.25, 0.5);
    ASSERT_TRUE(knots.has_value());
    EXPECT_EQ(std::vector<double>(knots->begin(), knots->end()),
              (std::vector<double>{0.25, 0.25, 0.25, 0.5, 0.5, 0.5}));
    EXPECT_EQ(bezier_knots(1, 1.0, 0.0).error(), NurbsError(NurbsError::UnsortedKnots{}));
}

TEST(BezierDecomposition, SpanOffsetsAdvanceByTheMultiplicityOfEachStart) {
    // Cubic refined at 0.5 (multiplicity 3) and with a full break of
    // multiplicity 4 at 0.75: the offsets grow by 3, then by p + 1 = 4.
    const std::vector<double> knots = {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.75, 0.75, 0.75, 0.75, 1, 1, 1, 1};
    const std::vector<double> breaks = {0, 0.5, 0.75, 1};
    EXPECT_EQ(span_offsets(knots, 3, breaks), (std::vector<std::size_t>{0, 3, 7}));
    EXPECT_TRUE(span_offsets(knots, 3, std::vector<double>{0}).empty());
}

TEST(BezierDecomposition, SpanOffsetsPassOverRunsLongerThanTheDegreeAllows) {
    // Quadratic with a run of 4 zeros (point 0 acts nowhere) and a run of 4
    // at 0.5 (the point between the runs acts nowhere either): each span
    // starts at the first point of its own span, the last copy of its start
    // knot less p.
    const std::vector<double> knots = {0, 0, 0, 0, 0.25, 0.5, 0.5, 0.5, 0.5, 1, 1, 1};
    const std::vector<double> breaks = {0, 0.25, 0.5, 1};
    EXPECT_EQ(span_offsets(knots, 2, breaks), (std::vector<std::size_t>{1, 2, 6}));
}

TEST(BezierDecomposition, DistinctKnotsSkipRepeatsAndTheOpenEnds) {
    const std::vector<double> knots = {0, 0, 0, 0.2, 0.2, 0.5, 1, 1, 1};
    EXPECT_EQ(distinct_interior_knots(knots, 0, 1), (std::vector<double>{0.2, 0.5}));
    EXPECT_EQ(span_breaks(knots, 0, 1), (std::vector<double>{0, 0.2, 0.5, 1}));
    // Unclamped knots outside the domain are not breaks.
    const std::vector<double> uniform = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(span_breaks(uniform, 3, 4), (std::vector<double>{3, 4}));
    EXPECT_TRUE(distinct_interior_knots(uniform, 3, 4).empty());
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
