#include "geometry/dim3/ruled_surface.h"

#include <cmath>

#include "geometry/rigid.h"
#include "geometry/tolerance.h"
#include "support/lu.h"

namespace vorel::geometry::dim3 {

namespace {

// Gauss-Newton refinement of the inversion.
constexpr int max_inversion_steps = 16;
// A parameter step this short has converged.
constexpr double converged_step = 1e-12;

}  // namespace

Point3 RuledSurface::point_at(double u, double v) const { return curve.point_at(u) + v * direction; }

SurfaceDerivatives RuledSurface::point_and_derivative_at(double u, double v) const {
    return {point_at(u, v), curve.derivative_at(u, 1), direction};
}

Vector3 RuledSurface::normal_at(double u, double /*v*/) const {
    const Vector3 n = cross(curve.derivative_at(u, 1), direction);
    const double length_squared = n.length_squared();
    if (length_squared > tolerance::squared_length) return n / std::sqrt(length_squared);
    return {0.0, 0.0, 1.0};
}

SurfaceDomain RuledSurface::domain() const {
    const auto [start, end] = curve.domain();
    return {{{start}, {end}}, {{0.0}, {1.0}}};
}

RuledSurface RuledSurface::moved(const Rigid& motion) const {
    return {curve.moved(motion), motion.apply_vector(direction)};
}

Point2 RuledSurface::param_at(const Point3& p) const {
    const double dd = dot(direction, direction);
    double u = curve.parameter_at(p);
    double v = dd > tolerance::squared_length ? dot(p - curve.point_at(u), direction) / dd : 0.0;
    for (int step = 0; step < max_inversion_steps; ++step) {
        const Vector3 r = point_at(u, v) - p;
        const Vector3 cu = curve.derivative_at(u, 1);
        const double cross_term = dot(cu, direction);
        const auto delta = support::solve2({{{dot(cu, cu), cross_term}, {cross_term, dd}}},
                                           {-dot(cu, r), -dot(direction, r)});
        if (!delta) break;
        u += (*delta)[0];
        v += (*delta)[1];
        if (std::hypot((*delta)[0], (*delta)[1]) <= converged_step) break;
    }
    return {u, v};
}

}  // namespace vorel::geometry::dim3
