/*
 * Checks the insertion of a single knot into a B-spline without changing its shape. A plan is made
 * from the knots, the degree and the parameter alone; it then produces the longer knot list and,
 * separately, the new control points. Because the points are read through a callback, one plan can
 * be applied to several point types. Parameters outside the domain are clamped, while NaN and
 * domains without width are refused.
 */
#include "geometry/dim3/nurbs/knot_insertion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/hpoint2.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

template <class Point>
std::vector<Point> inserted(const KnotInsertion& insertion, const std::vector<Point>& points) {
    std::vector<Point> out;
    // The callback reads by index from the old points while the results go to a separate vector,
    // so no input is overwritten before it is used.
    insertion.apply(points.size(), [&points](std::size_t i) { return points[i]; }, out);
    return out;
}

TEST(KnotInsertion, BlendsTheNeighboursOfTheNewKnot) {
    // A line from A to B: inserting 0.25 adds the point a quarter of the way.
    const std::vector<double> knots = {0, 0, 1, 1};
    const auto insertion = KnotInsertion::plan(knots, 1, 0.25);
    ASSERT_TRUE(insertion.has_value());
    EXPECT_TRUE(insertion->inserts());
    EXPECT_EQ(insertion->inserted_into(knots), (std::vector<double>{0, 0, 0.25, 1, 1}));
    const std::vector<HPoint> points = {{0, 0, 0, 1}, {8, 4, 0, 2}};
    // The blend works on homogeneous coordinates, weight included: 0.75 * (0, 0, 0, 1) + 0.25 *
    // (8, 4, 0, 2) = (2, 1, 0, 1.25).
    EXPECT_EQ(inserted(*insertion, points), (std::vector<HPoint>{{0, 0, 0, 1}, {2, 1, 0, 1.25}, {8, 4, 0, 2}}));
    // The same plan serves points of any kind.
    const std::vector<HPoint2> flat = {{0, 0, 1}, {4, 8, 1}};
    EXPECT_EQ(inserted(*insertion, flat), (std::vector<HPoint2>{{0, 0, 1}, {1, 2, 1}, {4, 8, 1}}));
}

TEST(KnotInsertion, PlacesTheKnotAfterItsExistingCopies) {
    const std::vector<double> knots = {0, 0, 0, 0.5, 1, 1, 1};
    const auto insertion = KnotInsertion::plan(knots, 2, 0.5);
    ASSERT_TRUE(insertion.has_value());
    EXPECT_EQ(insertion->inserted_into(knots), (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    // s = 1: only one point is blended, the rest shift.
    const std::vector<HPoint> points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 2, 0, 1}, {3, 0, 0, 1}};
    const auto result = inserted(*insertion, points);
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0], points[0]);
    EXPECT_EQ(result[1], points[1]);
    // The blend factor is (0.5 - 0) / (1 - 0) = 0.5, taken from knots 2 and 4, so the new point is
    // halfway between (1, 0, 0) and (2, 2, 0).
    EXPECT_EQ(result[2], (HPoint{1.5, 1, 0, 1}));
    EXPECT_EQ(result[3], points[2]);
    EXPECT_EQ(result[4], points[3]);
}

TEST(KnotInsertion, InsertsNothingAboveTheDegree) {
    const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    // 1.5 is clamped to the domain end 1, which already occurs three times, more than the degree
    // 2. The plan still succeeds, but applying it copies knots and points unchanged.
    const auto insertion = KnotInsertion::plan(knots, 2, 1.5);
    ASSERT_TRUE(insertion.has_value());
    EXPECT_FALSE(insertion->inserts());
    EXPECT_EQ(insertion->parameter(), 1.0);
    EXPECT_EQ(insertion->inserted_into(knots), knots);
    const std::vector<HPoint> points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
    EXPECT_EQ(inserted(*insertion, points), points);
}

TEST(KnotInsertion, RejectsNanAndDomainsWithoutASpan) {
    const std::vector<double> knots = {0, 0, 1, 1};
    const auto not_a_number = KnotInsertion::plan(knots, 1, std::numeric_limits<double>::quiet_NaN());
    ASSERT_FALSE(not_a_number.has_value());
    // NaN is unequal to itself, so the error is taken apart and u is tested with isnan instead of
    // comparing whole errors.
    const auto* error = not_a_number.error().get_if<NurbsError::ParameterOutOfRange>();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(std::isnan(error->u));
    EXPECT_EQ(error->min, 0.0);
    EXPECT_EQ(error->max, 1.0);
    // Cubic with two points: the domain [k3, k2] = [0.5, 0] is inverted.
    const std::vector<double> inverted = {0, 0, 0, 0.5, 1, 1};
    EXPECT_EQ(KnotInsertion::plan(inverted, 3, 0.2).error(), NurbsError(NurbsError::DegenerateInterval{0.5, 0}));
}

TEST(KnotMultiplicity, CountsExactCopies) {
    const std::vector<double> knots = {0, 0, 0.5, 0.5, 0.5000000001, 1};
    // The knot 1e-10 above 0.5 is not counted: copies are matched without a tolerance.
    EXPECT_EQ(knot_multiplicity(knots, 0.5), 2u);
    EXPECT_EQ(knot_multiplicity(knots, 0.25), 0u);
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
