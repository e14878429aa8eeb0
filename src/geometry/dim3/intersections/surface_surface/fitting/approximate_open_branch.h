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

// As `open_fit_knots`, with the free knots spread over the segments in
// proportion to the parameters inside them and placed within a segment by
// averaging those parameters (each knot between two neighbouring ones, so
// that every span holds parameters): where a trace's steps shorten (a
// section turning fast on one surface's parameters, next to a sphere's
// pole) the knots follow them. A segment takes at most one knot fewer than
// the parameters inside it, and no knot within the parameter tolerance of
// the one before it, so the count may fall short of `control_count`.
[[nodiscard]] nurbs::KnotVector averaged_fit_knots(std::span<const FitBreak> breaks, std::size_t control_count,
                                                   std::size_t degree, std::span<const double> parameters);

// Fits one open branch: the 3D curve and both pcurves on one knot vector
// on [0, 1], through the first and last points exactly and through the
// others by least squares of all seven coordinates (x, y, z, u_a, v_a,
// u_b, v_b) at once, the banded normal equations solved once by banded LU. Break knots go where the trace crosses a
// knot line of a surface that is less smooth than the fit. The control count starts at min(n, 8) and doubles up to
// min(n, 256) until `validate_fit` is within min(fit_tolerance, simplification_tolerance); when none is within the
// simplification tolerance, the counts are tried again on `averaged_fit_knots`. The best attempt is kept.
// The lists run parallel (n >= 2 entries; an internal failure otherwise),
// with unwrapped parameters. Errors: those of interpolation and curve
// construction, SingularInterpolationSystem for a singular normal matrix.
[[nodiscard]] std::expected<SynchronizedNurbsFit, geometry::nurbs::NurbsError> approximate_open_branch(
    const Surface& surface_a, const Surface& surface_b, std::span<const Point3> points, std::span<const Point2> uv_a,
    std::span<const Point2> uv_b, std::span<const TraceState> trace, std::span<const double> parameters,
    double fit_tolerance, double simplification_tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
