#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim2/bezier2.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint2.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"

namespace vorel::geometry::dim2 {

using dim3::nurbs::ControlPolygon2;
using dim3::nurbs::KnotVector;

// A rational B-spline curve in a face's (u, v) parameter plane, the twin of
// the 3D `NurbsCurve`: the same invariant, domain and operations with 2D
// points. It also carries the parameters at which it interpolates the
// samples it was fitted to (empty when it was not made by interpolation);
// evaluation never reads them, they travel with the curve: copies and knot
// insertion keep them, `reversed` mirrors them, splitting drops them, and
// trimming keeps (or mirrors) them only when it cuts nothing.
class NurbsCurve2 {
public:
    using Homogeneous = HPoint2;
    using Point = Point2;
    using Vector = Vector2;
    using Polygon = ControlPolygon2;
    using Span = Bezier2;

    // KnotCountMismatch { N + p + 1, knots } when the counts do not match; no
    // interpolation parameters.
    [[nodiscard]] static std::expected<NurbsCurve2, NurbsError> create(Degree degree, ControlPolygon2 control_points,
                                                                       KnotVector knots);
    // The same with stored interpolation parameters, taken as they are (a
    // stored form is not validated).
    [[nodiscard]] static std::expected<NurbsCurve2, NurbsError> create(Degree degree, ControlPolygon2 control_points,
                                                                       KnotVector knots,
                                                                       std::vector<double> interpolation_parameters);

    // The curve through points[i] at parameters[i], with the errors and the
    // constructions of `NurbsCurve::interpolate_with_parameters`; the samples
    // close the curve when the first and last points are at most 1e-9 apart.
    // The curve keeps a copy of the parameters. An open curve is of degree
    // `max_degree` where the samples are enough (closed ones stay cubic).
    [[nodiscard]] static std::expected<NurbsCurve2, NurbsError> interpolate_with_parameters(
        std::span<const Point2> points, std::span<const double> parameters, std::size_t max_degree = 3);

    // Whether interpolation samples with these ends make a closed curve.
    [[nodiscard]] static bool is_closing_sample(const Point2& first, const Point2& last);

    [[nodiscard]] Degree degree() const { return degree_; }
    [[nodiscard]] const ControlPolygon2& control_points() const { return control_points_; }
    [[nodiscard]] const KnotVector& knots() const { return knots_; }
    [[nodiscard]] std::span<const double> interpolation_parameters() const { return interpolation_parameters_; }
    // The box (lower corner, upper corner) of the control points, which
    // holds every point of the curve since all weights are positive; none
    // when a weight is not positive or a control point is not finite.
    [[nodiscard]] const std::optional<std::pair<Point2, Point2>>& hull_box() const { return hull_box_; }
    // (lo, hi) = (k[p], k[len - 1 - p]).
    [[nodiscard]] std::pair<double, double> domain() const {
        return {knots_[degree_], knots_[knots_.size() - 1 - degree_]};
    }

    // The point at t, clamped into the domain first. NaN coordinates for a
    // NaN t, and for a curve of at most p control points (which only code can
    // build: readers refuse it). Allocates nothing up to degree 7.
    [[nodiscard]] Point2 point_at(double t) const;
    // The exact derivative of the given order (at most 7) at t, clamped into
    // the domain; NaN where `point_at` is.
    [[nodiscard]] Vector2 derivative_at(double t, std::size_t order) const;

    // The parameter of the curve point nearest to `point`, when that curve
    // point lies within `tol` of it: the nearest of 129 even samples of the
    // domain, refined by at most 16 Newton steps clamped into the domain.
    [[nodiscard]] std::optional<double> parameter_at(const Point2& point, double tol) const;

    // Inserts the knot t (clamped into the domain) once, in place, keeping
    // the shape and the interpolation parameters.
    void insert_knot(double t);

    // An equivalent curve clamped at both domain ends (the parameterisation,
    // and so the interpolation parameters, unchanged).
    [[nodiscard]] std::expected<NurbsCurve2, NurbsError> clamped() const;
    // The Bezier spans between consecutive distinct knots of the domain.
    [[nodiscard]] std::expected<std::vector<Bezier2>, NurbsError> bezier_spans() const;
    // The curves on [lo, t] and [t, hi], without interpolation parameters.
    [[nodiscard]] std::expected<std::pair<NurbsCurve2, NurbsCurve2>, NurbsError> split_at(double t) const;
    // The curve between a and b, reversed when b < a, with the rules and
    // errors of `NurbsCurve::trimmed`.
    [[nodiscard]] std::expected<NurbsCurve2, NurbsError> trimmed(double a, double b) const;
    // The same points traversed backwards over the same domain; each
    // interpolation parameter v becomes lo + hi - v, sorted ascending.
    [[nodiscard]] NurbsCurve2 reversed() const;
    // The knots strictly inside the domain, in order, repeats kept.
    [[nodiscard]] std::vector<double> interior_knots() const;

    friend bool operator==(const NurbsCurve2&, const NurbsCurve2&) = default;

private:
    NurbsCurve2(Degree degree, ControlPolygon2 control_points, KnotVector knots,
                std::vector<double> interpolation_parameters)
        : degree_(degree),
          control_points_(std::move(control_points)),
          knots_(std::move(knots)),
          interpolation_parameters_(std::move(interpolation_parameters)),
          hull_box_(box_of(control_points_)) {}

    [[nodiscard]] static std::optional<std::pair<Point2, Point2>> box_of(const ControlPolygon2& points);

    Degree degree_ = 0;
    ControlPolygon2 control_points_;
    KnotVector knots_;
    std::vector<double> interpolation_parameters_;
    // Derived from the control points, so equal whenever they are.
    std::optional<std::pair<Point2, Point2>> hull_box_;
};

// A parameter on a curve with its point.
struct CurveSample2 {
    double t = 0.0;
    Point2 point;

    friend constexpr bool operator==(const CurveSample2&, const CurveSample2&) = default;
};

// Appends to `samples`, which must end with the sample at a, a refinement of
// the curve over (a, b]: an interval is halved while the curve point at its
// middle lies farther than `tol` from the middle of its chord, or a curve
// point at a quarter of it farther than `tol` from the chord, and `depth`
// allows, so at most 2^depth samples are appended, in increasing parameter
// order. An empty list is an internal failure.
void adaptive_sample(const NurbsCurve2& curve, std::size_t depth, std::vector<CurveSample2>& samples, double a,
                     double b, double tol);

}  // namespace vorel::geometry::dim2
