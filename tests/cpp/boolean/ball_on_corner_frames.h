#pragma once

#include <array>
#include <numbers>
#include <utility>

#include "geometry/dim3/frame.h"
#include "geometry/point3.h"

namespace vorel::test_scenes {

// The centre of a ball on the corner `corner` of the block [0, 2]^3, moved
// d along the corner's diagonal into the block.
inline geometry::Point3 ball_on_corner_centre(const geometry::Point3& corner, double d) {
    const auto inward = [d](double c) { return c == 0.0 ? c + d : c - d; };
    return {inward(corner.x), inward(corner.y), inward(corner.z)};
}

// The volume of the part of a unit ball inside the block when its centre
// lies d inside a corner along the diagonal: the octant beyond three planes
// d off the centre, pi/6 + 3 pi d / 4 + 3 d^2 (the next term, d^3, is below
// 1e-15 for the offsets the tests take).
inline double ball_on_corner_inside(double d) { return std::numbers::pi / 6 + 0.75 * std::numbers::pi * d + 3 * d * d; }

// Frames of a ball centred at `centre`, its pole axis along x, y or z: along
// each edge of a corner of an axis-aligned block.
inline std::array<std::pair<const char*, geometry::dim3::Frame>, 3> ball_on_corner_frames(
    const geometry::Point3& centre) {
    using geometry::dim3::Frame;
    return {{
        {"poles along x", Frame::from_xy(centre, {0, 1, 0}, {0, 0, 1})},
        {"poles along y", Frame::from_xy(centre, {0, 0, 1}, {1, 0, 0})},
        {"poles along z", Frame::from_xy(centre, {1, 0, 0}, {0, 1, 0})},
    }};
}

}  // namespace vorel::test_scenes
