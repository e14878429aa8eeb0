/*
 * Checks how a surface's chart is divided into a triangle grid, from step lengths up to finished
 * meshes. The first tests take the step a surface itself calls for, then the step left once the
 * requested counts are applied, then the sag of a chord over that step. The later ones build whole
 * grids over a domain and check vertex and triangle counts, poles, seams and winding. Expected
 * values are worked out by hand from radii, periods and knots, so changing a fixture's numbers
 * means deriving its expectations again.
 */
#include "tessellate/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/surface.h"
#include "tessellate/tessellate_fixtures.h"

namespace vorel::tessellate {
namespace {

using geometry::Point3;
using geometry::dim3::Cone;
using geometry::dim3::Cylinder;
using geometry::dim3::Frame;
using geometry::dim3::Sphere;
using geometry::dim3::Surface;
using geometry::dim3::SurfaceDomain;
using geometry::dim3::Torus;

constexpr double pi = std::numbers::pi;
// As a step this means the direction needs no dividing, as along a cylinder's straight rulings. It
// equals itself, so rows holding it can still be compared exactly.
constexpr double infinity = std::numeric_limits<double>::infinity();

SurfaceDomain domain(double u0, double u1, double v0, double v1) { return {{{u0}, {u1}}, {{v0}, {v1}}}; }

// Integer division: one or two indices left over after the last whole triple would go uncounted.
std::size_t triangle_count(const FaceMesh& mesh) { return mesh.indices.size() / 3; }

// The control points lie in the plane z = 0 with u running fastest, and v is one linear span over
// [0, 1]. Needs more than degree_u + 1 knots, since the unsigned subtraction for the column count
// would otherwise wrap or leave no columns.
geometry::dim3::nurbs::NurbsSurface nurbs_with_u_knots(std::vector<double> knots_u, std::size_t degree_u) {
    namespace nurbs = geometry::dim3::nurbs;
    // Seven knots at degree 2 give 7 - 2 - 1 = 4 columns. This has to be read before knots_u is
    // moved from below.
    const std::size_t nu = knots_u.size() - degree_u - 1;
    std::vector<Point3> points;
    for (std::size_t j = 0; j < 2; ++j) {
        for (std::size_t i = 0; i < nu; ++i) points.push_back({static_cast<double>(i), static_cast<double>(j), 0.0});
    }
    const std::vector<double> weights(points.size(), 1.0);
    // The knots go in through unchecked because one row passes seven equal knots, which leave no
    // span of positive length.
    return nurbs::NurbsSurface::create(degree_u, 1, nurbs::ControlNet::from_cartesian(points, weights, nu, 2).value(),
                                       nurbs::KnotVector::unchecked(std::move(knots_u)),
                                       nurbs::KnotVector::unchecked({0, 0, 1, 1}))
        .value();
}

TEST(SupportSteps, FollowKnotSpansAndPeriods) {
    struct Row {
        std::string name;
        Surface surface;
        UvSteps steps;
    };
    // A periodic direction steps by an eighth of its period, 2 pi / 8 = pi / 4. A NURBS direction
    // steps by its knot span: 0, 1, 2 gives 1, and repeated knots add no span.
    const std::vector<Row> rows{
        {"plane", geometry::dim3::Plane{Frame::xyz()}, {infinity, infinity}},
        {"cylinder", Cylinder{Frame::xyz(), 2.0}, {pi / 4.0, infinity}},
        {"torus", Torus{Frame::xyz(), 3.0, 1.0}, {pi / 4.0, pi / 4.0}},
        {"nurbs with two spans", nurbs_with_u_knots({0, 0, 0, 1, 2, 2, 2}, 2), {1.0, 1.0}},
        {"nurbs with no span", nurbs_with_u_knots({0, 0, 0, 0, 0, 0, 0}, 2), {infinity, 1.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(support_steps(row.surface), row.steps);
    }
}

TEST(GridSteps, DivideEightSupportStepsByTheCountExceptOnLinearNurbs) {
    // Eight steps of pi / 4 over 64 make 2 pi / 64. These counts are powers of two, so the
    // division is exact and the test can compare without a tolerance.
    EXPECT_EQ(grid_steps(Cylinder{Frame::xyz(), 2.0}, {64, 32}), (UvSteps{2.0 * pi / 64.0, infinity}));
    // A count of 0 acts as 1, leaving the whole period as one step.
    EXPECT_EQ(grid_steps(Torus{Frame::xyz(), 3.0, 1.0}, {0, 4}), (UvSteps{2.0 * pi, pi / 2.0}));
    // Degree 2 along u, degree 1 along v.
    EXPECT_EQ(grid_steps(nurbs_with_u_knots({0, 0, 0, 1, 2, 2, 2}, 2), {4, 4}), (UvSteps{2.0, 1.0}));
}

TEST(GridSag, MeasuresTheChordOfOneGridStep) {
    const PlaneLoop square{{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    // A flat surface has no sag, yet the result is the small positive floor 1e-9 and not zero.
    EXPECT_EQ(grid_sag(geometry::dim3::Plane{Frame::xyz()}, square, {64, 32}), 1e-9);
    // On a cylinder of radius 2 the chord over 2pi/64 of u sags by
    // r (1 - cos(pi/64)); the v part is straight.
    const PlaneLoop band{{0, 0}, {2 * pi, 0}, {2 * pi, 1}, {0, 1}};
    EXPECT_NEAR(grid_sag(Cylinder{Frame::xyz(), 2.0}, band, {64, 32}), 2.0 * (1.0 - std::cos(pi / 64.0)), 1e-12);
    // A narrow polygon probes a chord of its own extent over the count.
    const PlaneLoop sliver{{0, 0}, {0.1, 0}, {0.1, 1}, {0, 1}};
    EXPECT_NEAR(grid_sag(Cylinder{Frame::xyz(), 2.0}, sliver, {1, 1}), 2.0 * (1.0 - std::cos(0.05)), 1e-12);
}

TEST(SurfaceGrid, CountsOfClosedAndCollapsedGrids) {
    struct Row {
        std::string name;
        Surface surface;
        SurfaceDomain domain;
        GridCounts counts;
        std::size_t vertices;
        std::size_t triangles;
    };
    // The cone's radius is 1 + v sin(pi / 4), which reaches zero at this v, about -1.414, so the
    // grid's first row collapses to one point.
    const double apex = -1.0 / std::sin(pi / 4.0);
    // A closed direction has as many vertex lines as steps, an open one has one more: the cylinder
    // just short of its period gives 9 x 3 = 27. A collapsed row is one vertex and halves the
    // triangles beside it: the sphere has 30 x 128 + 2 x 64 = 3968, the cone 8 x 4 + 1 = 33
    // vertices and 3 x 16 + 8 = 56 triangles.
    const std::vector<Row> rows{
        // 64 columns, rows 0 and 32 collapsed: 31 x 64 + 2.
        {"sphere", Sphere{Frame::xyz(), 1.5}, domain(0, 2 * pi, -pi / 2, pi / 2), {64, 32}, 1986, 3968},
        {"torus", Torus{Frame::xyz(), 3.0, 1.0}, domain(0, 2 * pi, 0, 2 * pi), {64, 32}, 2048, 4096},
        {"counts of 0 as 1", Torus{Frame::xyz(), 3.0, 1.0}, domain(0, 2 * pi, 0, 2 * pi), {0, 0}, 1, 2},
        {"short of a period", Cylinder{Frame::xyz(), 1.0}, domain(0, 2 * pi - 1e-6, 0, 1), {8, 2}, 27, 32},
        {"cone over its apex", Cone{Frame::xyz(), 1.0, pi / 4.0}, domain(0, 2 * pi, apex, 1.0), {8, 4}, 33, 56},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FaceMesh mesh = surface_grid_over_bounds(row.surface, row.domain, true, row.counts);
        EXPECT_EQ(mesh.positions.size(), row.vertices);
        EXPECT_EQ(mesh.normals.size(), row.vertices);
        EXPECT_EQ(triangle_count(mesh), row.triangles);
        // ASSERT ends the test at the first index out of range, so a broken grid does not report
        // thousands of them.
        for (std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size());
    }
}

TEST(SurfaceGrid, SphereGridLiesOnTheSphereAndFansAtThePoles) {
    const double r = 1.5;
    const FaceMesh mesh = surface_grid_over_bounds(Sphere{Frame::xyz(), r}, domain(0, 2 * pi, -pi / 2, pi / 2), true,
                                                   {64, 32});
    for (const Point3& p : mesh.positions) EXPECT_NEAR(geometry::distance(p, {0, 0, 0}), r, 1e-12);
    // Vertex 0 is the south pole and the last the north pole; each carries
    // one fan of 64 triangles.
    EXPECT_NEAR(mesh.positions.front().z, -r, 1e-12);
    EXPECT_NEAR(mesh.positions.back().z, r, 1e-12);
    const auto uses = [&](std::uint32_t vertex) {
        return std::count(mesh.indices.begin(), mesh.indices.end(), vertex);
    };
    EXPECT_EQ(uses(0), 64);
    EXPECT_EQ(uses(static_cast<std::uint32_t>(mesh.positions.size() - 1)), 64);
    fixtures::expect_wound_with_normals(mesh);
}

TEST(SurfaceGrid, ClosedTorusHasNoRepeatedSeamVertex) {
    const FaceMesh mesh = surface_grid_over_bounds(Torus{Frame::xyz(), 3.0, 1.0}, domain(0, 2 * pi, 0, 2 * pi), true,
                                                   {64, 32});
    // Points are compared after rounding to 1e-6, because a seam vertex computed at both 0 and 2
    // pi would differ in its last bits and pass for two points.
    std::set<std::tuple<long long, long long, long long>> cells;
    for (const Point3& p : mesh.positions) {
        cells.insert({std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)});
    }
    EXPECT_EQ(cells.size(), mesh.positions.size());
    // Every edge is shared by exactly two triangles: the grid closes both ways.
    for (const auto& [edge, uses] : fixtures::edge_uses(mesh)) EXPECT_EQ(uses, 2);
    fixtures::expect_wound_with_normals(mesh);
}

TEST(SurfaceGrid, ClearedOrientationTurnsTheGridOver) {
    const Surface cylinder = Cylinder{Frame::xyz(), 1.0};
    const FaceMesh kept = surface_grid_over_bounds(cylinder, domain(0, 2 * pi, 0, 1), true, {8, 2});
    FaceMesh turned = surface_grid_over_bounds(cylinder, domain(0, 2 * pi, 0, 1), false, {8, 2});
    // Without this check, an ignored flag together with a turn_over that did nothing would still
    // pass the comparison below.
    EXPECT_NE(turned, kept);
    turn_over(turned);
    EXPECT_EQ(turned, kept);
    fixtures::expect_wound_with_normals(kept);
}

}  // namespace
}  // namespace vorel::tessellate
