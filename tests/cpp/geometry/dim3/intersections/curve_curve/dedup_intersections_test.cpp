/*
 * Feeds hand-made lists of point and overlap hits to dedup_intersections and checks which survive,
 * in what order and with what values. Point hits that agree in place and in both parameters are
 * averaged, while a repeated overlap is dropped and the first one stays as it was. Every case
 * shares the same two tolerances.
 */
#include "geometry/dim3/intersections/curve_curve/dedup_intersections.h"

#include <gtest/gtest.h>

#include <numbers>

namespace vorel::geometry::dim3::intersections::curve_curve {
namespace {

using Point = CurveCurveIntersection::Point;
using Overlap = CurveCurveIntersection::Overlap;

constexpr double tol = 1e-9;
constexpr double step = 1e-10;
constexpr double two_pi = 2.0 * std::numbers::pi;

Overlap overlap(double a0, double a1, double b0, double b1) { return {{{a0}, {a1}}, {{b0}, {b1}}}; }

TEST(DedupIntersections, MergesNearbyPointsIntoTheirMean) {
    const std::vector<CurveCurveIntersection> hits{
        Point{{1.0, 2.0, 3.0}, 0.5, 0.25},
        Point{{1.0 + 1e-5, 2.0, 3.0}, 0.5 + 1e-5, 0.25 - 1e-5},
    };
    // The hits lie 1e-5 apart, ten thousand times `tol`, so the merge radius has to be much wider
    // than the linear tolerance.
    const auto kept = dedup_intersections(hits, tol, step);
    ASSERT_EQ(kept.size(), 1u);
    const auto* point = kept[0].get_if<Point>();
    ASSERT_NE(point, nullptr);
    EXPECT_DOUBLE_EQ(point->point.x, 1.0 + 0.5e-5);
    EXPECT_DOUBLE_EQ(point->t_a, 0.5 + 0.5e-5);
    EXPECT_DOUBLE_EQ(point->t_b, 0.25 - 0.5e-5);
}

TEST(DedupIntersections, KeepsARunningMeanOverEveryAbsorbedPoint) {
    const std::vector<CurveCurveIntersection> hits{
        Point{{0.0, 0.0, 0.0}, 1.0, 2.0},
        Point{{3e-6, 0.0, 0.0}, 1.0 + 3e-6, 2.0},
        Point{{6e-6, 0.0, 0.0}, 1.0 + 6e-6, 2.0},
    };
    const auto kept = dedup_intersections(hits, tol, step);
    ASSERT_EQ(kept.size(), 1u);
    const auto* point = kept[0].get_if<Point>();
    ASSERT_NE(point, nullptr);
    // Each absorbed point must be weighted by the count so far: (2 * 1.5e-6 + 6e-6) / 3 = 3e-6,
    // whereas halving again would give 3.75e-6.
    EXPECT_NEAR(point->point.x, 3e-6, 1e-18);
    EXPECT_NEAR(point->t_a, 1.0 + 3e-6, 1e-15);
}

TEST(DedupIntersections, KeepsTheTwoEndsOfAClosedCurveApart) {
    // One place reached from both ends of a closed curve: the mean of the
    // parameters, pi, would be the point across the curve.
    const std::vector<CurveCurveIntersection> hits{
        Point{{3.0, 0.0, 0.0}, 0.0, 0.5},
        Point{{3.0, 0.0, 0.0}, two_pi, 0.5},
        Point{{3.0, 0.0, 0.0}, 1e-12, 0.5},
    };
    const auto kept = dedup_intersections(hits, tol, step);
    ASSERT_EQ(kept.size(), 2u);
    // The third hit joins the first although the 2pi hit stands between them.
    EXPECT_NEAR(kept[0].get_if<Point>()->t_a, 0.5e-12, 1e-24);
    EXPECT_EQ(kept[1].get_if<Point>()->t_a, two_pi);
}

TEST(DedupIntersections, KeepsPointsApartBeyondTheMergeRadius) {
    const std::vector<CurveCurveIntersection> hits{
        Point{{0.0, 0.0, 0.0}, 0.0, 0.0},
        Point{{1e-3, 0.0, 0.0}, 0.0, 0.0},
    };
    // The parameters are equal here, so the distance in space alone keeps the two apart.
    EXPECT_EQ(dedup_intersections(hits, tol, step).size(), 2u);
}

TEST(DedupIntersections, MergesOverlapsWithTheSameEndsInAnyDirection) {
    const std::vector<CurveCurveIntersection> hits{
        overlap(0.0, 1.0, 2.0, 3.0),
        Point{{0.0, 0.0, 0.0}, 5.0, 5.0},
        overlap(1.0, 0.0, 3.0 + 5e-11, 2.0),
        overlap(0.0, 1.0, 2.0, 3.5),
    };
    // The third hit is the first with both ranges reversed and one end off by 5e-11, less than
    // `step`; the last differs by 0.5 at one end and stays.
    const auto kept = dedup_intersections(hits, tol, step);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0], hits[0]);
    EXPECT_EQ(kept[1], hits[1]);
    EXPECT_EQ(kept[2], hits[3]);
}

TEST(DedupIntersections, PointsAndOverlapsNeverAbsorbEachOther) {
    const std::vector<CurveCurveIntersection> hits{
        overlap(0.0, 0.0, 0.0, 0.0),
        Point{{0.0, 0.0, 0.0}, 0.0, 0.0},
    };
    EXPECT_EQ(dedup_intersections(hits, tol, step), hits);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::curve_curve
