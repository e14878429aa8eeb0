#include "geometry/dim3/intersections/surface_surface/branch_equivalence.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double tol = 1e-6;

std::vector<BranchSample> samples_through(const std::vector<Point3>& points) {
    std::vector<BranchSample> samples;
    for (const Point3& p : points) samples.push_back({p, {}, {}, 0.0, false});
    return samples;
}

SurfaceIntersectionBranch branch_through(std::vector<Point3> points) {
    const dim2::TrimmedCurve2 pcurve{dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    SurfaceIntersectionBranch branch{TrimmedCurve{Line{Axis{{0, 0, 0}, {1, 0, 0}}, 1.0}, {{0.0}, {1.0}}}, {}, pcurve,
                                     pcurve};
    branch.samples = samples_through(std::move(points));
    return branch;
}

TEST(ContainsEquivalentBranch, MatchesEndsInEitherDirectionWithinTenTolerances) {
    const std::vector<SurfaceSurfaceIntersection> items{
        SurfaceSurfacePoint{{0, 0, 0}, {}, {}, 0.0, true},
        branch_through({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        std::string name;
        std::vector<Point3> points;
        bool equivalent;
    };
    const Row rows[] = {
        {"same ends", {{0, 0, 0}, {2, 0, 0}}, true},
        {"reversed", {{2, 0, 0}, {1, 1, 0}, {0, 0, 0}}, true},
        {"ends 10 tolerances apart", {{0, 10 * tol, 0}, {2, 0, -10 * tol}}, true},
        {"one end farther", {{0, 10.5 * tol, 0}, {2, 0, 0}}, false},
        {"one end shared only", {{0, 0, 0}, {3, 0, 0}}, false},
        {"NaN end", {{nan, 0, 0}, {2, 0, 0}}, false},
        {"no samples", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(contains_equivalent_branch(items, samples_through(row.points), tol), row.equivalent);
    }
}

TEST(ContainsEquivalentBranch, PassesOverPointsCoincidencesAndEmptyBranches) {
    const std::vector<SurfaceSurfaceIntersection> items{
        SurfaceSurfacePoint{{0, 0, 0}, {}, {}, 0.0, true},
        SurfaceSurfaceCoincident{},
        branch_through({}),
    };
    EXPECT_FALSE(contains_equivalent_branch(items, samples_through({{0, 0, 0}, {0, 0, 0}}), tol));
    EXPECT_FALSE(contains_equivalent_branch({}, samples_through({{0, 0, 0}, {1, 0, 0}}), tol));
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
