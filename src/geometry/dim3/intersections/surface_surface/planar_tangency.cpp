// The tangential contacts of a patch with the plane of a planar seed search:
// branches along the patch edges where the patch touches the plane.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"
#include "geometry/dim3/intersections/surface_surface/planar_seed_search.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using geometry::nurbs::NurbsError;

// Samples at which a branch's planar pcurve is checked against its 3D curve.
constexpr int deviation_intervals = 16;

// The (u, v) of a patch control point on the even grid over the patch domain.
Point2 grid_parameter(const nurbs::BezierSurface& patch, std::size_t i_u, std::size_t i_v) {
    const auto [u0, u1] = patch.domain_u();
    const auto [v0, v1] = patch.domain_v();
    const std::size_t nu = patch.control_points().nu();
    const std::size_t nv = patch.control_points().nv();
    double u = u0;
    double v = v0;
    if (nu > 1) u += static_cast<double>(i_u) * (u1 - u0) / static_cast<double>(nu - 1);
    if (nv > 1) v += static_cast<double>(i_v) * (v1 - v0) / static_cast<double>(nv - 1);
    return {u, v};
}

// The curve with its knots mapped linearly onto a [0, 1] domain.
std::expected<nurbs::NurbsCurve, NurbsError> on_unit_domain(const nurbs::NurbsCurve& curve) {
    const auto [t0, t1] = curve.domain();
    if (!(t1 > t0)) return std::unexpected(NurbsError::DegenerateInterval{t0, t1});
    std::vector<double> knots;
    knots.reserve(curve.knots().size());
    for (const double k : curve.knots()) knots.push_back((k - t0) / (t1 - t0));
    auto vector = nurbs::KnotVector::create(std::move(knots));
    if (!vector) return std::unexpected(std::move(vector.error()));
    return nurbs::NurbsCurve::create(curve.degree(), curve.control_points(), std::move(*vector));
}

// The pcurve on a planar surface of a curve lying in it, by the affine frame
// of the surface's corners: O at (u_min, v_min), e_u and e_v the rates
// towards the corners along u and along v. Exact for surfaces whose
// parameterisation is affine; DegenerateInterval { u_min, u_max } when the
// frame has no area.
std::expected<dim2::TrimmedCurve2, NurbsError> planar_pcurve(const nurbs::NurbsSurface& planar,
                                                             const nurbs::NurbsCurve& curve) {
    const auto [u_min, u_max] = planar.domain_u();
    const auto [v_min, v_max] = planar.domain_v();
    const Point3 o = planar.point_at(u_min, v_min);
    const Vector3 e_u = (planar.point_at(u_max, v_min) - o) / (u_max - u_min);
    const Vector3 e_v = (planar.point_at(u_min, v_max) - o) / (v_max - v_min);
    const double g_uu = dot(e_u, e_u);
    const double g_vv = dot(e_v, e_v);
    const double g_uv = dot(e_u, e_v);
    const double g = g_uu * g_vv - g_uv * g_uv;
    // 2^-52; written so that a NaN determinant fails too.
    if (!(std::fabs(g) > 2.220446049250313e-16)) return std::unexpected(NurbsError::DegenerateInterval{u_min, u_max});
    std::vector<nurbs::HPoint2> points;
    points.reserve(curve.control_points().size());
    for (const nurbs::HPoint& h : curve.control_points()) {
        const Vector3 p = h.cartesian() - o;
        const double a = dot(e_u, p);
        const double b = dot(e_v, p);
        const double u = u_min + (g_vv * a - g_uv * b) / g;
        const double v = v_min + (g_uu * b - g_uv * a) / g;
        points.push_back({u * h.w, v * h.w, h.w});
    }
    auto polygon = nurbs::ControlPolygon2::from_homogeneous(std::move(points));
    if (!polygon) return std::unexpected(std::move(polygon.error()));
    auto pcurve = dim2::NurbsCurve2::create(curve.degree(), std::move(*polygon), curve.knots());
    if (!pcurve) return std::unexpected(std::move(pcurve.error()));
    const auto [k0, k1] = pcurve->domain();
    return dim2::TrimmedCurve2{dim2::Curve2{std::move(*pcurve)}, Interval{NativeParam{k0}, NativeParam{k1}}};
}

// The straight pcurve on the patch from parameters p (s = 0) to q (s = 1).
dim2::TrimmedCurve2 straight_pcurve(Point2 p, Point2 q) {
    const Vector2 chord = q - p;
    const double length = chord.length();
    dim2::Line2 line{p, {1.0, 0.0}, 0.0};
    if (length > tolerance::length) line = {p, chord / length, length};
    return {dim2::Curve2{line}, Interval{NativeParam{0.0}, NativeParam{1.0}}};
}

// The largest distance between the curve and the planar surface's points
// along the pcurve, at even s; NaN when a sample is not a number.
double pcurve_deviation(const nurbs::NurbsSurface& planar, const dim2::TrimmedCurve2& pcurve,
                        const nurbs::NurbsCurve& curve) {
    double deviation = 0.0;
    for (int i = 0; i <= deviation_intervals; ++i) {
        const double s = static_cast<double>(i) / deviation_intervals;
        const Point2 uv = pcurve.point_at(s);
        const double gap = distance(planar.point_at(uv.x, uv.y), curve.point_at(s));
        if (std::isnan(gap)) return gap;
        deviation = std::max(deviation, gap);
    }
    return deviation;
}

}  // namespace

