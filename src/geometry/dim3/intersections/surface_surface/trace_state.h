#pragma once

#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// One point of a surface-surface trace, and the record of a seed: the
// parameters on both surfaces (in the caller's surface order), the midpoint
// of the two surface points and their distance. Eight doubles in this order.
struct TraceState {
    // (u, v) on the first surface.
    double u_a = 0.0;
    double v_a = 0.0;
    // (u, v) on the second surface.
    double u_b = 0.0;
    double v_b = 0.0;
    // Midpoint of the two surface points.
    Point3 point;
    // Distance (mm) between the two surface points.
    double gap = 0.0;

    friend constexpr bool operator==(const TraceState&, const TraceState&) = default;
};

static_assert(sizeof(TraceState) == 8 * sizeof(double), "a trace state is eight packed doubles");

// The Euclidean distance of the four parameter differences (u_a, v_a, u_b,
// v_b) of two states: their distance in the joint parameter space.
[[nodiscard]] double parameter_distance(const TraceState& a, const TraceState& b);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
