/*
 * Decides whether a surface closes on itself in one parameter direction by comparing points on its
 * two opposite edges.
 */
#include "geometry/dim3/intersections/surface_surface/closed_period.h"

#include <cmath>

namespace vorel::geometry::dim3::intersections::surface_surface {

std::optional<double> closed_period(const nurbs::NurbsSurface& surface, dim2::Axis2 direction, double tolerance) {
    const bool along_u = direction == dim2::Axis2::U;
    const auto [s, e] = along_u ? surface.domain_u() : surface.domain_v();
    const auto [w0, w1] = along_u ? surface.domain_v() : surface.domain_u();
    const double period = e - s;
    // The negated test also turns away a NaN width, before any point is evaluated.
    if (!(period > 0.0) || !std::isfinite(period)) return std::nullopt;
    constexpr int samples = 6;
    for (int k = 0; k < samples; ++k) {
        // The fraction k / 5 reaches both 0 and 1, so the corners are compared too: over [0, 10] w
        // takes 0, 2, 4, 6, 8, 10.
        const double w = w0 + (w1 - w0) * static_cast<double>(k) / static_cast<double>(samples - 1);
        const Point3 first = along_u ? surface.point_at(s, w) : surface.point_at(w, s);
        const Point3 last = along_u ? surface.point_at(e, w) : surface.point_at(w, e);
        if (!(distance(first, last) <= tolerance)) return std::nullopt;
    }
    return period;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
