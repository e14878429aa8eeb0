#pragma once

#include <optional>

#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/touching_points.h"

// The points where a sphere touches another surface from one side: where
// the distance from the sphere's centre to the other surface is stationary
// and equals the radius within the linear tolerance, the two surfaces
// curving apart every way from the common tangent plane.
namespace vorel::geometry::dim3::intersections::surface_surface {

// The isolated touching points of a sphere and a surface of another kind
// (in either order) on both prepared surfaces, each as a tangent point with
// the ball about it within which it is the whole section; no branches.
// Stationary points of the distance from the centre are sought by Newton's
// method on the other surface's NURBS form from a few starts in each of its
// spans. None when neither or both are spheres, when no touch is found, and
// when a touch is degenerate (the surfaces' curvatures across it nearly
// agree in some direction, or they cross there): the caller searches as
// before, and a touch that no start reaches leaves the search's refusal as
// it was.
[[nodiscard]] std::optional<TouchingSections> sphere_touches(const PreparedSurface& a, const PreparedSurface& b,
                                                             const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
