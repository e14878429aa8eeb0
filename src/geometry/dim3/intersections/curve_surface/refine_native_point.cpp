#include "geometry/dim3/intersections/curve_surface/refine_native_point.h"

#include <cmath>

#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::curve_surface {

std::optional<NativeCurveSurfacePoint> refine_native_point(const Curve& curve, const Surface& surface, double t,
                                                           Point2 uv, double tolerance, std::size_t max_iterations) {
    double gap = distance(curve.point_at(t), surface.point_at(uv.x, uv.y));
    for (std::size_t i = 0; i < max_iterations && gap > 0.0; ++i) {
        const Point3 c = curve.point_at(t);
        const Vector3 c1 = curve.derivative_at(t, 1);
        const SurfaceDerivatives s = surface.point_and_derivative_at(uv.x, uv.y);
        const Vector3 d = s.point - c;
        // C(t + dt) - S(u + du, v + dv) = 0 to first order.
        const support::SquareArray<3> jacobian{
            {{c1.x, -s.d_u.x, -s.d_v.x}, {c1.y, -s.d_u.y, -s.d_v.y}, {c1.z, -s.d_u.z, -s.d_v.z}}};
        const auto step = support::solve3(jacobian, {d.x, d.y, d.z});
        if (!step) return std::nullopt;
        const auto [dt, du, dv] = *step;
        const double next_t = t + dt;
        const Point2 next_uv{uv.x + du, uv.y + dv};
        const double next_gap = distance(curve.point_at(next_t), surface.point_at(next_uv.x, next_uv.y));
        // Near the root rounding alone moves the point: the last step that
        // did not shrink the gap is not taken.
        if (!(next_gap < gap)) break;
        t = next_t;
        uv = next_uv;
        gap = next_gap;
    }
    if (!(gap <= tolerance)) return std::nullopt;
    return NativeCurveSurfacePoint{t, uv, curve.point_at(t)};
}

}  // namespace vorel::geometry::dim3::intersections::curve_surface
