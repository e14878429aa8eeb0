#pragma once

#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/nurbs/nurbs_error.h"

// Skinning: `NurbsSurface::skinned` (declared with the surface) lofts one
// surface through compatible section curves. This header gives the stage
// that places the sections across the surface, and the skinning of
// sections placed by the caller.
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

// The v parameters of one run of sections skinned as several surfaces, one
// per group (group j holding piece j of every section, in run order): as
// `skinning_parameters`, with the mean taken over the control point columns
// of all the groups together. Surfaces skinned at these parameters pass
// through a point shared by two groups' sections (with one weight in both,
// as the ends of lines and arcs have) at the same v, so the isocurves
// along their common sides coincide. Needs at least one group, each of the
// same section count (at least two) and each with equal control point
// counts (internal failure otherwise). Errors as `skinning_parameters`.
[[nodiscard]] std::expected<std::vector<double>, NurbsError> shared_skinning_parameters(
    std::span<const std::vector<NurbsCurve>> groups);

// `NurbsSurface::skinned` with section k at v = parameters[k] (strictly
// increasing from 0 to exactly 1, one per section, such as
// `shared_skinning_parameters` gives for surfaces that must meet along
// their sides) instead of the sections' own parameters. Errors as
// `NurbsSurface::skinned` but for those of `skinning_parameters`; a
// parameter count other than the section count is an internal failure.
[[nodiscard]] std::expected<NurbsSurface, NurbsError> skinned_at(std::span<const NurbsCurve> sections, Degree v_degree,
                                                                 std::span<const double> parameters);

}  // namespace vorel::geometry::dim3::nurbs
