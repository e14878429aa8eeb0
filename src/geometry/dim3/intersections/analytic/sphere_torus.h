#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"

// The sphere against a ring torus where the closed geometry settles it:
// apart, touching at one point, or a ball in the tube's groove touching it
// round a meridian circle.
namespace vorel::geometry::dim3::intersections::analytic {

// With d the distance from the sphere's centre to the torus (|delta - r|,
// delta its distance from the tube's centre circle) and D the farthest
// (the centre circle's far side plus r): nothing when the sphere's radius
// lies below d or above D by more than `linear_tolerance`; the point of the
// torus nearest the centre when the radius is d within that tolerance (the
// sphere then touches the torus there from outside the tube or from inside
// it, and meets it nowhere else), unless the centre lies within the
// tolerance of the axis or of the centre circle, where that point is not
// one. A centre within the tolerance of the centre circle (off the axis)
// with the radius within it of the tube's gives the tube's meridian circle
// through the centre's foot on that circle, marked tangential, with its
// pcurves on the torus first when `torus_first`, else on the sphere first.
// Nothing is decided (nullopt) for any other placement or a torus whose
// tube reaches its axis. Errors: InvalidOptions; those of `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_torus(
    const Sphere& sphere, const Torus& torus, bool torus_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
