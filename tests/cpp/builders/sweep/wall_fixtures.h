#pragma once

#include <gtest/gtest.h>

#include <array>

#include "builders/builder_fixtures.h"
#include "builders/sweep/wall_face.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

// Hand-made flat walls for the tests of the wall builders and the sewing.
namespace vorel::builders::sweep::fixtures {

using builders::fixtures::EditSession;
using geometry::Point2;
using geometry::Point3;

// The straight curve from `a` to `b`.
inline geometry::dim3::Curve straight(const Point3& a, const Point3& b) {
    const auto chord = b - a;
    return geometry::dim3::Line{{a, chord / chord.length()}, chord.length()};
}

// A quad wall through the corners `p` in loop order, with straight edges,
// on the plane of the first three corners, its parameter square the unit
// square; every cell descends from `source`.
inline WallFace flat_quad(EditSession& session, topology::EdgeKey source, const std::array<Point3, 4>& p) {
    const auto plane = geometry::dim3::Plane{geometry::dim3::Frame::from_xy(p[0], p[1] - p[0], p[3] - p[0])};
    auto wall = add_quad_wall(session.edit(), source, plane,
                              {straight(p[0], p[1]), straight(p[1], p[2]), straight(p[2], p[3]), straight(p[3], p[0])},
                              p, {Point2{0, 0}, Point2{1, 0}, Point2{1, 1}, Point2{0, 1}});
    EXPECT_TRUE(wall.has_value());
    return *wall;
}

// A free straight source edge for the origins of the walls.
inline topology::EdgeKey source_edge(EditSession& session) {
    return builders::fixtures::free_edge(session.edit(), {0, 0, -10}, {1, 0, -10});
}

}  // namespace vorel::builders::sweep::fixtures
