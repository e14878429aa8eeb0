#pragma once

#include <cstdint>

namespace vorel::builders::blend {

// Which of the two blends a stage builds; the amount beside it is the
// chamfer's distance or the fillet's radius (mm).
enum class BlendKind : std::uint8_t {
    // A chamfer: flat cuts at a distance.
    Bevel = 0,
    // A fillet: circular arcs of a radius.
    Round = 1,
};

}  // namespace vorel::builders::blend
