#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/fitting/synchronized_nurbs_fit.h"
#include "geometry/dim3/intersections/trace_state.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// A section fitted piece by piece through points that lie on both surfaces,
// with the points to check it against: every trace point and every point
// added where a piece strayed, in the order of their parameters on the fit.
struct HermiteSectionFit {
    SynchronizedNurbsFit fit;
    std::vector<TraceState> samples;
    std::vector<double> parameters;
};

// The quintic Hermite curves through some of `points` (a trace settled on
// both surfaces, its (u, v) unwrapped; a closed trace repeats its first point
// last, moved by whole periods in (u, v)): at each node the 3D curve takes
// the section's exact tangent and curvature (from both surfaces' first and
// second derivatives) and each pcurve the matching first and second
// derivatives in its (u, v), all three on one parameter proportional to the
// section's length, so that they stay together between the nodes. The fit
// starts from every few trace points and halves the pieces that stray
// beyond `goal` (mm) at their quarter points, at the trace point in their
// middle or, between neighbouring trace points, at a point settled on both
// surfaces, for a bounded number of passes and points: the error falls
// with the sixth power of a piece's length, so few pieces reach a tight
// goal. Where the section crosses a knot line of a NURBS surface (across
// which its derivatives jump) a point settled on that line becomes a node,
// each piece taking the derivatives of its own side there. Absent for
// surfaces without second derivatives (`has_surface_jet`) and where a point
// has no tangent: the normals parallel (a tangency), a
// collapsed row, or a tangent that runs against the trace.
[[nodiscard]] std::optional<HermiteSectionFit> hermite_section_fit(const Surface& surface_a, const Surface& surface_b,
                                                                   std::span<const TraceState> points, bool closed,
                                                                   double goal);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
