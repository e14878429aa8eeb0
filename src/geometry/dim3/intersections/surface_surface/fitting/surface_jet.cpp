#include "geometry/dim3/intersections/surface_surface/fitting/surface_jet.h"

#include <algorithm>
#include <cmath>

#include "geometry/dim3/intersections/surface_surface/fitting/settle_on_surfaces.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/rodrigues.h"
#include "geometry/nurbs/basis.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

namespace {

using geometry::dim3::nurbs::HPoint;
using geometry::dim3::nurbs::KnotVector;
using geometry::dim3::nurbs::NurbsCurve;
using geometry::dim3::nurbs::NurbsSurface;

// The span of `knots` (n + 1 control points, degree p) holding t, taken
// before a knot equal to t when `side` says so: the largest s with
// k[s] < t, so that t closes the span rather than opens it.
std::size_t span_on_side(const KnotVector& knots, std::size_t n, std::size_t p, double t, KnotSide side) {
    std::size_t span = KnotVector::find_span(knots, n, p, t);
    if (side == KnotSide::before) {
        while (span > p && knots[span] == t && knots[span - 1] < t) --span;
        while (span > p && knots[span] == knots[span + 1]) --span;
    }
    return span;
}

// The weighted sum of the control points, and its weight, with two derivative
// orders in each direction.
struct HomogeneousJet {
    Vector3 a, a_u, a_v, a_uu, a_uv, a_vv;
    double w = 0.0, w_u = 0.0, w_v = 0.0, w_uu = 0.0, w_uv = 0.0, w_vv = 0.0;
};

void add(HomogeneousJet& sum, double weight_u, double slope_u, double bend_u, double weight_v, double slope_v,
         double bend_v, const HPoint& point) {
    const Vector3 p = point.weighted();
    const auto term = [&](Vector3& a, double& w, double factor) {
        a = a + factor * p;
        w += factor * point.w;
    };
    term(sum.a, sum.w, weight_u * weight_v);
    term(sum.a_u, sum.w_u, slope_u * weight_v);
    term(sum.a_v, sum.w_v, weight_u * slope_v);
    term(sum.a_uu, sum.w_uu, bend_u * weight_v);
    term(sum.a_uv, sum.w_uv, slope_u * slope_v);
    term(sum.a_vv, sum.w_vv, weight_u * bend_v);
}

std::optional<SurfaceJet> nurbs_jet_at(const NurbsSurface& surface, double u, double v, KnotSide side_u,
                                       KnotSide side_v) {
    const std::size_t nu = surface.control_points().nu();
    const std::size_t nv = surface.control_points().nv();
    const std::size_t p = surface.degree_u();
    const std::size_t q = surface.degree_v();
    // Too few points for the degree leave no span; NaN reads none.
    if (nu <= p || nv <= q || std::isnan(u) || std::isnan(v)) return std::nullopt;
    const auto [u0, u1] = surface.domain_u();
    const auto [v0, v1] = surface.domain_v();
    u = std::max(u0, std::min(u, u1));
    v = std::max(v0, std::min(v, v1));
    const std::size_t su = span_on_side(surface.knots_u(), nu - 1, p, u, side_u);
    const std::size_t sv = span_on_side(surface.knots_v(), nv - 1, q, v, side_v);
    const auto bu = geometry::nurbs::basis_function_derivatives(su, p, surface.knots_u(), 2, u);
    const auto bv = geometry::nurbs::basis_function_derivatives(sv, q, surface.knots_v(), 2, v);
    HomogeneousJet sum;
    for (std::size_t l = 0; l <= q; ++l) {
        for (std::size_t k = 0; k <= p; ++k) {
            add(sum, bu(0, k), bu(1, k), bu(2, k), bv(0, l), bv(1, l), bv(2, l),
                surface.control_points().at(su - p + k, sv - q + l));
        }
    }
    if (!(sum.w != 0.0)) return std::nullopt;
    // The quotient rule on S = A / w, twice.
    const Vector3 s = sum.a / sum.w;
    const Vector3 s_u = (sum.a_u - sum.w_u * s) / sum.w;
    const Vector3 s_v = (sum.a_v - sum.w_v * s) / sum.w;
    const Vector3 s_uu = (sum.a_uu - 2.0 * sum.w_u * s_u - sum.w_uu * s) / sum.w;
    const Vector3 s_uv = (sum.a_uv - sum.w_u * s_v - sum.w_v * s_u - sum.w_uv * s) / sum.w;
    const Vector3 s_vv = (sum.a_vv - 2.0 * sum.w_v * s_v - sum.w_vv * s) / sum.w;
    return SurfaceJet{{Point3::from_vector(s), s_u, s_v}, {s_uu, s_uv, s_vv}};
}

// Laps of a closed profile either way whose knot lines a section may cross.
constexpr int laps_either_way = 2;

// The NURBS profile of a surface of revolution; none for any other surface
// or profile.
const NurbsCurve* turned_nurbs_profile(const Surface& surface) {
    const auto* turned = surface.get_if<SurfaceOfRevolution>();
    return turned != nullptr ? turned->curve.get_if<NurbsCurve>() : nullptr;
}

// A NURBS profile's point and first two derivatives at t, on the span that
// `side` picks at a knot.
struct CurveJet {
    Vector3 point, d1, d2;
};

std::optional<CurveJet> nurbs_curve_jet_at(const NurbsCurve& curve, double t, KnotSide side) {
    const std::size_t n = curve.control_points().size();
    const std::size_t p = curve.degree();
    if (n <= p || std::isnan(t)) return std::nullopt;
    const auto [t0, t1] = curve.domain();
    t = std::max(t0, std::min(t, t1));
    const std::size_t span = span_on_side(curve.knots(), n - 1, p, t, side);
    const auto basis = geometry::nurbs::basis_function_derivatives(span, p, curve.knots(), 2, t);
    Vector3 a, a_t, a_tt;
    double w = 0.0, w_t = 0.0, w_tt = 0.0;
    for (std::size_t k = 0; k <= p; ++k) {
        const HPoint& point = curve.control_points()[span - p + k];
        const Vector3 weighted = point.weighted();
        a = a + basis(0, k) * weighted;
        a_t = a_t + basis(1, k) * weighted;
        a_tt = a_tt + basis(2, k) * weighted;
        w += basis(0, k) * point.w;
        w_t += basis(1, k) * point.w;
        w_tt += basis(2, k) * point.w;
    }
    if (!(w != 0.0)) return std::nullopt;
    const Vector3 c = a / w;
    const Vector3 c_t = (a_t - w_t * c) / w;
    const Vector3 c_tt = (a_tt - 2.0 * w_t * c_t - w_tt * c) / w;
    return CurveJet{c, c_t, c_tt};
}

// u of a surface of revolution moved by whole laps of a closed profile
// into the profile's domain, as its points are; the domain's start reached
// from before it (`side`) is read as its end, where the lap before ends.
double lap_parameter(const Surface& surface, const NurbsCurve& profile, double u, KnotSide side) {
    const auto period = surface.periodicity().period_u();
    if (!period) return u;
    const auto [start, end] = profile.domain();
    double wrapped = start + std::fmod(u - start, *period);
    if (wrapped < start) wrapped += *period;
    if (wrapped == start && side == KnotSide::before) return end;
    return wrapped;
}

// The jet of a NURBS profile turned about the axis (unit k): S_u = Rot(v)
// C'(u) and S_v = k x (S - foot), so that S_uu = Rot(v) C''(u), S_uv = k x
// S_u and S_vv = k x S_v.
std::optional<SurfaceJet> turned_nurbs_jet_at(const Surface& surface, const NurbsCurve& profile, double u, double v,
                                              KnotSide side_u) {
    const auto jet = nurbs_curve_jet_at(profile, lap_parameter(surface, profile, u, side_u), side_u);
    if (!jet) return std::nullopt;
    const geometry::Axis& axis = surface.get_if<SurfaceOfRevolution>()->axis;
    const Vector3& k = axis.direction;
    const Point3 c = Point3::from_vector(jet->point);
    const Point3 foot = axis.project(c);
    const Point3 p = foot + rodrigues_rotate(k, v, c - foot);
    const Vector3 d_u = rodrigues_rotate(k, v, jet->d1);
    const Vector3 d_v = cross(k, p - axis.project(p));
    return SurfaceJet{{p, d_u, d_v}, {rodrigues_rotate(k, v, jet->d2), cross(k, d_u), cross(k, d_v)}};
}

// The interior knots of `knots` (degree p) of multiplicity at least p - 1.
std::vector<double> rough_knots(const KnotVector& knots, std::size_t p) {
    std::vector<double> lines;
    const std::size_t size = knots.size();
    if (size < 2 * p + 2) return lines;
    const double first = knots[p];
    const double last = knots[size - 1 - p];
    for (std::size_t i = p + 1; i + p + 1 < size;) {
        std::size_t j = i;
        while (j + p + 1 < size && knots[j] == knots[i]) ++j;
        if (knots[i] > first && knots[i] < last && j - i + 1 >= p) lines.push_back(knots[i]);
        i = j;
    }
    return lines;
}

}  // namespace

