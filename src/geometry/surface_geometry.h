#pragma once

#include <concepts>

#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {

// The point of a surface with its two first partial derivatives.
struct SurfaceDerivatives {
    Point3 point;
    Vector3 d_u;
    Vector3 d_v;
};

// What every kind of surface answers at a native parameter pair: the point
// with dP/du and dP/dv. Each analytic surface record models it, and the
// tagged surface value dispatches to the record it holds.
template <class S>
concept SurfaceGeometry = requires(const S& surface, double u, double v) {
    { surface.point_and_derivative_at(u, v) } -> std::same_as<SurfaceDerivatives>;
};

}  // namespace vorel::geometry
