/*
 * Checks two helpers of the trihedral corner against known answers: solve_planes, which intersects
 * three planes given by normals and offsets, and any_perpendicular, which picks a unit vector
 * square to its input. The plane cases start from a chosen point and derive the offsets from it,
 * so the answer is known before the solver runs. Two failures are kept apart: a singular system
 * returns no value, while a wrong number of planes or offsets throws.
 */
#include "blend/vertex/trihedral.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "support/check.h"

namespace vorel::builders::blend::vertex::trihedral {
namespace {

using geometry::Point3;
using geometry::Vector3;

struct PlanesCase {
    const char* name;
    std::array<Vector3, 3> normals;
    Point3 solution;
};

TEST(SolvePlanes, FindsThePointOnAllThreePlanes) {
    const std::vector<PlanesCase> cases{
        {"coordinate planes", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1.5, -2.0, 0.25}},
        {"unnormalised and skew", {{{2, 1, 0}, {0, -3, 1}, {1, 1, 1}}}, {-4.0, 7.5, 3.0}},
        {"a box corner's outward normals", {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.5, 0.5, 0.5}},
        {"nearly parallel", {{{1, 0, 0}, {1, 1e-6, 0}, {0, 0, 1}}}, {2.0, 3.0, -1.0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Vector3 x{row.solution.x, row.solution.y, row.solution.z};
        // The offsets put the chosen point on all three planes: for the skew row they are -8 + 7.5
        // = -0.5, -22.5 + 3 = -19.5 and -4 + 7.5 + 3 = 6.5.
        const std::array<double, 3> offsets{dot(row.normals[0], x), dot(row.normals[1], x), dot(row.normals[2], x)};
        const auto found = solve_planes(row.normals, offsets);
        ASSERT_TRUE(found.has_value());
        // The residual of each plane equation is what must vanish; the
        // nearly parallel pair loses digits in the point itself.
        for (int k = 0; k < 3; ++k) {
            const Vector3 p{found->x, found->y, found->z};
            EXPECT_NEAR(dot(row.normals[k], p), offsets[k], 1e-9);
        }
        // In the nearly parallel row an error e in the second offset moves y by e / 1e-6, hence
        // the wider bound on the point.
        EXPECT_NEAR(geometry::distance(*found, row.solution), 0.0, 1e-5);
    }
}

TEST(SolvePlanes, NoneOnlyForAnExactlySingularSystem) {
    // With these offsets the first two systems are consistent (x = 1 with 2x = 2; x = 1, y = 2
    // with x + y = 3) and hold a whole line of points, yet must give none.
    const std::array<double, 3> offsets{1.0, 2.0, 3.0};
    const std::array<Vector3, 3> parallel{{{1, 0, 0}, {2, 0, 0}, {0, 1, 0}}};
    const std::array<Vector3, 3> coplanar{{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
    const std::array<Vector3, 3> zero{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
    EXPECT_FALSE(solve_planes(parallel, offsets).has_value());
    EXPECT_FALSE(solve_planes(coplanar, offsets).has_value());
    EXPECT_FALSE(solve_planes(zero, offsets).has_value());
    // A tiny but non-zero determinant still gives a point.
    const std::array<Vector3, 3> tiny{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-300}}};
    // Here z is 3 / 1e-300 = 3e300, which a double still holds, so a threshold on the determinant
    // would wrongly refuse it.
    EXPECT_TRUE(solve_planes(tiny, offsets).has_value());
}

TEST(SolvePlanes, FewerThanThreePlanesIsAnInternalFailure) {
    const std::array<Vector3, 2> two{{{1, 0, 0}, {0, 1, 0}}};
    const std::array<Vector3, 3> three{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const std::array<double, 2> two_offsets{1.0, 2.0};
    const std::array<double, 3> three_offsets{1.0, 2.0, 3.0};
    EXPECT_THROW((void)solve_planes(two, three_offsets), support::InternalFailure);
    EXPECT_THROW((void)solve_planes(three, two_offsets), support::InternalFailure);
}

TEST(AnyPerpendicular, GivesAUnitVectorSquareToTheInput) {
    struct Case {
        const char* name;
        Vector3 v;
        Vector3 expected;
    };
    const std::vector<Case> exact{
        {"x axis", {1, 0, 0}, {0, 1, 0}},
        {"z axis", {0, 0, 1}, {1, 0, 0}},
        {"long y axis", {0, 5, 0}, {1, 0, 0}},
        {"negative x axis", {-3, 0, 0}, {0, 1, 0}},
    };
    for (const auto& row : exact) {
        SCOPED_TRACE(row.name);
        const Vector3 found = any_perpendicular(row.v);
        EXPECT_NEAR(geometry::distance(Point3{} + found, Point3{} + row.expected), 0.0, 1e-15);
    }
    for (const Vector3 v :
         {Vector3{1, 1, 1}, Vector3{0.95, 0.1, -0.2}, Vector3{-1e-8, 3e-9, 2e-9}, Vector3{1e8, -2e8, 5e7}}) {
        const Vector3 found = any_perpendicular(v);
        EXPECT_NEAR(found.length(), 1.0, 1e-15);
        // Divided by the length, the dot product is the cosine of the angle, so one bound serves
        // both tiny and huge inputs.
        EXPECT_NEAR(dot(found, v) / v.length(), 0.0, 1e-15);
    }
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::trihedral
