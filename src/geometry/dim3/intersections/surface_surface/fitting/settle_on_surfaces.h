#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/intersections/trace_state.h"
#include "geometry/dim3/surface.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// Whether the section of two surfaces of these kinds can be settled and
// followed exactly: planes, cylinders, cones, spheres, tori, surfaces
// turned from a line, circle or ellipse and the walls such a profile sweeps
// along a straight direction, whose points and first derivatives are closed
// forms smooth everywhere but at their collapsed rows (which the settling
// refuses).
[[nodiscard]] bool has_smooth_closed_form(const Surface& surface);

// The point of the section of `a` and `b` on the plane through
// `guess.point` normal to `direction` (a unit vector along the section),
// found by Newton's method on the surfaces themselves from the guess's
// parameters: a state whose gap (mm) is at most `tolerance` and whose
// point lies within `reach` (mm) of the guess, the parameters inside each
// surface's domain where it does not wrap. Absent when the iteration does
// not get there (a singular system near a collapsed row or a tangency, or
// a guess too far from the section).
[[nodiscard]] std::optional<TraceState> settled_on_surfaces(const Surface& a, const Surface& b, const TraceState& guess,
                                                            const Vector3& direction, double tolerance, double reach);

// As `settled_on_surfaces`, but on the row where parameter `index`
// (u_a, v_a, u_b, v_b for 0 to 3) equals `value` instead of on a plane: the
// point where the section crosses a knot line of a NURBS surface. The
// parameter is exactly `value` in the result.
[[nodiscard]] std::optional<TraceState> settled_on_row(const Surface& a, const Surface& b, const TraceState& guess,
                                                       std::size_t index, double value, double tolerance, double reach);

// The chord through the neighbours of point i of a trace: one neighbour at
// an open end, across the seam of a closed trace (whose last point repeats
// its first).
[[nodiscard]] Vector3 trace_heading(std::span<const TraceState> points, std::size_t i, bool closed);

// Every point of a trace settled on both surfaces along its heading, within
// `tolerance` (mm), and within `reach` (mm) of where it was or moved no
// farther across the section than a point within `reach` of both surfaces
// lies off it (about reach / sin of the angle between the normals, where
// the surfaces meet at a small angle); a closed trace's last point becomes
// its first again, moved in (u, v) by the whole periods it was unwrapped by.
// Absent when a point does not settle or its gap is not a finite number (a
// trace gone wrong stays as it was traced).
[[nodiscard]] std::optional<std::vector<TraceState>> settled_trace(const Surface& a, const Surface& b,
                                                                   std::span<const TraceState> points, bool closed,
                                                                   double tolerance, double reach);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
