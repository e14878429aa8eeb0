#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/torus.h"

// Closed-form sections of a plane with a ring torus in the two placements
// that cut circles, square to the axis and through the axis, and of a plane
// along the axis that misses the tube or touches its outer equator.
namespace vorel::geometry::dim3::intersections::analytic {

// A circle about a torus's axis: its frame (centre on the axis, z along it)
// and radius (mm).
struct CircleSpec {
    Frame frame;
    double radius = 0.0;
};

// The full circles with their pcurves on `first` and `second`, each marked
// `tangential` as given. Errors: those of `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> circle_sections(
    const std::vector<CircleSpec>& circles, bool tangential, const Surface& first, const Surface& second,
    const IntersectionOptions& options);

// The plane against the torus (major radius above minor radius plus
// `linear_tolerance`):
// - normal along the axis (within `angular_tolerance`): at a height h from
//   the centre with |h| < r the outer and inner circles of radii R + s and
//   R - s (s = sqrt(r^2 - h^2)) about the axis; within `linear_tolerance`
//   of |h| = r the top or bottom ring of radius R, marked tangential;
//   beyond that nothing. The circles have the torus's x direction and axis.
// - plane through the axis (normal across it within `angular_tolerance`,
//   centre within `linear_tolerance` of the plane): the two circles of the
//   tube's radius about the points at R on either side of the axis, in the
//   plane.
// - plane along the axis, off it: nothing beyond the outer equator (R + r
//   from the axis) by more than `linear_tolerance`; within it of the
//   equator, the point where the plane touches it (the foot of the centre).
// Each circle over [0, 2pi]. Nothing for any other placement or a torus
// whose tube reaches its axis: those must be marched. `torus_first` puts
// the torus's pcurves first. Errors: InvalidOptions; those of
// `sections_for`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> plane_torus(
    const Plane& plane, const Torus& torus, bool torus_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
