/*
 * Checks the rules by which a traced branch is recognised as a repeat of one already found.
 * contains_equivalent_branch compares a new trace's samples with the existing branches, by their
 * ends and a middle sample or as a stretch lying inside one. drop_branches_along works the other
 * way round and removes earlier branches that a newer, longer one covers. Points, coincidences and
 * empty branches sit in the same list and must be passed over.
 */
#include "geometry/dim3/intersections/surface_surface/branch_equivalence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// The tests measure against ten times this value, so the limit in space is 1e-5.
constexpr double tol = 1e-6;

// Fills in just the positions; the parameters, the gap and the flag keep neutral values, so the
// verdicts below rest on the points.
std::vector<BranchSample> samples_through(const std::vector<Point3>& points) {
    std::vector<BranchSample> samples;
    for (const Point3& p : points) samples.push_back({p, {}, {}, 0.0, false});
    return samples;
}

// A branch needs a parameter curve on each surface to be constructed. The same placeholder serves
// for both, as these tests vary the points and the space curve.
const dim2::TrimmedCurve2 any_pcurve{dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};

// A branch along the segment from (0, 0, 0) to (2, 0, 0) with these samples.
SurfaceIntersectionBranch branch_through(const std::vector<Point3>& points) {
    // The curve is this segment whatever points are passed in, so samples and curve can be made to
    // disagree on purpose.
    SurfaceIntersectionBranch branch{TrimmedCurve{Line{Axis{{0, 0, 0}, {1, 0, 0}}, 2.0}, {{0.0}, {1.0}}},
                                     {},
                                     any_pcurve,
                                     any_pcurve};
    branch.samples = samples_through(points);
    return branch;
}

// Points of the unit circle about the origin in z = 0 at n + 1 even angles
// from `from` to `to`.
std::vector<Point3> circle_points(double from, double to, int n) {
    std::vector<Point3> points;
    for (int i = 0; i <= n; ++i) {
        // Multiplying before dividing makes i = n give the end angle up to rounding. Passing from
        // > to walks the circle backwards, which is how the reversed traces are made.
        const double a = from + (to - from) * i / n;
        points.push_back({std::cos(a), std::sin(a), 0});
    }
    return points;
}

