#pragma once

#include "geometry/dim3/intersections/analytic/surface_surface.h"
#include "geometry/dim3/intersections/surface_surface_intersections.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// A closed-form answer for `surface_a` and `surface_b` in the common result
// form. A touching point becomes a tangent point hit with its (u, v) on both
// surfaces and gap 0; coincident surfaces one coincident region over both
// natural domains with the reason CoincidentPatch; each section piece a
// branch with 33 samples evenly spaced in its parameter, gap 0, closed when
// its ends lie within `linear_tolerance` (mm) of each other, and accepted
// when the deviation of its fitted pcurves (0 when exact) is at most
// `simplification_tolerance` (mm). A branch that is not accepted, a NaN
// deviation included, raises FitNotAccepted once for the whole answer.
[[nodiscard]] SurfaceSurfaceIntersections presented(analytic::AnalyticSurfaceIntersection result,
                                                    const Surface& surface_a, const Surface& surface_b,
                                                    double linear_tolerance, double simplification_tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
