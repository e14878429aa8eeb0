#include "geometry/dim3/intersections/curve_curve/refine_native_point.h"

#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::curve_curve {

std::optional<NativeCurveCurvePoint> refine_native_point(const Curve& a, const Curve& b, double s, double t,
                                                         double tolerance, std::size_t max_iterations) {
    double gap = distance(a.point_at(s), b.point_at(t));
    for (std::size_t i = 0; i < max_iterations && gap > 0.0; ++i) {
        const Vector3 d = b.point_at(t) - a.point_at(s);
        const Vector3 a1 = a.derivative_at(s, 1);
        const Vector3 b1 = b.derivative_at(t, 1);
        // A(s + ds) - B(t + dt) = 0 to first order, three equations in two
        // unknowns solved in the least-squares sense: its normal equations,
        // singular where the tangents are parallel.
        const double across = -dot(a1, b1);
        const support::SquareArray<2> normal{{{dot(a1, a1), across}, {across, dot(b1, b1)}}};
        const auto step = support::solve2(normal, {dot(a1, d), -dot(b1, d)});
        if (!step) return std::nullopt;
        const auto [ds, dt] = *step;
        const double next_s = s + ds;
        const double next_t = t + dt;
        const double next_gap = distance(a.point_at(next_s), b.point_at(next_t));
        // Near the root rounding alone moves the point: the last step that
        // did not shrink the gap is not taken.
        if (!(next_gap < gap)) break;
        s = next_s;
        t = next_t;
        gap = next_gap;
    }
    if (!(gap <= tolerance)) return std::nullopt;
    return NativeCurveCurvePoint{s, t, a.point_at(s)};
}

}  // namespace vorel::geometry::dim3::intersections::curve_curve
