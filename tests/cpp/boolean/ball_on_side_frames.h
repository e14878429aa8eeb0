#pragma once

#include <array>
#include <cmath>
#include <utility>

#include "geometry/dim3/frame.h"

namespace vorel::test_scenes {

// Frames of a ball of radius 0.5 centred d off the side x = 0 of the block
// [0, 2]^3, its pole axis lying in a plane parallel to that side: along y,
// along z, and turned in the side, off the block's axes.
inline std::array<std::pair<const char*, geometry::dim3::Frame>, 3> ball_on_side_frames(double d) {
    using geometry::dim3::Frame;
    return {{
        {"poles along y", Frame::from_xy({d, 1, 1}, {1, 0, 0}, {0, 0, 1})},
        {"poles along z", Frame::from_xy({d, 1, 1}, {1, 0, 0}, {0, 1, 0})},
        {"poles turned in the side", Frame::from_xy({d, 0.7, 1.2}, {0, std::cos(0.3), std::sin(0.3)}, {1, 0, 0})},
    }};
}

}  // namespace vorel::test_scenes
