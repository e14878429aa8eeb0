#pragma once

#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/nurbs_error.h"

// Skinning: `NurbsSurface::skinned` (declared with the surface) lofts one
// surface through compatible section curves. This header gives the stage
// that places the sections across the surface.
namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

// The v parameter of each section on the skinned surface: 0 for the first,
// exactly 1 for the last, and in between the mean, over the control point
// columns that move, of the column's chord length up to that section as a
// fraction of its whole length. A column whose whole length is at most
// 1e-9 takes no part, so a control point shared by every section (an apex)
// does not distort the parameters. Needs at least two sections with equal
// control point counts (internal failure otherwise).
// DegenerateInterpolationSamples when no column moves, then
// InvalidInterpolationParameters unless the parameters strictly increase
// (two consecutive sections with the same control points).
[[nodiscard]] std::expected<std::vector<double>, NurbsError> skinning_parameters(std::span<const NurbsCurve> sections);

}  // namespace vorel::geometry::dim3::nurbs
