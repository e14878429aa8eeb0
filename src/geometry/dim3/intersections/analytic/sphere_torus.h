#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"

// The sphere against a ring torus where the closed geometry settles it
// without a curve: apart, or touching at one point.
namespace vorel::geometry::dim3::intersections::analytic {

// With d the distance from the sphere's centre to the torus (|delta - r|,
// delta its distance from the tube's centre circle) and D the farthest
// (the centre circle's far side plus r): nothing when the sphere's radius
// lies below d or above D by more than `linear_tolerance`; the point of the
// torus nearest the centre when the radius is d within that tolerance (the
// sphere then touches the torus there from outside the tube or from inside
// it, and meets it nowhere else), unless the centre lies within the
// tolerance of the axis or of the centre circle, where that point is not
// one. Nothing is decided (nullopt) for any other placement or a torus
// whose tube reaches its axis. Errors: InvalidOptions.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_torus(
    const Sphere& sphere, const Torus& torus, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
