#pragma once

#include <span>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// How far (mm) a fitted branch strays: at the point parameters, the
// midpoints between consecutive ones and 129 even values of [0, 1], the
// largest of the distances between the two surfaces' points under the
// pcurves and between the 3D curve and each of them; and the distance of
// the 3D curve from each trace point at its parameter. The 3D curve is
// walked over its interval, the pcurves by their normalised parameter. A
// distance that is not a number makes the deviation infinite: a fit that
// cannot be measured is never within tolerance.
[[nodiscard]] double validate_fit(const Surface& surface_a, const Surface& surface_b, const TrimmedCurve& curve,
                                  const dim2::TrimmedCurve2& pcurve_a, const dim2::TrimmedCurve2& pcurve_b,
                                  std::span<const TraceState> points, std::span<const double> parameters);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
