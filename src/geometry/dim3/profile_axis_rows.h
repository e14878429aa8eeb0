#pragma once

#include <vector>

#include "geometry/dim3/surface_of_revolution.h"

namespace vorel::geometry::dim3 {

// The profile parameters at which the profile of `surface` meets its axis,
// each the row u = c that collapses to a point, in the order in which the
// curve-curve intersection reports them (neither sorted nor deduplicated).
// The profile counts over the domain of its NURBS form (a line over [0, 1],
// the piece a straight edge covers): the axis is searched over the span of
// the form's control points projected onto it, widened by a margin, and only
// crossings inside that domain are kept. Stretches where the profile runs
// along the axis are not rows. Empty for a profile without a NURBS form (a
// helix), an axis without direction, or a failed intersection.
[[nodiscard]] std::vector<double> profile_axis_rows(const SurfaceOfRevolution& surface);

}  // namespace vorel::geometry::dim3
