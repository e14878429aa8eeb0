#pragma once

#include <algorithm>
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

// The area (mm^2) of the unit ball's slice x = s on the side y > s, z > s
// of its centre (|s| < 0.5): the disc of radius R = sqrt(1 - s^2) over that
// quadrant, int_s^b (sqrt(R^2 - y^2) - s) dy with b = sqrt(R^2 - s^2), and
// for s < 0 also the strip y > b, where the whole chord lies above z = s.
inline double corner_slice_area(double s) {
    const double r2 = 1 - s * s;
    const double r = std::sqrt(r2);
    // An antiderivative of sqrt(R^2 - y^2).
    const auto primitive = [&](double y) {
        return 0.5 * (y * std::sqrt(std::max(r2 - y * y, 0.0)) + r2 * std::asin(std::clamp(y / r, -1.0, 1.0)));
    };
    const double b = std::sqrt(r2 - s * s);
    const double strip = s < 0 ? 2 * (primitive(r) - primitive(b)) : 0.0;
    return primitive(b) - primitive(s) - s * (b - s) + strip;
}

// The volume (mm^3) of the unit ball beyond the three planes x, y, z = a of
// its centre's frame (|a| <= 1e-3): pi/6 at a = 0, and moving the planes by
// da sweeps three slices, so the derivative is -3 corner_slice_area(a). The
// slice area is smooth on each side of 0 (its strip grows as |s|^3 only for
// s < 0), so five-point Gauss-Legendre over [0, a] is exact to rounding. In
// series: pi/6 - 3 pi a / 4 + 3 a^2 + O(a^3).
inline double ball_beyond_corner_planes(double a) {
    constexpr std::array<std::pair<double, double>, 5> gauss = {{{-0.9061798459386640, 0.2369268850561891},
                                                                 {-0.5384693101056831, 0.4786286704993665},
                                                                 {0.0, 0.5688888888888889},
                                                                 {0.5384693101056831, 0.4786286704993665},
                                                                 {0.9061798459386640, 0.2369268850561891}}};
    double swept = 0.0;
    for (const auto& [x, w] : gauss) swept += w * corner_slice_area(0.5 * a * (1 + x));
    return std::numbers::pi / 6 - 3 * 0.5 * a * swept;
}

// The volume of the part of a unit ball inside the block when its centre
// lies d inside a corner along the diagonal (outside for d < 0): the ball
// beyond three planes -d off its centre.
inline double ball_on_corner_inside(double d) { return ball_beyond_corner_planes(-d); }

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
