#pragma once

#include <expected>
#include <functional>
#include <optional>

#include "geometry/dim3/curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"

// Section curves known in closed form but not as a conic: a cubic of
// Hermite pieces through their exact points.
namespace vorel::geometry::dim3::intersections::analytic {

// A smooth curve by its point at each parameter.
using CurvePoints = std::function<Point3(double)>;

// The curve over [t0, t1] (t0 < t1) as a C1 cubic of n even Hermite pieces
// through its points with its tangents there (five-point central
// differences), n doubled from 256 up to 16384 until the middle of every
// piece lies within a hundredth of `tolerance` (mm) of the curve; closed
// (its last point its first) when t1 is t0 + 2pi. The cubic's parameter is
// the curve's own. None when the last count does not reach it. Errors:
// those of building the NURBS curve.
[[nodiscard]] std::expected<std::optional<Curve>, geometry::nurbs::NurbsError> hermite_curve(
    const CurvePoints& point_at, double t0, double t1, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::analytic