std::expected<std::vector<SurfaceIntersectionBranch>, IntersectionError> PlanarSeedSearch::tangency_branches(
    const nurbs::BezierSurface& patch, const CoefficientNet& c, const CoefficientNet& d) const {
    const double tol = options_.linear_tolerance;
    std::vector<SurfaceIntersectionBranch> branches;
    for (const PatchEdge edge : PatchEdge::all()) {
        auto on_edge = edge.coefficients(c);
        if (!std::ranges::all_of(on_edge, [tol](double v) { return std::fabs(v) <= tol; })) continue;
        auto rest = edge.complement(c);
        if (!std::ranges::any_of(rest, [tol](double v) { return std::fabs(v) > tol; })) continue;
        if (!edge_is_tangential(patch, edge, d)) continue;
        auto branch = edge_branch(patch, edge);
        if (!branch) return std::unexpected(std::move(branch.error()));
        branches.push_back(std::move(*branch));
    }
    return branches;
}

std::expected<SurfaceIntersectionBranch, IntersectionError> PlanarSeedSearch::edge_branch(
    const nurbs::BezierSurface& patch, PatchEdge edge) const {
    const auto wrap = [](NurbsError error) { return std::unexpected(IntersectionError::Nurbs{std::move(error)}); };
    auto boundary = boundary_curve(patch.as_nurbs(), edge.side());
    if (!boundary) return wrap(std::move(boundary.error()));
    auto curve = on_unit_domain(*boundary);
    if (!curve) return wrap(std::move(curve.error()));

    const auto [t_start, t_end] = edge.varying(patch);
    const dim2::TrimmedCurve2 on_patch = straight_pcurve(edge.parameters(patch, t_start),
                                                         edge.parameters(patch, t_end));
    auto on_plane = planar_pcurve(planar_, *curve);
    if (!on_plane) return wrap(std::move(on_plane.error()));
    // The corner frame is exact only on an affine planar surface: measure
    // how far the planar pcurve strays instead of taking it as exact. Within
    // the linear tolerance the pcurve counts as exact and its rounding is
    // not reported.
    const double measured = pcurve_deviation(planar_, *on_plane, *curve);
    const double deviation = measured <= options_.linear_tolerance ? 0.0 : measured;

    SurfaceIntersectionBranch branch{
        .curve = TrimmedCurve{Curve{*curve}, Interval{NativeParam{0.0}, NativeParam{1.0}}},
        .samples = {},
        .pcurve_a = planar_is_first_ ? *on_plane : on_patch,
        .pcurve_b = planar_is_first_ ? on_patch : *on_plane,
        .max_gap = 0.0,
        .deviation = deviation,
        .accepted = deviation <= options_.simplification_tolerance,
        .closed = false,
        .tangential = true,
    };
    for (const double s : {0.0, 1.0}) {
        branch.samples.push_back(
            {curve->point_at(s), branch.pcurve_a.point_at(s), branch.pcurve_b.point_at(s), 0.0, true});
    }
    return branch;
}

bool PlanarSeedSearch::is_tangent_control_point(const nurbs::BezierSurface& patch, std::size_t i_u,
                                                std::size_t i_v) const {
    const Point2 uv = grid_parameter(patch, i_u, i_v);
    const SurfaceDerivatives derivatives = patch.point_and_derivative_at(uv.x, uv.y);
    const Vector3 n = cross(derivatives.d_u, derivatives.d_v);
    const Vector3 unit = n / n.length();
    // A vanishing cross product gives NaN, which fails.
    return cross(unit, plane_.normal).length() <= options_.angular_tolerance;
}

bool PlanarSeedSearch::edge_is_tangential(const nurbs::BezierSurface& patch, PatchEdge edge,
                                          const CoefficientNet& d) const {
    bool any = false;
    for (const IndexedCoefficient point : indexed_coefficients(d)) {
        if (!edge.holds(point.i_u, point.i_v, d.nu(), d.nv())) continue;
        if (!(std::fabs(point.value) <= options_.linear_tolerance)) continue;
        if (!is_tangent_control_point(patch, point.i_u, point.i_v)) return false;
        any = true;
    }
    return any;
}

bool PlanarSeedSearch::touches_tangentially(const nurbs::BezierSurface& patch, const CoefficientNet& d) const {
    const double tol = options_.linear_tolerance;
    for (const IndexedCoefficient point : indexed_coefficients(d)) {
        if (!(std::fabs(point.value) <= tol) || !is_tangent_control_point(patch, point.i_u, point.i_v)) continue;
        // An inner control point can lie in the plane while the surface
        // stays clear of it (the middle row of a wall skinned through three
        // circles, level with a face beside the wall): subdividing draws
        // the net onto the surface and off the plane.
        const Point2 uv = grid_parameter(patch, point.i_u, point.i_v);
        const Point3 at = patch.point_at(uv.x, uv.y);
        if (!(std::fabs(plane_.distance_to(at)) <= tol)) continue;
        // A touch off the planar surface's window (a side of a slab whose
        // plane touches a wall's widest circle below the slab) is no
        // contact of the two: the quarters about it leave the window's box
        // and are pruned, while those that reach into it are searched.
        const std::array<Point3, 1> single{at};
        if (BBox::fit_points(single).intersects(plane_box_, tol)) return true;
    }
    return false;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
