#pragma once

#include <optional>

#include "geometry/dim3/surface.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// The second partial derivatives of a surface at (u, v).
struct SecondDerivatives {
    Vector3 d_uu;
    Vector3 d_uv;
    Vector3 d_vv;
};

// The second derivatives of a plane, cylinder, cone, sphere or torus at
// (u, v), in closed form from the same frame and radii as its points, and
// of a surface turned from a smooth profile (`is_smooth_profile`) and of a
// wall a smooth profile sweeps along a straight direction from the
// profile's derivatives; absent for the other kinds.
[[nodiscard]] std::optional<SecondDerivatives> second_derivatives_at(const Surface& surface, double u, double v);

// Whether a turned surface's profile has derivatives of every order in
// closed form all along (a line, circle or ellipse), unlike a NURBS
// profile, whose second derivative jumps at its knots.
[[nodiscard]] bool is_smooth_profile(const Curve& profile);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
