#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/bezier.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::nurbs {

// A rational B-spline curve in space: degree p, N homogeneous control points
// and N + p + 1 knots, over the domain [k[p], k[len - 1 - p]]. Nothing else
// is required: the degree may be 0 and the knots unclamped (every curve the
// kernel builds itself is clamped). Plain value data: copies are deep, and
// every operation but `insert_knot` returns a new curve.
class NurbsCurve {
public:
    using Homogeneous = HPoint;
    using Point = Point3;
    using Vector = Vector3;
    using Polygon = ControlPolygon;
    using Span = Bezier;

    // KnotCountMismatch { N + p + 1, knots } when the counts do not match.
    [[nodiscard]] static std::expected<NurbsCurve, NurbsError> create(Degree degree, ControlPolygon control_points,
                                                                      KnotVector knots);

    // The curve through points[i] at parameters[i]. InsufficientInterpolationPoints
    // { 2, n }, InterpolationParameterCountMismatch, InvalidInterpolationParameters
    // (parameters not strictly increasing) in that order. When the first and
    // last points coincide (squared distance <= 1e-18) the samples close a C1
    // cubic with Hermite tangents, whose seam sits at parameters 0 and 1 (pass
    // parameters from 0 to 1; InsufficientInterpolationPoints { 4, n } below
    // four points); otherwise the open B-spline of degree min(3, n - 1) on
    // averaged knots, all weights 1. The collocation system is banded, so
    // memory grows linearly with the number of points.
    [[nodiscard]] static std::expected<NurbsCurve, NurbsError> interpolate_with_parameters(
        std::span<const Point3> points, std::span<const double> parameters);

    // Whether interpolation samples with these ends make a closed curve.
    [[nodiscard]] static bool is_closing_sample(const Point3& first, const Point3& last);

    [[nodiscard]] Degree degree() const { return degree_; }
    [[nodiscard]] const ControlPolygon& control_points() const { return control_points_; }
    [[nodiscard]] const KnotVector& knots() const { return knots_; }
    // (lo, hi) = (k[p], k[len - 1 - p]).
    [[nodiscard]] std::pair<double, double> domain() const {
        return {knots_[degree_], knots_[knots_.size() - 1 - degree_]};
    }

    // The point at t, clamped into the domain first. NaN coordinates for a
    // NaN t, and for a curve of at most p control points (which only code can
    // build: readers refuse it). No guard against a zero weight sum.
    // Allocates nothing up to degree 7.
    [[nodiscard]] Point3 point_at(double t) const;
    // The exact derivative of the rational curve of the given order (at most
    // 7) at t, clamped into the domain first; order 0 is the point as a
    // vector. NaN where `point_at` is. Allocates nothing up to degree 7.
    [[nodiscard]] Vector3 derivative_at(double t, std::size_t order) const;

    // Inserts the knot t (clamped into the domain) once, in place, keeping the
    // shape; the one operation that changes a curve. Nothing happens for a
    // NaN t or a knot that already has multiplicity above the degree.
    void insert_knot(double t);

    // An equivalent curve clamped at both domain ends; a copy when it already
    // is. Fails only for a curve whose domain has no room for a point.
    [[nodiscard]] std::expected<NurbsCurve, NurbsError> clamped() const;

    // The Bezier spans between consecutive distinct knots of the domain, in
    // parameter order (of the clamped form, for an unclamped curve).
    // DegenerateInterval { a, b } when two distinct knots lie within 1e-9.
    [[nodiscard]] std::expected<std::vector<Bezier>, NurbsError> bezier_spans() const;

    // The curves on [lo, t] and [t, hi], clamped at t and sharing the point
    // there. DegenerateInterval { lo, t } unless lo + 1e-9 < t < hi - 1e-9.
    [[nodiscard]] std::expected<std::pair<NurbsCurve, NurbsCurve>, NurbsError> split_at(double t) const;

    // The curve between a and b, reversed when b < a. An end within 1e-9 of a
    // domain end cuts nothing there; an end within 1e-9 of a knot cuts at the
    // knot. DegenerateInterval when the ends are at most 1e-9 apart,
    // ParameterOutOfRange { u, lo, hi } for an end more than 1e-9 outside the
    // domain (or NaN), or the error of a split.
    [[nodiscard]] std::expected<NurbsCurve, NurbsError> trimmed(double a, double b) const;

    // The same points traversed backwards over the same domain: the point at
    // t of the result is the point at lo + hi - t of this curve.
    [[nodiscard]] NurbsCurve reversed() const;

    // The knots strictly inside the domain, in order, repeats kept.
    [[nodiscard]] std::vector<double> interior_knots() const;

    // The arc length (mm) over [lo, hi], an interval with no knot strictly
    // inside: adaptive Simpson quadrature of the speed, absolute tolerance
    // 1e-10, at most 24 halvings. The speed is sampled just inside the ends,
    // where a span's derivative is one-sided.
    [[nodiscard]] double integrate_length_span(double lo, double hi) const;

    friend bool operator==(const NurbsCurve&, const NurbsCurve&) = default;

private:
    NurbsCurve(Degree degree, ControlPolygon control_points, KnotVector knots)
        : degree_(degree), control_points_(std::move(control_points)), knots_(std::move(knots)) {}

    Degree degree_ = 0;
    ControlPolygon control_points_;
    KnotVector knots_;
};

}  // namespace vorel::geometry::dim3::nurbs
