#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_intersection_branch.h"
#include "geometry/dim3/intersections/surface_surface_intersection.h"
#include "geometry/point3.h"

// The points where a cylinder and a ring torus touch, and the section
// there: a point alone where the two surfaces curve apart every way, two
// curves crossing there where they curve apart one way and into each other
// the other (a cylinder lying on a plane across a rounded rim meets the
// round so, where its line on the plane meets the round).
namespace vorel::geometry::dim3::intersections::surface_surface {

// A ball about a touching point within which the section is known: the
// seed search leaves alone the patch pairs with a patch inside it, since
// their normals never part there.
struct KnownBall {
    Point3 centre;
    // mm.
    double radius = 0.0;
};

// The section at the touching points that lie on both prepared surfaces:
// each crossing curve traced from the point outwards, one open branch per
// half that runs onto both surfaces, each isolated point as a tangent point,
// the curves that pass a point where the surfaces nearly touch, the
// balls within which these are the whole section, and why a trace or fit
// stayed partial.
struct TouchingSections {
    std::vector<SurfaceIntersectionBranch> branches;
    std::vector<SurfaceSurfacePoint> points;
    std::vector<KnownBall> known;
    IncompleteReasons incomplete;
};

// The sections of a cylinder and a ring torus (in either order) at the
// points where they touch: where the distance from the torus's tube centre
// circle to the cylinder's axis is stationary and equals the sum or the
// difference of the radii within the linear tolerance. Where it misses that
// by a little more (the section's vertices then lie well inside the ball
// where the second forms hold), the curves passing there are traced from
// their vertices. None for any other
// pair of surfaces, where they do not touch on both prepared surfaces, and
// where a touch is degenerate (the surfaces' curvatures across it nearly
// agree in some direction, or the tube centre lies on the axis): the caller
// searches as before. Errors: those of fitting the traces.
[[nodiscard]] std::expected<std::optional<TouchingSections>, IntersectionError> touching_sections(
    const PreparedSurface& a, const PreparedSurface& b, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
