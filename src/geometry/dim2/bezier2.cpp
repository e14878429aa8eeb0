/*
 * Evaluates, inverts, splits and converts a span by passing it whole to the templates of
 * `geometry::nurbs`, so the arithmetic is kept there.
 */
#include "geometry/dim2/bezier2.h"

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nurbs/bezier_operations.h"
#include "geometry/nurbs/point_inversion.h"

namespace vorel::geometry::dim2 {

std::expected<NurbsCurve2, NurbsError> Bezier2::to_nurbs() const { return geometry::nurbs::span_to_nurbs(*this); }

Point2 Bezier2::point_at(double t) const { return geometry::nurbs::span_point_at(*this, t); }

Vector2 Bezier2::derivative_at(double t, std::size_t order) const {
    return geometry::nurbs::span_derivative_at(*this, t, order);
}

std::optional<double> Bezier2::parameter_at(const Point2& point, double tol) const {
    // An empty result means that the span misses `point` by more than `tol`, so a malformed span
    // is caught here first rather than passed on to the inversion.
    geometry::nurbs::check_span_converts(*this);
    return geometry::nurbs::invert_point(*this, point, tol);
}

std::expected<std::pair<Bezier2, Bezier2>, NurbsError> Bezier2::subdivide(double t) const {
    return geometry::nurbs::subdivide_span(*this, t);
}

}  // namespace vorel::geometry::dim2
