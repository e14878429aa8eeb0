#pragma once

#include <optional>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/torus.h"
#include "geometry/point2.h"

// A circle turned about an axis in its own plane, clear of the circle,
// sweeps a ring torus. A surface of revolution with such a profile keeps
// its own parameters (the circle's angle, the angle of turning), so the
// closed forms of a torus's contacts answer for it through the torus it
// traces and a map of the torus's (u, v) onto its own.
namespace vorel::geometry::dim3::intersections::analytic {

// The torus a surface of revolution traces and the map between their
// parameters. The torus's frame has the revolution's meridian direction as
// x and its axis as z, so its u is the revolution's angle of turning v; its
// v, the angle about the tube's centre from the outward radial towards the
// axis direction, is alpha + sense t at the profile circle's angle t. The
// revolution's (u, v) of the torus's (u', v') is (sense (v' - alpha), u'),
// an isometry of the parameter plane, so lines, circles, ellipses and
// NURBS curves map onto their own kinds exactly.
struct RevolvedTorus {
    Torus torus;
    // The circle's angle alpha (rad) at which the torus's v is 0, and +1 or
    // -1 as the circle's angle runs with the torus's v or against it.
    double phase = 0.0;
    double sense = 1.0;

    // The revolution's (u, v) of the torus's (u, v).
    [[nodiscard]] Point2 revolution_uv(const Point2& torus_uv) const;
    // The torus pcurve as a pcurve of the revolution, over the same interval.
    [[nodiscard]] dim2::TrimmedCurve2 revolution_pcurve(const dim2::TrimmedCurve2& torus_pcurve) const;
    // The closed-form answer for the torus as one for the revolution: the
    // pcurves of the first or of the second surface mapped.
    void onto_revolution(AnalyticSurfaceIntersection& answer, bool revolution_first) const;
};

// The ring torus that `surface` traces: its profile a circle whose plane
// holds the unit axis (the circle's normal across the axis to within
// `linear_tolerance` over the radius, its centre within that of the axis's
// plane), whose centre lies beyond the radius plus that tolerance from the
// axis. Nothing for any other profile or placement, and where the
// revolution's meridian direction does not point at the circle's centre.
[[nodiscard]] std::optional<RevolvedTorus> revolved_torus(const SurfaceOfRevolution& surface,
                                                          const IntersectionOptions& options);

// `revolved_torus` of a surface that is a surface of revolution; nothing
// for any other kind.
[[nodiscard]] std::optional<RevolvedTorus> revolved_torus(const Surface& surface, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
