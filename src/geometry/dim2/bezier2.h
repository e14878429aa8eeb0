#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint2.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"

namespace vorel::geometry::dim2 {

using dim3::nurbs::Degree;
using dim3::nurbs::HPoint2;
using geometry::nurbs::NurbsError;

class NurbsCurve2;

// One polynomial (rational) piece of a parameter-plane NURBS curve between
// two consecutive distinct knots, with its interval on the parent curve; the
// twin of the 3D `Bezier`. A valid span has p + 1 points and start < end.
struct Bezier2 {
    using Homogeneous = HPoint2;
    using Curve = NurbsCurve2;

    std::vector<HPoint2> control_points;
    Degree degree = 0;
    double start = 0.0;
    double end = 0.0;

    friend bool operator==(const Bezier2&, const Bezier2&) = default;

    // The span's NURBS form, without interpolation parameters: UnsortedKnots
    // when start > end, then KnotCountMismatch { N + p + 1, 2p + 2 } unless
    // it has p + 1 points.
    [[nodiscard]] std::expected<NurbsCurve2, NurbsError> to_nurbs() const;

    // (start, end).
    [[nodiscard]] std::pair<double, double> domain() const { return {start, end}; }

    // The point at parent parameter t, clamped into [start, end], with the
    // bits of the NURBS form and without allocating up to degree 7. A span
    // that does not convert is an internal failure.
    [[nodiscard]] Point2 point_at(double t) const;
    // The derivative at parent parameter t (the first unless asked for
    // another order), as the NURBS form gives it.
    [[nodiscard]] Vector2 derivative_at(double t, std::size_t order = 1) const;

    // The parent parameter of the span point nearest to `point` when the span
    // passes within `tol` of it, found as `NurbsCurve2::parameter_at` finds it.
    [[nodiscard]] std::optional<double> parameter_at(const Point2& point, double tol) const;

    // The spans on [start, t] and [t, end], sharing the point at t; the
    // errors of the 3D `Bezier::subdivide`.
    [[nodiscard]] std::expected<std::pair<Bezier2, Bezier2>, NurbsError> subdivide(double t) const;
};

}  // namespace vorel::geometry::dim2
