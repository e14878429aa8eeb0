#pragma once

#include <optional>

#include "geometry/dim3/intersections/surface_surface/section_trace.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// A pcurve of `hermite_section_pcurve` and the goal (mm) its pieces were
// refined to.
struct HermitePcurve {
    SectionPcurve fitted;
    double goal = 0.0;
};

// The pcurve of the part of `trace`'s curve between the fractions `from`
// and `to` (from < to) as quintic Hermite pieces, parameterised by the
// fraction within [from, to] as `SectionTrace::pcurve_over` is: at each
// node the (u, v) of the curve point and the pcurve's first and second
// derivatives, exact from the curve's derivatives and the surface's first
// and second derivatives. Pieces whose image strays beyond the goal from
// the curve at their quarter points, or whose curve turns too far to be
// judged by them, are halved where they stray, so that a part that turns
// fast in (u, v) beside a collapsed row gets short pieces there and long
// ones elsewhere. The goal is `goal` (mm), or the rounding of the curve's
// coordinates (64 units of their size) where that is larger. Returned with
// its deviation (the largest of its pieces' and of
// `SectionTrace::deviation`), which may exceed the goal where the halvings
// ran out. An end of the part on a collapsed row (a pole the section runs
// into) gets the derivatives of the nodes just inside it, extrapolated.
// Absent on surfaces without second derivatives in closed form, and where
// a node's (u, v) is not found or its chart collapses (a node on a pole
// inside the part).
[[nodiscard]] std::optional<HermitePcurve> hermite_section_pcurve(const SectionTrace& trace, double from, double to,
                                                                  double goal);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
