/*
 * Checks that triangles closing into a pocket on an edge to a pole leave a face mesh while the cap
 * beside them stays. One helper joins triangle lists over a fixed set of seven vertices, and the
 * table test compares what the removal leaves, and the count it returns, with each row. A second
 * test checks which pole points a sphere and a plane give.
 */
#include "tessellate/pole_pockets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"

namespace vorel::tessellate {
namespace {

using geometry::Point3;

// A cap around the pole (vertex 0) fanned onto a square rim 1-4, wound
// counter-clockwise seen from above.
const std::vector<std::uint32_t> cap{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
// A closed pocket on the pole, rim point 1 and two points 5 and 6 inside
// the cap: a tetrahedron that uses the edge from 1 to the pole once each
// way, as the cap does.
const std::vector<std::uint32_t> pocket{0, 1, 5, 0, 5, 6, 0, 6, 1, 1, 6, 5};
const Point3 pole{0.0, 0.0, 1.0};

// Lays down all seven positions whichever parts are given, so an index means the same point in
// every row; triangles follow the order of the parts.
FaceMesh mesh_of(const std::vector<std::vector<std::uint32_t>>& parts) {
    FaceMesh mesh;
    mesh.positions =
        {pole, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {-1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.3, 0.1, 0.7}, {0.3, -0.1, 0.7}};
    mesh.normals.assign(mesh.positions.size(), {0.0, 0.0, 1.0});
    for (const auto& part : parts) mesh.indices.insert(mesh.indices.end(), part.begin(), part.end());
    return mesh;
}

TEST(PolePockets, TakesOutAPocketHangingOffAnEdgeToThePole) {
    struct Row {
        std::string name;
        std::vector<std::vector<std::uint32_t>> parts;
        std::vector<Point3> poles;
        // Compared element by element, so surviving triangles must keep their order and their
        // winding.
        std::vector<std::uint32_t> left;
    };
    const std::vector<Row> rows{
        {"pocket after the cap", {cap, pocket}, {pole}, cap},
        {"pocket before the cap", {pocket, cap}, {pole}, cap},
        {"pole a rounding off the vertex", {cap, pocket}, {{0.0, 0.0, std::nextafter(1.0, 2.0)}}, cap},
        {"no pole at the fold",
         {cap, pocket},
         {{0.0, 0.0, -1.0}},
         [] {
             std::vector<std::uint32_t> all = cap;
             all.insert(all.end(), pocket.begin(), pocket.end());
             return all;
         }()},
        {"cap alone", {cap}, {pole}, cap},
        {"closed pocket alone", {pocket}, {pole}, pocket},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceMesh mesh = mesh_of(row.parts);
        const std::size_t before = mesh.indices.size() / 3;
        const std::size_t dropped = drop_pole_pockets(mesh, row.poles);
        EXPECT_EQ(mesh.indices, row.left);
        // With cap and pocket joined, 24 indices make 8 triangles; leaving the cap's 4 means 4
        // dropped, and rows left whole expect 0.
        EXPECT_EQ(dropped, before - row.left.size() / 3);
        // Vertices 5 and 6 stay in the mesh even when no triangle uses them, so indices need no
        // renumbering.
        EXPECT_EQ(mesh.positions.size(), 7u);
    }
}

TEST(PolePockets, PolesAreTheCollapsedRowsOfTheSupport) {
    const geometry::dim3::Sphere sphere{geometry::dim3::Frame::xyz(), 2.0};
    const auto poles = pole_points(geometry::dim3::Surface{sphere});
    // Stops here on a wrong count, since the next lines index both poles, the lower one first.
    ASSERT_EQ(poles.size(), 2u);
    EXPECT_NEAR(poles[0].z, -2.0, 1e-12);
    EXPECT_NEAR(poles[1].z, 2.0, 1e-12);
    for (const Point3& p : poles) EXPECT_NEAR(std::hypot(p.x, p.y), 0.0, 1e-12);
    EXPECT_TRUE(pole_points(geometry::dim3::Surface{geometry::dim3::Plane{geometry::dim3::Frame::xyz()}}).empty());
}

}  // namespace
}  // namespace vorel::tessellate
