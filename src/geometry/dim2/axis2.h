#pragma once

#include <cstdint>

namespace vorel::geometry::dim2 {

// A parameter direction of a face's domain: the direction in which a loop
// wraps around a periodic face.
enum class Axis2 : std::uint8_t {
    U,
    V,
};

}  // namespace vorel::geometry::dim2
