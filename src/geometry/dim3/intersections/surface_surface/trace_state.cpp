/*
 * Compares two trace states by their parameters alone, leaving out point and gap.
 */
#include "geometry/dim3/intersections/surface_surface/trace_state.h"

#include <cmath>

namespace vorel::geometry::dim3::intersections::surface_surface {

double parameter_distance(const TraceState& a, const TraceState& b) {
    // No period is taken off, so states on opposite sides of a seam count about a full period
    // apart.
    const double du_a = a.u_a - b.u_a;
    const double dv_a = a.v_a - b.v_a;
    const double du_b = a.u_b - b.u_b;
    const double dv_b = a.v_b - b.v_b;
    return std::sqrt(du_a * du_a + dv_a * dv_a + du_b * du_b + dv_b * dv_b);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
