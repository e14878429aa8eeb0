/*
 * Checks refine_knots, which adds a whole list of knots in one call, against the plainer route of
 * calling insert_knot once per knot. Both routes start from the same control points and knots, and
 * must end with equal knot lists and nearly equal homogeneous points. A second test passes lists
 * that must be refused with support::InternalFailure.
 */
#include "geometry/nurbs/knot_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/nurbs/knot_insertion.h"
#include "support/check.h"

namespace vorel::geometry::nurbs {
namespace {

using dim3::nurbs::HPoint;

std::vector<HPoint> wandering_points(std::size_t count) {
    std::vector<HPoint> points;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i);
        // The weights run 0.5, 2.0, 1.5, 1.0 for i = 0 to 3 and then repeat, so they vary but stay
        // positive. The coordinates below are stored already multiplied by w.
        const double w = 0.5 + 0.5 * static_cast<double>((3 * i) % 4);
        points.push_back({w * x, w * std::sin(1.7 * x), w * std::cos(0.9 * x), w});
    }
    return points;
}

TEST(KnotRefinement, GivesTheKnotsInsertedOneByOne) {
    struct Row {
        const char* name;
        Degree p;
        std::vector<double> knots;
        std::vector<double> x;
    };
    const Row table[] = {
        {"one new knot", 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0.2}},
        {"new knots in several spans", 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0.1, 0.3, 0.3, 0.7, 0.9}},
        {"existing knots raised", 2, {0, 0, 0, 0.25, 0.6, 0.6, 1, 1, 1}, {0.25, 0.25, 0.6}},
        {"next to the domain ends", 3, {-1, -1, -1, -1, 2, 2, 2, 2}, {-0.999, 1.999}},
        {"linear", 1, {0, 0, 0.4, 1, 1}, {0.2, 0.4, 0.8}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The point count follows from knots = points + p + 1: the first row has 9 knots and
        // degree 3, so it needs 5 points.
        const std::vector<HPoint> points = wandering_points(row.knots.size() - row.p - 1);
        const CurveLists<HPoint> refined = refine_knots(row.p, std::span<const HPoint>(points),
                                                        std::span<const double>(row.knots), row.x);

        CurveLists<HPoint> one_by_one{points, row.knots};
        // insert_knot updates both lists in place, so each insertion starts from the result of the
        // one before.
        for (double x : row.x) insert_knot(row.p, one_by_one.points, one_by_one.knots, x);
        // Knots must match exactly, while points may differ by rounding because the two routes
        // need not do the same arithmetic.
        EXPECT_EQ(refined.knots, one_by_one.knots);
        ASSERT_EQ(refined.points.size(), one_by_one.points.size());
        for (std::size_t i = 0; i < refined.points.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "point " << i);
            EXPECT_NEAR(refined.points[i].x, one_by_one.points[i].x, 1e-13);
            EXPECT_NEAR(refined.points[i].y, one_by_one.points[i].y, 1e-13);
            EXPECT_NEAR(refined.points[i].z, one_by_one.points[i].z, 1e-13);
            EXPECT_NEAR(refined.points[i].w, one_by_one.points[i].w, 1e-13);
        }
    }
}

TEST(KnotRefinement, RefusesKnotsOutsideTheDomainOrOutOfOrder) {
    const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    const std::vector<HPoint> points = wandering_points(3);
    const auto refine = [&](std::vector<double> x) {
        return refine_knots(2, std::span<const HPoint>(points), std::span<const double>(knots),
                            std::span<const double>(x));
    };
    // In turn: 1.5 lies past the last knot 1, 0.7 stands before the smaller 0.2, and a list
    // without knots is refused too.
    EXPECT_THROW((void)refine({0.5, 1.5}), support::InternalFailure);
    EXPECT_THROW((void)refine({0.7, 0.2}), support::InternalFailure);
    EXPECT_THROW((void)refine({}), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::geometry::nurbs
