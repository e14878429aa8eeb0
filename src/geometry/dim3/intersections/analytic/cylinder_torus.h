#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/torus.h"

// The cylinder and the ring torus that are apart or touch at one point.
namespace vorel::geometry::dim3::intersections::analytic {

// The cylinder against the ring torus (major radius above minor radius plus
// `linear_tolerance`), read from the distance of the torus's tube centre
// circle to the cylinder's axis over the whole circle: nothing when it stays
// above the sum of the cylinder's and the tube's radii by more than the
// tolerance, or below their difference (the tube inside the cylinder); the
// point where the tube touches the wall when the nearest approach is that
// sum within the tolerance at one place of the circle (where marching finds
// no direction). Nothing for every other placement: those must be marched.
// Errors: InvalidOptions.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> cylinder_torus(
    const Cylinder& cylinder, const Torus& torus, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
