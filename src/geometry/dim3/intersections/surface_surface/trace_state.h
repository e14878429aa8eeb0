#pragma once

#include "geometry/dim3/intersections/trace_state.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// The seed stage and the tracer share one record of a trace point.
using intersections::TraceState;

static_assert(sizeof(TraceState) == 8 * sizeof(double), "a trace state is eight packed doubles");

// The Euclidean distance of the four parameter differences (u_a, v_a, u_b,
// v_b) of two states: their distance in the joint parameter space.
[[nodiscard]] double parameter_distance(const TraceState& a, const TraceState& b);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