TEST(ContainsEquivalentBranch, MatchesEndsInEitherDirectionWithinTenTolerances) {
    // The leading point has no samples to compare, so the search must step past it to reach the
    // branch behind it.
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
    // The limit is inclusive: an end 10 * tol away matches and one 10.5 * tol away does not. In
    // the row with five samples the middle is index 2, (1.2, 0, 10 * tol), just within the limit.
    // The sample (3, 0, 0) is in line with the segment but 1 past its end, so it fails. A trace
    // with two samples can match by its ends but not as a stretch inside.
    const Row rows[] = {
        {"same ends", {{0, 0, 0}, {2, 0, 0}}, true},
        {"reversed", {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}, true},
        {"another curve between the same ends", {{2, 0, 0}, {1, 1, 0}, {0, 0, 0}}, false},
        {"middle within ten tolerances", {{0, 0, 0}, {0.5, 0, 0}, {1.2, 0, 10 * tol}, {1.5, 0, 0}, {2, 0, 0}}, true},
        {"middle beyond the curve's end", {{0, 0, 0}, {3, 0, 0}, {2, 0, 0}}, false},
        // A trace stopped short inside the segment repeats a stretch of it.
        {"stretch inside", {{0.5, 0, 0}, {0.7, 0, 0}, {0.9, 0, 0}}, true},
        {"stretch inside within ten tolerances", {{0.5, 0, 10 * tol}, {0.7, 10 * tol, 0}, {0.9, 0, 0}}, true},
        {"stretch with a sample off", {{0.5, 0, 0}, {0.7, 11 * tol, 0}, {0.9, 0, 0}}, false},
        {"stretch running past the end", {{1.5, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}, false},
        {"two samples inside: no middle to test", {{0.5, 0, 0}, {0.9, 0, 0}}, false},
        {"two samples: ends alone", {{2, 0, 0}, {0, 0, 0}}, true},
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

TEST(ContainsEquivalentBranch, MiddleSampleMustLieOnTheExistingCurve) {
    // The upper half circle, interval [0, pi].
    const double pi = std::numbers::pi;
    // Runs from (1, 0, 0) over (0, 1, 0) to (-1, 0, 0). The lower half shares both ends, so the
    // middle sample is what tells the two apart.
    SurfaceIntersectionBranch upper{TrimmedCurve{Circle{Plane{Frame::xyz()}, 1.0}, {{0.0}, {pi}}},
                                    {},
                                    any_pcurve,
                                    any_pcurve};
    upper.samples = samples_through(circle_points(0.0, pi, 8));
    std::vector<SurfaceSurfaceIntersection> items{upper};
    struct Row {
        std::string name;
        std::vector<Point3> points;
        bool equivalent;
    };
    // Five samples backwards over the upper half. Index 2 is the top, (0, 1, 0), and moving it to
    // (0, 0.9, 0) puts it 0.1 inside the circle while the ends still match.
    std::vector<Point3> sagging = circle_points(pi, 0.0, 4);
    sagging[2] = {0, 0.9, 0};
    const Row rows[] = {
        // The lower half joins the same two points: both are kept.
        {"two half circles", circle_points(pi, 2 * pi, 8), false},
        {"one half circle again, sampled otherwise", circle_points(pi, 0.0, 5), true},
        {"middle off by 0.1", sagging, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(contains_equivalent_branch(items, samples_through(row.points), tol), row.equivalent);
    }
    // Within the existing branch's deviation the sagging middle still lies
    // on it.
    upper.deviation = 0.1;
    // items holds a copy made before the deviation was set, so a new list is needed for the change
    // to be seen. The allowance grows to 0.1 plus the tolerance term, which just takes in the
    // sagging middle.
    const std::vector<SurfaceSurfaceIntersection> loose{upper};
    EXPECT_TRUE(contains_equivalent_branch(loose, samples_through(sagging), tol));
}

TEST(ContainsEquivalentBranch, PassesOverPointsCoincidencesAndEmptyBranches) {
    const std::vector<SurfaceSurfaceIntersection> items{
        SurfaceSurfacePoint{{0, 0, 0}, {}, {}, 0.0, true},
        SurfaceSurfaceCoincident{},
        branch_through({}),
    };
    // Both samples sit exactly on the stored point, yet a point is not a branch and must not count
    // as a match.
    EXPECT_FALSE(contains_equivalent_branch(items, samples_through({{0, 0, 0}, {0, 0, 0}}), tol));
    EXPECT_FALSE(contains_equivalent_branch({}, samples_through({{0, 0, 0}, {1, 0, 0}}), tol));
}

// A branch traced through a stretch that an earlier trace covered only in
// part replaces it; branches that stray off it, and two-sample branches,
// stay.
TEST(DropBranchesAlong, RemovesTheBranchesItsCurveRepeats) {
    const double pi = std::numbers::pi;
    // The full circle starts and ends at (1, 0, 0), so its ends say nothing about which arcs it
    // covers; the arcs below have to be tested against the curve itself.
    SurfaceIntersectionBranch whole{TrimmedCurve{Circle{Plane{Frame::xyz()}, 1.0}, {{0.0}, {2.0 * pi}}},
                                    {},
                                    any_pcurve,
                                    any_pcurve};
    whole.samples = samples_through(circle_points(0.0, 2.0 * pi, 16));
    // Samples at the angles 1, 1.25, 1.5, 1.75 and 2. The middle one is moved to (0, 1.1, 0),
    // about 0.1 outside the circle, and this single stray sample must save the branch.
    std::vector<Point3> bulging = circle_points(1.0, 2.0, 4);
    bulging[2] = {0, 1.1, 0};
    // The arcs from 1 to 2 and from 5 to 6 lie on the circle with more than two samples and are to
    // be dropped. The straight branch touches the circle at (1, 0, 0) alone, and the arc from 3 to
    // 3.5 has n + 1 = 2 samples, too few to judge by.
    std::vector<SurfaceSurfaceIntersection> items{
        branch_through({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),  branch_through(circle_points(1.0, 2.0, 4)),
        SurfaceSurfacePoint{{1, 0, 0}, {}, {}, 0.0, false}, branch_through(bulging),
        branch_through(circle_points(3.0, 3.5, 1)),         branch_through(circle_points(5.0, 6.0, 6)),
    };
    drop_branches_along(items, whole, tol);
    ASSERT_EQ(items.size(), 4U);
    // The survivors keep their relative order, so they can be told apart by position: the straight
    // branch, the point, the bulging arc known by its y of 1.1, and the two-sample arc.
    EXPECT_EQ(items[0].get_if<SurfaceIntersectionBranch>()->samples.size(), 3U);
    EXPECT_NE(items[1].get_if<SurfaceSurfacePoint>(), nullptr);
    EXPECT_EQ(items[2].get_if<SurfaceIntersectionBranch>()->samples[2].point.y, 1.1);
    EXPECT_EQ(items[3].get_if<SurfaceIntersectionBranch>()->samples.size(), 2U);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
