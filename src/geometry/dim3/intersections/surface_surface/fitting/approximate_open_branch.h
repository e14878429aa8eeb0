#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/fitting/knot_breaks.h"
#include "geometry/dim3/intersections/surface_surface/fitting/synchronized_nurbs_fit.h"
#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/surface.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// The break knots of an open fit of degree `degree` through `point_count`
// points at `parameters` (non-decreasing, 0 to 1), from the crossings
// `breaks` (parameter, needed multiplicity) in any order: with h the largest
// parameter gap (at least the smallest normal double), crossings within h
// of either end are dropped, the rest sorted, crossings within h of the
// previous retained one merged into it (the larger multiplicity wins),
// those dropped that would leave a span between kept breaks (or an end)
// with fewer than degree + 1 parameters strictly inside, and the last ones
// dropped while the multiplicities leave fewer than degree + 1 points to
// spare.
[[nodiscard]] std::vector<FitBreak> merge_breaks(std::vector<FitBreak> breaks, std::span<const double> parameters,
                                                 std::size_t degree, std::size_t point_count);

// The clamped knot vector on [0, 1] of an open fit of degree `degree` with
// about `control_count` control points: every break knot at its
// multiplicity, and the free interior knots spread over the segments
// between breaks in proportion to their length. Its control point count is
// degree + 1 + (sum of the multiplicities) + the free knots.
[[nodiscard]] nurbs::KnotVector open_fit_knots(std::span<const FitBreak> breaks, std::size_t control_count,
                                               std::size_t degree);

// Fits one open branch: the 3D curve and both pcurves on one knot vector
// on [0, 1], through the first and last points exactly and through the
// others by least squares of all seven coordinates (x, y, z, u_a, v_a,
// u_b, v_b) at once, the banded normal equations solved once by banded LU. Break knots go where the trace crosses a
// knot line of a surface that is less smooth than the fit. The control count starts at min(n, 8) and doubles up to
// min(n, 256) until `validate_fit` is within min(fit_tolerance, simplification_tolerance); the best attempt is kept.
// The lists run parallel (n >= 2 entries; an internal failure otherwise),
// with unwrapped parameters. Errors: those of interpolation and curve
// construction, SingularInterpolationSystem for a singular normal matrix.
[[nodiscard]] std::expected<SynchronizedNurbsFit, geometry::nurbs::NurbsError> approximate_open_branch(
    const Surface& surface_a, const Surface& surface_b, std::span<const Point3> points, std::span<const Point2> uv_a,
    std::span<const Point2> uv_b, std::span<const TraceState> trace, std::span<const double> parameters,
    double fit_tolerance, double simplification_tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
