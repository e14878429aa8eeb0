/*
 * Fills a result by hand, without intersecting any surfaces, and checks how it stores its three
 * kinds of intersection and when it counts as complete.
 */
#include "geometry/dim3/intersections/surface_surface_intersections.h"

#include <gtest/gtest.h>

namespace vorel::geometry::dim3::intersections {
namespace {

TEST(SurfaceSurfaceIntersections, HoldsPointsBranchesAndCoincidentRegions) {
    SurfaceSurfaceIntersections result;
    EXPECT_TRUE(result.is_complete());
    const dim2::TrimmedCurve2 diagonal{dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    SurfaceIntersectionBranch branch{{Line{{{0, 0, 0}, {1, 0, 0}}, 1.0}, {{0.0}, {1.0}}}, {}, diagonal, diagonal};
    branch.closed = true;
    result.intersections.emplace_back(SurfaceSurfacePoint{{1, 2, 3}, {0, 0}, {1, 1}, 0.0, true});
    result.intersections.emplace_back(branch);
    result.intersections.emplace_back(SurfaceSurfaceCoincident{});
    // The alternatives keep their order: point, branch, coincident.
    for (std::size_t i = 0; i < result.intersections.size(); ++i) EXPECT_EQ(result.intersections[i].value.index(), i);
    // The assertion ends the test on a null pointer, which the next line would otherwise
    // dereference.
    ASSERT_NE(result.intersections[1].get_if<SurfaceIntersectionBranch>(), nullptr);
    EXPECT_TRUE(result.intersections[1].get_if<SurfaceIntersectionBranch>()->closed);
    EXPECT_EQ(result.intersections[0].get_if<SurfaceIntersectionBranch>(), nullptr);
    // One recorded reason is enough to make the result incomplete, even though the three
    // intersections found so far stay in it.
    result.incomplete.push(IntersectionIncompleteReason::FitNotAccepted);
    EXPECT_FALSE(result.is_complete());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections
