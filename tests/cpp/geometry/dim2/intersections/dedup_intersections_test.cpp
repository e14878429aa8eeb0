#include "geometry/dim2/intersections/dedup_intersections.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::geometry::dim2::intersections {
namespace {

using Point = CurveIntersection2::Point;
using Overlap = CurveIntersection2::Overlap;

TEST(DedupIntersections2, MergesNearPointsIntoTheirRunningMean) {
    const std::vector<CurveIntersection2> hits{
        Point{0.5, 0.25, {1, 1}},
        Point{0.5 + 3e-6, 0.25, {1 + 3e-6, 1}},
        Point{0.5 + 6e-6, 0.25, {1 + 6e-6, 1}},
        Point{0.9, 0.1, {5, 5}},
    };
    const auto kept = dedup_intersections(hits, 1e-9, 1e-10);
    ASSERT_EQ(kept.size(), 2u);
    const auto& merged = std::get<Point>(kept[0].value);
    EXPECT_NEAR(merged.t_a, 0.5 + 3e-6, 1e-15);
    EXPECT_NEAR(merged.point.x, 1 + 3e-6, 1e-15);
    EXPECT_EQ(merged.t_b, 0.25);
    EXPECT_EQ(kept[1], hits[3]);
}

TEST(DedupIntersections2, KeepsOnePlaceAtFarApartParameters) {
    // The start and the end of a closed pcurve are one point.
    const std::vector<CurveIntersection2> hits{Point{0, 0.5, {1, 0}}, Point{1, 0.5, {1, 0}}};
    EXPECT_EQ(dedup_intersections(hits, 1e-9, 1e-10), hits);
    // The radii: a point 4e-5 away is kept apart with the imprint settings.
    const std::vector<CurveIntersection2> apart{Point{0, 0, {0, 0}}, Point{0, 0, {4e-5, 0}}};
    EXPECT_EQ(dedup_intersections(apart, 1e-9, 1e-10).size(), 2u);
    EXPECT_EQ(dedup_intersections(apart, 1e-5, 1e-10).size(), 1u);
}

TEST(DedupIntersections2, MergesOverlapsEndForEnd) {
    const std::vector<CurveIntersection2> hits{
        Overlap{{0, 0.5}, {1, 0.5}},
        Overlap{{5e-11, 0.5}, {1, 0.5 - 5e-11}},
        Overlap{{0.5, 0}, {0.5, 1}},
        Point{0, 1, {0, 0}},
    };
    const auto kept = dedup_intersections(hits, 1e-9, 1e-10);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0], hits[0]);
    // The same stretch given from its other end is not merged.
    EXPECT_EQ(kept[1], hits[2]);
    EXPECT_EQ(kept[2], hits[3]);
}

}  // namespace
}  // namespace vorel::geometry::dim2::intersections
