#pragma once

#include <vector>

#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/surface_intersection_branch.h"
#include "geometry/dim3/intersections/trace_state.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// The answer of a seed search over two NURBS surfaces: start points for the
// tracer, the branches the search finished itself (tangential contact with
// a plane), why the answer may be partial, and whether a boundary curve of
// one surface was found lying on the other.
struct SurfaceSeeds {
    // In the order found, without repeats.
    std::vector<TraceState> seeds;
    std::vector<SurfaceIntersectionBranch> branches;
    IncompleteReasons incomplete;
    // Some boundary curve-surface intersection reported an overlap.
    bool boundary_overlap = false;

    friend bool operator==(const SurfaceSeeds&, const SurfaceSeeds&) = default;
};

// Drops every seed that repeats an earlier kept one, keeping the order: its
// parameters (u_a, v_a, u_b, v_b) lie within 10 step_tolerance of the kept
// seed's, or its point within linear_tolerance (mm) of the kept point (so
// seeds on both sides of a closed surface's seam are one). A NaN distance
// never makes a repeat.
void dedup_seeds(std::vector<TraceState>& seeds, double linear_tolerance, double step_tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
