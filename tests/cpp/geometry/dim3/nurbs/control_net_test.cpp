/*
 * Checks how a grid of weighted control points is built from a flat list, and which error each bad
 * input gives. The Cartesian builder multiplies each point by its weight, while the homogeneous
 * one takes four-component points as they are. Both compare nu * nv with the list length, but they
 * treat empty grids differently: the first accepts a zero dimension with an empty list, the second
 * reports an empty polygon.
 */
#include "geometry/dim3/nurbs/control_net.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorel::geometry::dim3::nurbs {
namespace {

std::vector<Point3> six_points() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 1}, {1, 2, 1}}; }

TEST(ControlNet, FromCartesianLaysOutUFastest) {
    const std::vector<double> weights = {1, 1, 1, 1, 1, 2};
    const auto net = ControlNet::from_cartesian(six_points(), weights, 2, 3);
    ASSERT_TRUE(net.has_value());
    EXPECT_EQ(net->nu(), 2u);
    EXPECT_EQ(net->nv(), 3u);
    // Entry (u, v) sits at v * nu + u, so (1, 2) is index 2 * 2 + 1 = 5: the point (1, 2, 1) with
    // weight 2, stored multiplied out.
    EXPECT_EQ(net->at(1, 2), (HPoint{2, 4, 2, 2}));
    EXPECT_EQ(net->at(0, 1), (HPoint{0, 1, 0, 1}));
    EXPECT_EQ(net->points()[5], net->at(1, 2));
}

TEST(ControlNet, FromCartesianRejectsMismatchedCounts) {
    struct Row {
        const char* name;
        std::vector<Point3> points;
        std::size_t weights;
        std::size_t nu;
        std::size_t nv;
        NurbsError error;
    };
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2 + 1;
    // The second row breaks both rules, with 5 weights for 6 points and 4 * 2 = 8 places, so it
    // fixes the order: weights are checked before dimensions. In the last row the product is
    // reported as the largest size_t.
    const Row table[] = {
        {"wrong dimensions", six_points(), 6, 4, 2, NurbsError::ControlNetDimensionMismatch{8, 6}},
        {"weights first", six_points(), 5, 4, 2, NurbsError::WeightCountMismatch{6, 5}},
        // 2^63 * 4 wraps to 0 in size arithmetic; it must not match an empty list.
        {"overflowing dimensions",
         {},
         0,
         huge,
         4,
         NurbsError::ControlNetDimensionMismatch{std::numeric_limits<std::size_t>::max(), 0}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const std::vector<double> weights(row.weights, 1.0);
        const auto net = ControlNet::from_cartesian(row.points, weights, row.nu, row.nv);
        ASSERT_FALSE(net.has_value());
        EXPECT_EQ(net.error(), row.error);
    }
}

TEST(ControlNet, FromCartesianAcceptsAnEmptyNet) {
    for (auto [nu, nv] : {std::pair<std::size_t, std::size_t>{0, 3}, {4, 0}}) {
        const auto net = ControlNet::from_cartesian({}, {}, nu, nv);
        ASSERT_TRUE(net.has_value());
        EXPECT_TRUE(net->points().empty());
    }
}

TEST(ControlNet, FromHomogeneousRejectsEmptyDimensionsThenMismatches) {
    EXPECT_EQ(ControlNet::from_homogeneous({}, 0, 3).error(), NurbsError(NurbsError::EmptyControlPolygon{}));
    // Here 3 * 0 also differs from the one point given, so the empty dimension must be noticed
    // before the counts are compared.
    EXPECT_EQ(ControlNet::from_homogeneous({{0, 0, 0, 1}}, 3, 0).error(),
              NurbsError(NurbsError::EmptyControlPolygon{}));
    EXPECT_EQ(ControlNet::from_homogeneous({{0, 0, 0, 1}}, 1, 2).error(),
              NurbsError(NurbsError::ControlNetDimensionMismatch{2, 1}));
    const auto net = ControlNet::from_homogeneous({{0, 0, 0, 1}, {1, 0, 0, 1}}, 1, 2);
    ASSERT_TRUE(net.has_value());
    EXPECT_EQ(net->at(0, 1), (HPoint{1, 0, 0, 1}));
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
