#pragma once

#include <expected>
#include <span>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// The pcurve of a closed branch through unwrapped (u, v) points at the
// parameters (0 to 1), which may gain a whole period between the first and
// the last point: the drift t (last - first) is taken out so that the
// points close, the closed curve interpolated, and the drift added back
// exactly by moving each control point by its Greville abscissa times the
// shift. The result starts at the first point and ends at the last; it
// carries no interpolation parameters. Errors: those of
// `NurbsCurve2::interpolate_with_parameters`; KnotCountMismatch.
[[nodiscard]] std::expected<dim2::NurbsCurve2, geometry::nurbs::NurbsError> interpolate_closed_pcurve(
    std::span<const Point2> uv, std::span<const double> parameters);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
