#pragma once

#include <cstdint>

namespace vorel::geometry::dim3::intersections::surface_surface {

// One boundary of a surface's knot domain, by its one-byte code.
enum class BoundarySide : std::uint8_t {
    // u = u_min, running along v.
    UMin = 0,
    // u = u_max, running along v.
    UMax = 1,
    // v = v_min, running along u.
    VMin = 2,
    // v = v_max, running along u.
    VMax = 3,
};

}  // namespace vorel::geometry::dim3::intersections::surface_surface
