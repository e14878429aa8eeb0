/*
 * Evaluates an ellipse and its first derivative by angle, recovers the angle of a point, and hands
 * arcs to the shared conic arc builders. Both arc functions pass the same point and tangent
 * callables, so the curve and the lists for one pair of angles come from identical inputs.
 */
#include "geometry/dim2/ellipse2.h"

#include <cmath>
#include <numbers>

#include "geometry/dim2/conics.h"

namespace vorel::geometry::dim2 {

Point2 Ellipse2::point_at(double t) const {
    return center + (major_radius * std::cos(t)) * x_dir + (minor_radius * std::sin(t)) * y_dir;
}

Vector2 Ellipse2::derivative_at(double t) const {
    return (minor_radius * std::cos(t)) * y_dir - (major_radius * std::sin(t)) * x_dir;
}

double Ellipse2::parameter_at(const Point2& p) const {
    // Dividing each component by its own radius maps the ellipse onto the unit circle, where the
    // angle can be read off. With radii 4 and 2, components (2.828, 1.414) become (0.707, 0.707)
    // and give pi/4, while the plain polar angle would be 0.464.
    const Vector2 d = p - center;
    return std::atan2(dot(d, y_dir) / minor_radius, dot(d, x_dir) / major_radius);
}

namespace {

// The tangent as the conic arcs take it: the point's formula a quarter turn
// on.
Vector2 arc_tangent(const Ellipse2& ellipse, double t) {
    // Equals `derivative_at` only up to rounding: at t = 0 the cosine of the rounded pi/2 leaves a
    // tiny x_dir part that `derivative_at` does not have.
    const double quarter_on = t + std::numbers::pi / 2.0;
    return (ellipse.major_radius * std::cos(quarter_on)) * ellipse.x_dir +
           (ellipse.minor_radius * std::sin(quarter_on)) * ellipse.y_dir;
}

}  // namespace

std::expected<NurbsCurve2, NurbsError> Ellipse2::arc_nurbs(double a, double b) const {
    return conic_arc_nurbs2([this](double t) { return point_at(t); },
                            [this](double t) { return arc_tangent(*this, t); }, a, b);
}

std::expected<geometry::nurbs::ConicArcLists<NurbsCurve2::Homogeneous>, NurbsError> arc_lists(const Ellipse2& ellipse,
                                                                                              double a, double b) {
    return geometry::nurbs::conic_arc_lists<NurbsCurve2::Homogeneous>([&ellipse](
                                                                          double t) { return ellipse.point_at(t); },
                                                                      [&ellipse](double t) {
                                                                          return arc_tangent(ellipse, t);
                                                                      },
                                                                      a, b);
}

}  // namespace vorel::geometry::dim2
