/*
 * Checks that profile_axis_rows gives the profile parameters at which the curve of a surface of
 * revolution meets its axis, and an empty list when there is no such isolated parameter or the
 * input can't be searched. Small builders make the profiles, and two tables run them through the
 * same assertions.
 */
#include "geometry/dim3/profile_axis_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3 {
namespace {

constexpr double pi = std::numbers::pi;

// A half circle of `radius` from (c - radius Z) through (c + radius X) to
// (c + radius Z), as two rational quadratic quarters over [0, 1].
nurbs::NurbsCurve half_circle(const Point3& c, double radius) {
    // The middle weight of a quarter arc is cos 45°. For radius 1 the first quarter's midpoint has
    // x = (2w + 1) / (2 + 2w) = 0.7071, which is on the circle.
    const double w = std::sqrt(0.5);
    const double r = radius;
    return fixtures::nurbs_curve(2,
                                 {c + Vector3{0, 0, -r}, c + Vector3{r, 0, -r}, c + Vector3{r, 0, 0},
                                  c + Vector3{r, 0, r}, c + Vector3{0, 0, r}},
                                 {1, w, 1, w, 1}, {0, 0, 0, 0.5, 0.5, 1, 1, 1});
}

// The circle about `center` in the xz plane, starting towards +X.
Circle xz_circle(const Point3& center, double radius) {
    // Normal -Y with x along +X makes the angle turn towards +Z; at pi the point is center -
    // radius X.
    return {Plane{Frame::from_xz(center, Vector3{1, 0, 0}, Vector3{0, -1, 0})}, radius};
}

// The length serves as the line's scale, so t = 0 is a and t = 1 is b.
Line segment(const Point3& a, const Point3& b) { return {Axis::from_points(a, b), distance(a, b)}; }

const Axis z_axis{{0, 0, 0}, {0, 0, 1}};

std::vector<double> sorted_rows(const SurfaceOfRevolution& surface) {
    // Sorting lets the table compare by index without fixing the order in which rows are returned.
    std::vector<double> rows = profile_axis_rows(surface);
    std::ranges::sort(rows);
    return rows;
}

TEST(ProfileAxisRows, FindsWhereTheProfileMeetsTheAxis) {
    struct Row {
        const char* name;
        SurfaceOfRevolution surface;
        std::vector<double> expected;
    };
    const Row table[] = {
        {"half circle from pole to pole", {half_circle({0, 0, 0}, 1), z_axis}, {0, 1}},
        // The poles lie 10 mm from the axis origin, beyond its unit step.
        {"half circle of radius 10", {half_circle({0, 0, 0}, 10), z_axis}, {0, 1}},
        {"axis origin far below", {half_circle({0, 0, 0}, 10), {{0, 0, -300}, {0, 0, 1}}}, {0, 1}},
        {"axis origin far above, direction not unit", {half_circle({0, 0, 0}, 10), {{0, 0, 40}, {0, 0, -5}}}, {0, 1}},
        {"half circle off the world origin", {half_circle({5, -3, 7}, 2), {{5, -3, 7}, {0, 0, 1}}}, {0, 1}},
        {"line ending on the axis", {segment({1, 0, 0}, {0, 0, 1}), z_axis}, {1}},
        {"line across the axis", {segment({-1, 0, 0}, {1, 0, 2}), z_axis}, {0.5}},
        {"circle touching the axis", {xz_circle({1, 0, 5}, 1), z_axis}, {pi}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const std::vector<double> rows = sorted_rows(row.surface);
        // A duplicate row fails here too, and stopping keeps the loop from indexing past the
        // expected values.
        ASSERT_EQ(rows.size(), row.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i], row.expected[i], 1e-8);
            const Point3 p = row.surface.curve.point_at(rows[i]);
            // This complements the parameter check. The radius 10 half circle leaves the axis at
            // about 28 per unit of t, so distance is stricter there; the touching circle leaves it
            // as d²/2, so the parameter is.
            EXPECT_LE(distance(p, row.surface.axis.project(p)), 1e-8);
        }
    }
}

TEST(ProfileAxisRows, IgnoresCrossingsOutsideTheProfile) {
    struct Row {
        const char* name;
        SurfaceOfRevolution surface;
    };
    // The profile along the axis meets it at every parameter, yet no row is expected.
    const Row table[] = {
        // The line's extension meets the axis at t = -1, below the profile.
        {"line pointing away from the axis", {segment({1, 0, 0}, {2, 0, 1}), z_axis}},
        {"line that would reach the axis at t = 2", {segment({2, 0, 0}, {1, 0, 1}), z_axis}},
        {"circle away from the axis", {xz_circle({3, 0, 0}, 1), z_axis}},
        {"helix without NURBS form", {Helix{Frame::xyz(), 1.0, 0.5}, {{0, 0, 0}, {1, 0, 0}}}},
        {"profile along the axis", {segment({0, 0, 1}, {0, 0, 4}), z_axis}},
        {"axis without direction", {half_circle({0, 0, 0}, 1), {{0, 0, 0}, {0, 0, 0}}}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(profile_axis_rows(row.surface).empty());
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3
