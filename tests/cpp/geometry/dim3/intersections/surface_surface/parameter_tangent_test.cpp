#include "geometry/dim3/intersections/surface_surface/parameter_tangent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "trace_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using fixtures::pi;

TEST(MapTangent, SolvesTheNormalEquations) {
    const auto exact = map_tangent({1, 0, 0}, {0, 2, 0}, {1, 1, 0});
    ASSERT_TRUE(exact.has_value());
    EXPECT_DOUBLE_EQ(exact->x, 1.0);
    EXPECT_DOUBLE_EQ(exact->y, 0.5);
    // A direction off the tangent plane maps to its projection.
    const auto projected = map_tangent({1, 0, 0}, {0, 1, 0}, {0.6, 0, 0.8});
    ASSERT_TRUE(projected.has_value());
    EXPECT_DOUBLE_EQ(projected->x, 0.6);
    EXPECT_DOUBLE_EQ(projected->y, 0.0);
    // |su . sv| = 10 > |su . su| = 1: the rows are swapped for the pivot.
    const auto pivoted = map_tangent({1, 0, 0}, {10, 1, 0}, {32, 3, 0});
    ASSERT_TRUE(pivoted.has_value());
    EXPECT_DOUBLE_EQ(pivoted->x, 2.0);
    EXPECT_DOUBLE_EQ(pivoted->y, 3.0);
    // Parallel partials leave the normal matrix singular.
    EXPECT_FALSE(map_tangent({1, 0, 0}, {2, 0, 0}, {1, 0, 0}).has_value());
}

TEST(ParameterTangent, FollowsTheCrossProductOfTheNormals) {
    // z = 0 (normal +z, (u, v) = (x, y)) against x = 0.5 (normal +x, (u, v) =
    // (y, z)): N_a x N_b = +y, which is +v on the first and +u on the second.
    const auto a = fixtures::nurbs_of(fixtures::plane_at_height(0).to_nurbs_over(0, 1, 0, 1));
    const auto b = fixtures::nurbs_of(fixtures::plane_x_half().to_nurbs_over(-1, 2, -1, 1));
    const TraceState state{0.5, 0.5, 0.5, 0.0, {0.5, 0.5, 0.0}, 0.0};
    const auto tangent = parameter_tangent(a, b, state, 1e-10, 1e-8);
    ASSERT_TRUE(tangent.has_value());
    const double r = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR((*tangent)[0], 0.0, 1e-15);
    EXPECT_NEAR((*tangent)[1], r, 1e-15);
    EXPECT_NEAR((*tangent)[2], r, 1e-15);
    EXPECT_NEAR((*tangent)[3], 0.0, 1e-15);
    // Swapping the surfaces reverses the sense.
    const TraceState swapped{0.5, 0.0, 0.5, 0.5, {0.5, 0.5, 0.0}, 0.0};
    const auto reversed = parameter_tangent(b, a, swapped, 1e-10, 1e-8);
    ASSERT_TRUE(reversed.has_value());
    EXPECT_NEAR((*reversed)[0], -r, 1e-15);
    EXPECT_NEAR((*reversed)[3], -r, 1e-15);
}

TEST(ParameterTangent, HasNoneWhereTheCurveHasNoDirection) {
    const auto plane = fixtures::nurbs_of(fixtures::plane_at_height(0).to_nurbs_over(-2, 2, -2, 2));
    // A cylinder of radius 1 along x resting on the plane along y = 0.
    const Cylinder resting{Frame{{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, 1.0};
    const auto cylinder = fixtures::nurbs_of(resting.to_nurbs_over(0, 2 * pi, -1, 1));
    const auto sphere = fixtures::nurbs_sphere();
    const auto table = fixtures::nurbs_of(fixtures::plane_at_height(1).to_nurbs_over(-2, 2, -2, 2));
    struct Row {
        const char* name;
        const nurbs::NurbsSurface* a;
        const nurbs::NurbsSurface* b;
        Point3 at;
    };
    const Row rows[] = {
        {"TangentialContact", &plane, &cylinder, {0.3, 0, 0}},
        // The north pole of the NURBS sphere is a collapsed row: no normal.
        {"CollapsedRow", &sphere, &table, {0, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TraceState state = fixtures::seed_at(*row.a, *row.b, row.at);
        ASSERT_LE(state.gap, 1e-9);
        EXPECT_FALSE(parameter_tangent(*row.a, *row.b, state, 1e-10, 1e-8).has_value());
    }
    // Planes over a parameter square of side 1e-12: the curve moves 1e12 mm
    // per parameter unit, so its parameter velocity is below the step
    // tolerance.
    const auto tiny_floor = nurbs::fixtures::surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {1, 1, 1, 1},
                                                     2, 2, {0, 0, 1e-12, 1e-12}, {0, 0, 1e-12, 1e-12});
    const auto tiny_wall = nurbs::fixtures::surface(1, 1, {{0.5, 0, -1}, {0.5, 1, -1}, {0.5, 0, 1}, {0.5, 1, 1}},
                                                    {1, 1, 1, 1}, 2, 2, {0, 0, 1e-12, 1e-12}, {0, 0, 1e-12, 1e-12});
    const TraceState on_tiny{0.5e-12, 0.5e-12, 0.5e-12, 0.5e-12, {0.5, 0.5, 0}, 0.0};
    EXPECT_FALSE(parameter_tangent(tiny_floor, tiny_wall, on_tiny, 1e-10, 1e-8).has_value());
    EXPECT_TRUE(parameter_tangent(tiny_floor, tiny_wall, on_tiny, 1e-13, 1e-8).has_value());

    const TraceState nan_state{std::nan(""), 0.0, 0.0, 0.0, {}, 0.0};
    EXPECT_FALSE(parameter_tangent(plane, cylinder, nan_state, 1e-10, 1e-8).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
