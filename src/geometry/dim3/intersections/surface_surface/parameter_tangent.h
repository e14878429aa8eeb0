#pragma once

#include <array>
#include <optional>

#include "geometry/dim3/intersections/surface_surface/trace_state.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/vector2.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// A direction in the joint parameter space (du_a, dv_a, du_b, dv_b).
using ParameterVector = std::array<double, 4>;

// The parameter velocity (du, dv) whose image du su + dv sv best matches the
// 3D direction t in the least-squares sense: the 2 x 2 normal equations,
// solved with partial pivoting. Absent when a pivot is exactly zero.
[[nodiscard]] std::optional<Vector2> map_tangent(const Vector3& su, const Vector3& sv, const Vector3& t);

// The direction of the intersection curve at a point: the unit 3D tangent
// N_a x N_b and the unit joint parameter direction that maps onto it.
struct SectionTangent {
    Vector3 direction;
    ParameterVector parameters{};
};

// The tangent of the intersection curve at the parameters of `state`, as
// `parameter_tangent` gives it, with its 3D direction.
[[nodiscard]] std::optional<SectionTangent> section_tangent(const nurbs::NurbsSurface& surface_a,
                                                            const nurbs::NurbsSurface& surface_b,
                                                            const TraceState& state, double step_tolerance,
                                                            double angular_tolerance);

// The unit direction of the intersection curve in the joint parameter space
// at the parameters of `state` (its point and gap are not read). The 3D
// tangent is N_a x N_b of the two (unnormalised) normals, which fixes its
// sense. Absent when a normal vanishes, when the normals are parallel
// within `angular_tolerance` (a sine: tangential contact), when the tangent
// cannot be mapped into either parameter plane, or when its parameter
// velocity is not longer than `step_tolerance`; NaN input gives none.
[[nodiscard]] std::optional<ParameterVector> parameter_tangent(const nurbs::NurbsSurface& surface_a,
                                                               const nurbs::NurbsSurface& surface_b,
                                                               const TraceState& state, double step_tolerance,
                                                               double angular_tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
