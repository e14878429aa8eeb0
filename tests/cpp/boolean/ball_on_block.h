#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/dim3/frame.h"
#include "geometry/point3.h"

namespace vorel::test_scenes {

// A coordinate of a corner or an edge of a block from the origin, 0 or the
// block's size, moved d into the block.
inline double moved_in(double c, double d) { return c == 0.0 ? c + d : c - d; }

// The centre of a ball on the corner `corner` of a block at the origin,
// moved d along the corner's diagonal into the block.
inline geometry::Point3 ball_on_corner_centre(const geometry::Point3& corner, double d) {
    return {moved_in(corner.x, d), moved_in(corner.y, d), moved_in(corner.z, d)};
}

// The volume of the part of a unit ball inside the block when its centre
// lies d inside a corner along the diagonal: the octant beyond three planes
// d off the centre, pi/6 + 3 pi d / 4 + 3 d^2 (the next term, d^3, is below
// 1e-15 for the offsets the tests take).
inline double ball_on_corner_inside(double d) { return std::numbers::pi / 6 + 0.75 * std::numbers::pi * d + 3 * d * d; }

// The volume of the part of a unit ball inside the block [0, 2]^3 when its
// centre lies at y = 1.1 on an edge along y, moved d into the block from
// both sides at the edge: the quarter beyond two planes d off the centre,
// less what lies beyond y = 2, 0.9 off the centre. That is a quarter of the
// ball less its cap of height 0.1, plus d times the two half slices at the
// sides (pi less the unit disc's segment beyond 0.9), plus d^2 times the
// length 1.9 of the edge inside the ball (the next term, of d^3, is below
// 1e-15 for the offsets the tests take).
inline double ball_on_edge_inside(double d) {
    constexpr double pi = std::numbers::pi;
    const double quarter = (4 * pi / 3 - pi * 0.01 * 2.9 / 3) / 4;
    const double segment = std::acos(0.9) - 0.9 * std::sqrt(0.19);
    return quarter + (pi - segment) * d + 1.9 * d * d;
}

// Frames of a ball centred at `centre`, its pole axis along x, y or z: along
// each edge of a corner of an axis-aligned block.
inline std::array<std::pair<const char*, geometry::dim3::Frame>, 3> ball_frames_along_axes(
    const geometry::Point3& centre) {
    using geometry::dim3::Frame;
    return {{
        {"poles along x", Frame::from_xy(centre, {0, 1, 0}, {0, 0, 1})},
        {"poles along y", Frame::from_xy(centre, {0, 0, 1}, {1, 0, 0})},
        {"poles along z", Frame::from_xy(centre, {1, 0, 0}, {0, 1, 0})},
    }};
}

}  // namespace vorel::test_scenes
