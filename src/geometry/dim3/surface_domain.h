#pragma once

#include <limits>
#include <numbers>

#include "geometry/interval.h"

namespace vorel::geometry::dim3 {

// The natural parameter ranges of a surface, each (start, end); an unbounded
// direction is (-infinity, +infinity).
struct SurfaceDomain {
    Interval u;
    Interval v;

    friend constexpr bool operator==(const SurfaceDomain&, const SurfaceDomain&) = default;
};

// (-infinity, +infinity).
[[nodiscard]] constexpr Interval unbounded_range() {
    return {{-std::numeric_limits<double>::infinity()}, {std::numeric_limits<double>::infinity()}};
}

// [0, 2pi], one turn of an angle.
[[nodiscard]] constexpr Interval full_turn_range() { return {{0.0}, {2.0 * std::numbers::pi}}; }

}  // namespace vorel::geometry::dim3
