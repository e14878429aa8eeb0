#pragma once

#include <array>
#include <cstddef>

#include "geometry/point3.h"
#include "support/check.h"

namespace vorel::geometry::dim3::intersections {

// One point of a surface-surface trace, and the record of a seed from which
// a trace starts. Parameters always follow the caller's order of the two
// surfaces, whichever of them a search handled first.
struct TraceState {
    // (u, v) on the first surface.
    double u_a = 0.0;
    double v_a = 0.0;
    // (u, v) on the second surface.
    double u_b = 0.0;
    double v_b = 0.0;
    // The midpoint of the two surface points (mm).
    Point3 point;
    // The distance (mm) between the two surface points.
    double gap = 0.0;

    // The parameters by index: u_a, v_a, u_b, v_b for 0 to 3.
    [[nodiscard]] double& parameter(std::size_t index) {
        VOREL_CHECK(index < 4, "a trace state has four parameters");
        const std::array<double*, 4> slots{&u_a, &v_a, &u_b, &v_b};
        return *slots.at(index);
    }
    [[nodiscard]] double parameter(std::size_t index) const {
        VOREL_CHECK(index < 4, "a trace state has four parameters");
        const std::array<const double*, 4> slots{&u_a, &v_a, &u_b, &v_b};
        return *slots.at(index);
    }

    friend constexpr bool operator==(const TraceState&, const TraceState&) = default;
};

}  // namespace vorel::geometry::dim3::intersections
