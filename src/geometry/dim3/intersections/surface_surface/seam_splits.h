#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// Per trace parameter (u_a, v_a, u_b, v_b): the knot domain of a direction
// in which the surface closes on a seam without wrapping (its two domain
// edges meet, yet the surface reports no period: a wall lofted or swept
// round a closed section), absent for every other direction.
struct SeamDomains {
    std::array<std::optional<std::pair<double, double>>, 4> domain{};

    [[nodiscard]] bool has_any() const;
};

// The seams of `a` and `b` (the surfaces a section lies on) found on their
// NURBS forms `nurbs_a` and `nurbs_b`, the forms the tracer marches on;
// `closed_period` with `tolerance` (mm) tells that a direction closes.
// Only a surface that is its own NURBS form counts: the trace's parameters
// are then its own.
[[nodiscard]] SeamDomains seam_domains(const Surface& a, const Surface& b, const nurbs::NurbsSurface& nurbs_a,
                                       const nurbs::NurbsSurface& nurbs_b, double tolerance);

// Whether a seam parameter of `state` lies within the share of its domain's
// width from an end at which `split_at_seams` takes a point as on the seam.
[[nodiscard]] bool lies_on_seam(const TraceState& state, const SeamDomains& seams);

// The pieces of a trace between its crossings of the seams in `seams`.
// The tracer wraps a parameter at such a seam to the other end of its
// domain, so the crossing shows as two neighbouring points a half domain or
// more apart, one of them on the seam; that point ends the piece before the
// crossing with the seam's value on that side and starts the piece after it
// with the value on the other side. A closed trace is first turned to start
// at a crossing, so that its pieces run from seam to seam; one that crosses
// the seam only once is cut again at its middle point, so that no piece
// closes on itself. Absent when the
// trace crosses no seam, or when a crossing has neither neighbour on the
// seam (the section cannot be split there exactly).
[[nodiscard]] std::optional<std::vector<std::vector<TraceState>>> split_at_seams(std::vector<TraceState> points,
                                                                                 bool closed, const SeamDomains& seams,
                                                                                 double linear_tolerance);

// The seam ends of `pieces` (as `split_at_seams` cut them) moved onto the
// section exactly: a crossing point keeps the trace's gap between the
// surfaces (up to the fit tolerance), which along the seam can put it
// farther from the crossing of the seam's edge with the other surface than
// the two are merged; the seam parameter held, the other three solve
// S_a = S_b by Newton's method. An end that does not settle within
// `reach` (mm) of where it was, or on which more than one seam parameter
// is held, stays as it is.
void settle_seam_ends(std::vector<std::vector<TraceState>>& pieces, const SeamDomains& seams,
                      const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, double reach);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