KnotLines knot_lines(const Surface& surface) {
    if (const auto* profile = turned_nurbs_profile(surface)) {
        std::vector<double> lines = rough_knots(profile->knots(), profile->degree());
        const auto period = surface.periodicity().period_u();
        if (!period) return {std::move(lines), {}};
        // A closed profile's section may run round it several laps either
        // way, unwrapped; its seam is a knot line too.
        const auto [start, end] = profile->domain();
        lines.push_back(start);
        std::vector<double> laps;
        for (int lap = -laps_either_way; lap <= laps_either_way; ++lap) {
            for (const double line : lines) laps.push_back(line + lap * *period);
        }
        std::ranges::sort(laps);
        const auto [first, last] = std::ranges::unique(laps);
        laps.erase(first, last);
        return {std::move(laps), {}};
    }
    const auto* nurbs = surface.get_if<NurbsSurface>();
    if (nurbs == nullptr) return {};
    return {rough_knots(nurbs->knots_u(), nurbs->degree_u()), rough_knots(nurbs->knots_v(), nurbs->degree_v())};
}

bool is_on_line(const std::vector<double>& lines, double value) {
    return std::binary_search(lines.begin(), lines.end(), value);
}

std::optional<SurfaceJet> surface_jet_at(const Surface& surface, double u, double v, KnotSide side_u, KnotSide side_v) {
    if (const auto* nurbs = surface.get_if<NurbsSurface>()) return nurbs_jet_at(*nurbs, u, v, side_u, side_v);
    if (const auto* profile = turned_nurbs_profile(surface)) {
        return turned_nurbs_jet_at(surface, *profile, u, v, side_u);
    }
    const auto second = second_derivatives_at(surface, u, v);
    if (!second) return std::nullopt;
    return SurfaceJet{surface.point_and_derivative_at(u, v), *second};
}

bool has_surface_jet(const Surface& surface) {
    return surface.is<NurbsSurface>() || turned_nurbs_profile(surface) != nullptr || has_smooth_closed_form(surface);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
