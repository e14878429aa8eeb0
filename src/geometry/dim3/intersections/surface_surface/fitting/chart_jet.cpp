#include "geometry/dim3/intersections/surface_surface/fitting/chart_jet.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

namespace {

// Squared sine of the angle between a surface's two derivatives below which
// its (u, v) cannot follow a 3D direction (a collapsed row).
constexpr double min_chart_sine_squared = 1e-12;
// Squared ratio of one derivative's length to the other's below which the
// first has vanished: on a row that collapses to a point it is zero but for
// rounding (about 1e-16 of the other), while a point of a sphere 1e-9 of
// its radius from a pole keeps a ratio of 1e-9.
constexpr double min_length_ratio_squared = 1e-24;

}  // namespace

std::optional<Vector2> in_chart(const SurfaceDerivatives& d, const Vector3& w) {
    const double e = dot(d.d_u, d.d_u);
    const double f = dot(d.d_u, d.d_v);
    const double g = dot(d.d_v, d.d_v);
    const double det = e * g - f * f;
    if (!(det > min_chart_sine_squared * e * g)) return std::nullopt;
    if (!(e > min_length_ratio_squared * g) || !(g > min_length_ratio_squared * e)) return std::nullopt;
    const double a = dot(d.d_u, w);
    const double b = dot(d.d_v, w);
    return Vector2{(g * a - f * b) / det, (e * b - f * a) / det};
}

Vector3 bending(const SecondDerivatives& s, const Vector2& w) {
    return (w.x * w.x) * s.d_uu + (2.0 * w.x * w.y) * s.d_uv + (w.y * w.y) * s.d_vv;
}

std::optional<ChartJet> chart_jet(const SurfaceDerivatives& d, const SecondDerivatives& s, const Vector3& d1,
                                  const Vector3& d2) {
    const auto first = in_chart(d, d1);
    if (!first) return std::nullopt;
    // d2 = S_u u'' + S_v v'' + bending(u', v').
    const auto second = in_chart(d, d2 - bending(s, *first));
    if (!second) return std::nullopt;
    return ChartJet{*first, *second};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
