/*
 * Checks how lists of control points become weighted polygons in space and in the parameter plane.
 * The Cartesian builders scale each point by the weight at the same index and append that weight
 * as the last component; the homogeneous builder stores its input unchanged. An empty list is
 * refused by both routes, but the Cartesian one compares the two counts first.
 */
#include "geometry/dim3/nurbs/control_polygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::geometry::dim3::nurbs {
namespace {

TEST(ControlPolygon, FromCartesianWeightsEachPointInOrder) {
    const std::vector<double> weights = {2.0, 1.0, 0.0};
    const auto polygon = ControlPolygon::from_cartesian({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, weights);
    ASSERT_TRUE(polygon.has_value());
    ASSERT_EQ(polygon->size(), 3u);
    EXPECT_EQ((*polygon)[0], (HPoint{2, 4, 6, 2}));
    EXPECT_EQ((*polygon)[1], (HPoint{4, 5, 6, 1}));
    // A zero weight is stored as it is.
    EXPECT_EQ((*polygon)[2], (HPoint{0, 0, 0, 0}));
    // Converting back divides by the weight: (2, 4, 6) / 2 gives the input again, exactly, because
    // 2 is a power of two.
    EXPECT_EQ((*polygon)[0].cartesian(), (Point3{1, 2, 3}));
}

TEST(ControlPolygon, FromCartesianChecksTheWeightCountBeforeEmptiness) {
    struct Row {
        const char* name;
        std::vector<Point3> points;
        std::vector<double> weights;
        NurbsError error;
    };
    // One weight without points is both a mismatch and an empty list, and the mismatch wins.
    // Emptiness is reported when both lists are empty, since 0 weights for 0 points pass the count
    // check.
    const Row table[] = {
        {"fewer weights", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 1}, NurbsError::WeightCountMismatch{3, 2}},
        {"weights without points", {}, {1}, NurbsError::WeightCountMismatch{0, 1}},
        {"nothing at all", {}, {}, NurbsError::EmptyControlPolygon{}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto polygon = ControlPolygon::from_cartesian(row.points, row.weights);
        ASSERT_FALSE(polygon.has_value());
        EXPECT_EQ(polygon.error(), row.error);
    }
}

TEST(ControlPolygon, FromHomogeneousRejectsOnlyAnEmptyList) {
    EXPECT_EQ(ControlPolygon::from_homogeneous({}).error(), NurbsError(NurbsError::EmptyControlPolygon{}));
    // The negative weight shows that the sign of w is not checked here.
    const auto polygon = ControlPolygon::from_homogeneous({{1, 2, 3, -1}});
    ASSERT_TRUE(polygon.has_value());
    EXPECT_EQ(polygon->front(), (HPoint{1, 2, 3, -1}));
}

TEST(ControlPolygon2, FromCartesianWeightsParameterPlanePoints) {
    const std::vector<double> weights = {0.5, 4.0};
    const auto polygon = ControlPolygon2::from_cartesian({{1, 2}, {-1, 0.25}}, weights);
    ASSERT_TRUE(polygon.has_value());
    EXPECT_EQ((*polygon)[0], (HPoint2{0.5, 1, 0.5}));
    // Weight 4 turns (-1, 0.25) into (-4, 1).
    EXPECT_EQ((*polygon)[1], (HPoint2{-4, 1, 4}));
    EXPECT_EQ((*polygon)[1].cartesian(), (Point2{-1, 0.25}));

    const std::vector<double> too_many = {1, 1, 1};
    EXPECT_EQ(ControlPolygon2::from_cartesian({{1, 2}}, too_many).error(),
              NurbsError(NurbsError::WeightCountMismatch{1, 3}));
    EXPECT_EQ(ControlPolygon2::from_cartesian({}, {}).error(), NurbsError(NurbsError::EmptyControlPolygon{}));
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
