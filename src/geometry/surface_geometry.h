#pragma once

#include <concepts>
#include <optional>

#include "geometry/dim3/bbox.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {

// The point of a surface with its two first partial derivatives.
struct SurfaceDerivatives {
    Point3 point;
    Vector3 d_u;
    Vector3 d_v;
};

// What every kind of surface answers: the point with dP/du and dP/dv at a
// native parameter pair, and a box enclosing the surface over the native
// rectangle [u0, u1] x [v0, v1] (ends in either order), or nothing when it
// cannot bound it. Each analytic surface record models it, and the tagged
// surface value dispatches to the record it holds.
template <class S>
concept SurfaceGeometry = requires(const S& surface, double u, double v) {
    { surface.point_and_derivative_at(u, v) } -> std::same_as<SurfaceDerivatives>;
    { surface.bbox_over(u, u, v, v) } -> std::same_as<std::optional<dim3::BBox>>;
};

}  // namespace vorel::geometry
