#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

class NurbsCurve;

// One polynomial (rational) piece of a NURBS curve between two consecutive
// distinct knots, with its interval on the parent curve, whose parameters
// it keeps. It stands for the clamped curve of degree p with knots start
// (p + 1 times) and end (p + 1 times); a valid span has p + 1 points and
// start < end.
struct Bezier {
    using Homogeneous = HPoint;
    using Curve = NurbsCurve;

    std::vector<HPoint> control_points;
    Degree degree = 0;
    double start = 0.0;
    double end = 0.0;

    friend bool operator==(const Bezier&, const Bezier&) = default;

    // The span's NURBS form: UnsortedKnots when start > end, then
    // KnotCountMismatch { N + p + 1, 2p + 2 } unless it has p + 1 points.
    [[nodiscard]] std::expected<NurbsCurve, NurbsError> to_nurbs() const;

    // (start, end).
    [[nodiscard]] std::pair<double, double> domain() const { return {start, end}; }

    // The point at parent parameter t, clamped into [start, end]: the bits
    // of the NURBS form's `point_at`, without building it or allocating (up
    // to degree 7), so that Newton loops can call it freely. A span that
    // does not convert is an internal failure.
    [[nodiscard]] Point3 point_at(double t) const;
    // The derivative of the given order (at most 7) at parent parameter t,
    // as the NURBS form gives it, without allocating up to degree 7.
    [[nodiscard]] Vector3 derivative_at(double t, std::size_t order) const;
    // `derivative_at` (t, r) for r = 0, 1, 2 from one evaluation, for
    // Newton steps that need all three.
    [[nodiscard]] std::array<Vector3, 3> derivatives_at(double t) const;

    // The oriented box of homogeneous control points divided by their
    // weights (no guard for a zero weight): it holds a span or a patch whose
    // weights are positive.
    [[nodiscard]] static BBox bbox(std::span<const HPoint> points);

    // The spans on [start, t] and [t, end], sharing the point at t.
    // ParameterOutOfRange { t, start, end } for t more than 1e-9 outside the
    // span (or NaN); DegenerateInterval { start, t } for t within 1e-9 of
    // either end; the error of `to_nurbs`.
    [[nodiscard]] std::expected<std::pair<Bezier, Bezier>, NurbsError> subdivide(double t) const;
};

}  // namespace vorel::geometry::dim3::nurbs
