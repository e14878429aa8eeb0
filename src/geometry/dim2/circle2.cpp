#include "geometry/dim2/circle2.h"

#include <cmath>
#include <numbers>

#include "geometry/dim2/conics.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim2 {

Point2 Circle2::point_at(double t) const { return center + radius * (std::cos(t) * x_dir + std::sin(t) * y_dir); }

Vector2 Circle2::derivative_at(double t) const { return radius * (std::cos(t) * y_dir - std::sin(t) * x_dir); }

double Circle2::parameter_at(const Point2& p) const {
    const Vector2 d = p - center;
    return std::atan2(dot(d, y_dir), dot(d, x_dir));
}

Point2 Circle2::project(const Point2& p) const {
    const Vector2 d = p - center;
    const double r = d.length();
    if (r <= tolerance::length) return center + radius * x_dir;
    return center + (radius / r) * d;
}

namespace {

// The tangent as the conic arcs take it: the point's formula a quarter turn
// on.
Vector2 arc_tangent(const Circle2& circle, double t) {
    const double quarter_on = t + std::numbers::pi / 2.0;
    return circle.radius * (std::cos(quarter_on) * circle.x_dir + std::sin(quarter_on) * circle.y_dir);
}

}  // namespace

std::expected<NurbsCurve2, NurbsError> Circle2::arc_nurbs(double a, double b) const {
    return conic_arc_nurbs2([this](double t) { return point_at(t); },
                            [this](double t) { return arc_tangent(*this, t); }, a, b);
}

std::expected<geometry::nurbs::ConicArcLists<NurbsCurve2::Homogeneous>, NurbsError> arc_lists(const Circle2& circle,
                                                                                              double a, double b) {
    return geometry::nurbs::conic_arc_lists<NurbsCurve2::Homogeneous>([&circle](
                                                                          double t) { return circle.point_at(t); },
                                                                      [&circle](double t) {
                                                                          return arc_tangent(circle, t);
                                                                      },
                                                                      a, b);
}

}  // namespace vorel::geometry::dim2
