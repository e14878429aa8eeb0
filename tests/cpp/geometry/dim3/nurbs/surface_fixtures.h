#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/dim3/nurbs/surface.h"
#include "geometry/nurbs/basis.h"

// Small surfaces shared by the NURBS surface and patch tests.
namespace vorel::geometry::dim3::nurbs::fixtures {

inline KnotVector knots(std::vector<double> values) { return *KnotVector::create(std::move(values)); }

inline NurbsSurface surface(Degree p, Degree q, std::vector<Point3> points, std::vector<double> weights, std::size_t nu,
                            std::size_t nv, std::vector<double> knots_u, std::vector<double> knots_v) {
    auto net = ControlNet::from_cartesian(std::move(points), weights, nu, nv);
    return *NurbsSurface::create(p, q, std::move(*net), knots(std::move(knots_u)), knots(std::move(knots_v)));
}

// Degree 1 x 1 over [0, 1]^2 with four distinct, non-coplanar corners.
inline NurbsSurface bilinear() {
    return surface(1, 1, {{0, 0, 0}, {2, 0, 1}, {0, 3, 2}, {2, 3, -1}}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1});
}

// An exact quarter of a cylinder of radius 2 about z, height 3: a rational
// quadratic arc from (2, 0) to (0, 2) along u, a line along v.
inline constexpr double cylinder_radius = 2.0;
inline NurbsSurface quarter_cylinder() {
    const double w = std::sqrt(0.5);
    return surface(2, 1, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3}}, {1, w, 1, 1, w, 1}, 3, 2,
                   {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
}

// A rational bicubic surface, 5 x 4 control points, with the interior knot
// 0.5 in u; heights and weights vary so that no symmetry hides a fault.
inline NurbsSurface wavy_bicubic() {
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t i = 0; i < 5; ++i) {
            const double x = static_cast<double>(i);
            const double y = static_cast<double>(j);
            points.push_back({x, y + 0.1 * x, std::sin(1.3 * x + 0.7 * y)});
            weights.push_back(1.0 + 0.25 * static_cast<double>((i + 2 * j) % 3));
        }
    }
    return surface(3, 3, std::move(points), std::move(weights), 5, 4, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                   {0, 0, 0, 0, 1, 1, 1, 1});
}

// Evaluates the curve of an isocurve's parts at t, by the same basis as the
// surface (t inside the domain).
inline Point3 curve_point(const IsocurveParts& curve, double t) {
    const std::size_t n = curve.control_points.size() - 1;
    const std::size_t span = KnotVector::find_span(curve.knots, n, curve.degree, t);
    const auto basis = geometry::nurbs::basis_functions(span, curve.degree, curve.knots, t);
    HPoint sum{0, 0, 0, 0};
    for (std::size_t j = 0; j <= curve.degree; ++j)
        sum = sum + basis[j] * curve.control_points[span - curve.degree + j];
    return sum.cartesian();
}

}  // namespace vorel::geometry::dim3::nurbs::fixtures
