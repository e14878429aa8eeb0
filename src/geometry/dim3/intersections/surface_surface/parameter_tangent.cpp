/*
 * Turns the surface derivatives at one pair of parameter points into the direction in which both
 * points move together along the intersection curve. The 3D tangent comes first, from the two
 * normals; it is then solved back into each surface's own (du, dv), and the four components are
 * scaled together. Degenerate input ends in an empty result.
 */
#include "geometry/dim3/intersections/surface_surface/parameter_tangent.h"

#include <cmath>

#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

std::optional<Vector2> map_tangent(const Vector3& su, const Vector3& sv, const Vector3& t) {
    const double uv = dot(su, sv);
    // For su = (2, 0, 0), sv = (0, 4, 0) and t = (1, 0, 0) the matrix is diag(4, 16) and the right
    // side (2, 0), which gives (0.5, 0).
    const auto solved = support::solve2({{{dot(su, su), uv}, {uv, dot(sv, sv)}}}, {dot(su, t), dot(sv, t)});
    if (!solved) return std::nullopt;
    return Vector2{(*solved)[0], (*solved)[1]};
}

std::optional<SectionTangent> section_tangent(const nurbs::NurbsSurface& surface_a,
                                              const nurbs::NurbsSurface& surface_b, const TraceState& state,
                                              double step_tolerance, double angular_tolerance) {
    const SurfaceDerivatives a = surface_a.point_and_derivative_at(state.u_a, state.v_a);
    const SurfaceDerivatives b = surface_b.point_and_derivative_at(state.u_b, state.v_b);
    const Vector3 normal_a = cross(a.d_u, a.d_v);
    const Vector3 normal_b = cross(b.d_u, b.d_v);
    const double normals = normal_a.length() * normal_b.length();
    // The negated comparison also holds for a NaN length, as in the two tests below.
    if (!(normals > 0.0)) return std::nullopt;
    const Vector3 binormal = cross(normal_a, normal_b);
    const double sine = binormal.length();
    // Parallel normals: the surfaces touch and the curve has no direction.
    if (!(sine > angular_tolerance * normals)) return std::nullopt;
    const Vector3 tangent = binormal / sine;
    const auto on_a = map_tangent(a.d_u, a.d_v, tangent);
    const auto on_b = map_tangent(b.d_u, b.d_v, tangent);
    if (!on_a || !on_b) return std::nullopt;
    // One length for all four components: scaling each pair by its own would break the ratio that
    // gives both surfaces the same 3D step.
    const double speed = std::sqrt(on_a->x * on_a->x + on_a->y * on_a->y + on_b->x * on_b->x + on_b->y * on_b->y);
    if (!(speed > step_tolerance)) return std::nullopt;
    return SectionTangent{tangent, {on_a->x / speed, on_a->y / speed, on_b->x / speed, on_b->y / speed}};
}

std::optional<ParameterVector> parameter_tangent(const nurbs::NurbsSurface& surface_a,
                                                 const nurbs::NurbsSurface& surface_b, const TraceState& state,
                                                 double step_tolerance, double angular_tolerance) {
    const auto tangent = section_tangent(surface_a, surface_b, state, step_tolerance, angular_tolerance);
    if (!tangent) return std::nullopt;
    return tangent->parameters;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
