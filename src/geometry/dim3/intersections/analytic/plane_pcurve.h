#pragma once

#include <expected>
#include <optional>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/frame.h"
#include "geometry/nurbs/nurbs_error.h"

// Exact pcurves of section curves: the image of a line, circle or ellipse
// in a plane's chart, and the move of a pcurve into the base period of a
// surface that wraps in u.
namespace vorel::geometry::dim3::intersections::analytic {

// The exact pcurve of the piece [a, b] of `curve` in the chart (u, v) = ((X -
// O) . x_dir, (X - O) . y_dir) of the plane `plane`: for a line the 2D line
// from the image of C(a) to the image of C(b) over [0, 1]; for a circle or an
// ellipse the 2D conic about the image of its centre whose x axis points
// towards the image of C(a), swept over b - a, or over -(b - a) when the
// curve's normal points against the plane's. Nothing for helices and NURBS
// curves, and nothing when at the fractions i/16 (i = 0..16) the plane point
// of the pcurve lies farther than `tolerance` (mm) from the curve (a curve
// off the plane, an ellipse piece that does not start on its major axis).
[[nodiscard]] std::optional<dim2::TrimmedCurve2> plane_pcurve(const Frame& plane, const Curve& curve, double a,
                                                              double b, double tolerance);

// `pcurve` moved in u by the whole number of periods `u_period` that brings
// the u of its middle point (normalised parameter 0.5) into [0, period);
// unchanged when the period is absent, not finite or not positive, when no
// move is needed or when the middle is not finite. Errors: those of `TrimmedCurve2::translated`.
[[nodiscard]] std::expected<dim2::TrimmedCurve2, NurbsError> shifted_into_period(dim2::TrimmedCurve2 pcurve,
                                                                                 std::optional<double> u_period);

}  // namespace vorel::geometry::dim3::intersections::analytic
