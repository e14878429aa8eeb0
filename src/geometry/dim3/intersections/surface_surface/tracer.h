#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_surface/parameter_tangent.h"
#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/nurbs/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// How one marching direction ended.
enum class TraceEnd : std::uint8_t {
    // Left the domain of a surface where it does not wrap, or found no way on
    // at the boundary (standing on a bound whose row collapses to a point, a
    // sphere's pole, included): a normal end.
    Boundary = 0,
    // Came back to the seed.
    Closed = 1,
    // The step fell below the minimum, the march made no progress off a
    // collapsed bound and away from the boundary, or the tangent was lost at
    // a new point.
    Stalled = 2,
    // `max_trace_points` steps were taken.
    Budget = 3,
};

// The points of one marching direction, the seed first, and how it ended.
struct DirectionTrace {
    std::vector<TraceState> points;
    TraceEnd end = TraceEnd::Boundary;
};

// The trace of one seed: the points from the end reached backwards to the
// end reached forwards, the reasons of abnormal ends (TraceStalled,
// TraceIncomplete) and whether the trace is a closed loop.
struct SeedTrace {
    std::vector<TraceState> points;
    IncompleteReasons incomplete;
    bool closed = false;
};

// Marches from `seed` along `tangent` (a unit direction in the joint
// parameter space) over the two NURBS surfaces: predictor steps in
// [min_step, max_step] corrected by a damped Newton method onto the
// intersection, landing on domain boundaries, wrapping across the seams of
// closed directions (`closed_period` with `linear_tolerance`) and detecting
// the return to the seed. At most `max_trace_points` points follow the
// seed. The options are expected valid; a NaN among them ends the march.
[[nodiscard]] DirectionTrace trace_direction(const nurbs::NurbsSurface& surface_a, const nurbs::NurbsSurface& surface_b,
                                             const TraceState& seed, const ParameterVector& tangent,
                                             const IntersectionOptions& options);

// Traces the intersection curve through `seed` in both directions (forward
// only when the forward march closes the loop) and joins the two marches
// without repeated points; an open trace's end that stands on one bound of
// a domain that does not wrap is settled onto the section's crossing of
// that row. Absent when `parameter_tangent` finds no direction at the seed.
[[nodiscard]] std::optional<SeedTrace> trace_from_seed(const nurbs::NurbsSurface& surface_a,
                                                       const nurbs::NurbsSurface& surface_b, const TraceState& seed,
                                                       const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
