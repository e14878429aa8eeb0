#pragma once

#include <expected>

#include "geometry/dim2/intersections/curve_intersection_options2.h"
#include "geometry/dim2/intersections/curve_intersections2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/intersections/intersection_error.h"

namespace vorel::geometry::dim2::intersections {

using dim3::intersections::IntersectionError;

// Where two pcurves of one parameter plane meet: crossing or touching points
// and stretches where they coincide, with parameters normalised to each
// pcurve's interval (0 at its start, 1 at its end). The pcurves' NURBS forms
// are searched span pair by span pair within a budget of 4096 piece pairs;
// an exhausted budget leaves the hits found so far with SearchLimitReached.
// Duplicates found by neighbouring pieces are merged. A point on a circle or
// ellipse gets the fraction of its angle along the interval, not that of
// the NURBS parameter, on the turn that the NURBS parameter points to (so
// the start of a whole-turn pcurve is 0, not 1). Errors: InvalidOptions before anything else; Nurbs
// when a pcurve has no NURBS form or it does not split into spans.
[[nodiscard]] std::expected<CurveIntersections2, IntersectionError> intersect_curves_with_options(
    const TrimmedCurve2& a, const TrimmedCurve2& b, const CurveIntersectionOptions2& options);

// The range of normalised NURBS parameters (start, end) of `nurbs`, the NURBS
// form of `pcurve`, as normalised parameters of the pcurve: unchanged for
// lines and NURBS curves, whose NURBS parameter is the pcurve's own; for a
// circle or an ellipse each end, clamped into [0, 1], is replaced by the
// fraction along the interval of the angle of the point there (on the turn
// of the end), clamped into [0, 1].
[[nodiscard]] NormalizedRange span_interval(const TrimmedCurve2& pcurve, const NurbsCurve2& nurbs, double start,
                                            double end);

}  // namespace vorel::geometry::dim2::intersections
