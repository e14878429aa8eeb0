#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "geometry/dim2/intersections/curve_intersection_options2.h"
#include "geometry/dim2/intersections/curve_intersections2.h"
#include "geometry/dim2/intersections/curve_segment.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/intersections/intersection_error.h"

namespace vorel::geometry::dim2::intersections {

using dim3::intersections::IntersectionError;

// Where two pcurves of one parameter plane meet: crossing or touching points
// and stretches where they coincide, with parameters normalised to each
// pcurve's interval (0 at its start, 1 at its end). The pcurves' NURBS forms
// are searched span pair by span pair within a budget of 4096 piece pairs
// whose boxes meet (pairs apart cost nothing); an exhausted budget leaves the hits found so far with
// SearchLimitReached. Duplicates found by neighbouring pieces are merged. A point on a circle or ellipse gets the
// fraction of its angle along the interval, not that of the NURBS parameter, on the turn that the NURBS parameter
// points to (so the start of a whole-turn pcurve is 0, not 1). Errors: InvalidOptions before anything else; Nurbs when
// a pcurve has no NURBS form or it does not split into spans.
[[nodiscard]] std::expected<CurveIntersections2, IntersectionError> intersect_curves_with_options(
    const TrimmedCurve2& a, const TrimmedCurve2& b, const CurveIntersectionOptions2& options);

// A pcurve made ready to meet many others: its NURBS form, the Bezier
// pieces of that form and the box of its control points (none when a point
// is not finite or a weight is not positive).
class PreparedCurve2 {
public:
    // Errors: Nurbs when the pcurve has no NURBS form or it does not split
    // into spans.
    [[nodiscard]] static std::expected<PreparedCurve2, IntersectionError> of(const TrimmedCurve2& curve);

    [[nodiscard]] const NurbsCurve2& nurbs() const { return nurbs_; }
    [[nodiscard]] const std::vector<CurvePiece>& pieces() const { return pieces_; }
    // Lower and upper corner of the control points' box.
    [[nodiscard]] const std::optional<std::pair<Point2, Point2>>& hull() const { return hull_; }

private:
    PreparedCurve2(NurbsCurve2 nurbs, std::vector<CurvePiece> pieces);

    NurbsCurve2 nurbs_;
    std::vector<CurvePiece> pieces_;
    std::optional<std::pair<Point2, Point2>> hull_;
};

// The same as `intersect_curves_with_options (a, b, options)`, `prepared_a`
// being `PreparedCurve2::of (a)`. When the control points' boxes of both
// NURBS forms lie apart by more than the box margin (and a small slack for
// the rounding of span extraction), no span pair can meet: the answer is
// empty at once and b's spans are never made. Errors: InvalidOptions; Nurbs
// when b has no NURBS form, or does not split into spans where they are
// made.
[[nodiscard]] std::expected<CurveIntersections2, IntersectionError> intersect_curves_with_options(
    const TrimmedCurve2& a, const PreparedCurve2& prepared_a, const TrimmedCurve2& b,
    const CurveIntersectionOptions2& options);

// The range of normalised NURBS parameters (start, end) of `nurbs`, the NURBS
// form of `pcurve`, as normalised parameters of the pcurve: unchanged for
// lines and NURBS curves, whose NURBS parameter is the pcurve's own; for a
// circle or an ellipse each end, clamped into [0, 1], is replaced by the
// fraction along the interval of the angle of the point there (on the turn
// of the end), clamped into [0, 1].
[[nodiscard]] NormalizedRange span_interval(const TrimmedCurve2& pcurve, const NurbsCurve2& nurbs, double start,
                                            double end);

}  // namespace vorel::geometry::dim2::intersections
