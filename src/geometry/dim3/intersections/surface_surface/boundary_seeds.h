#pragma once

#include <expected>

#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_surface/boundary_side.h"
#include "geometry/dim3/intersections/surface_surface/surface_seeds.h"
#include "geometry/dim3/intersections/trace_state.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

// Seeds where the boundary curves of one surface cross the other surface.
namespace vorel::geometry::dim3::intersections::surface_surface {

// The boundary curve of `surface` on `side`: its first or last column of
// control points (for u = u_min or u_max) with the v knots and degree, or its
// first or last row with the u knots and degree, weights kept; its parameter
// is the surface's along the boundary. EmptyControlPolygon for an empty net,
// KnotCountMismatch when the knots do not fit the points.
[[nodiscard]] std::expected<nurbs::NurbsCurve, geometry::nurbs::NurbsError> boundary_curve(
    const nurbs::NurbsSurface& surface, BoundarySide side);

// The surface parameters (u, v) of the point at parameter t of the boundary
// curve on `side`.
[[nodiscard]] Point2 boundary_parameters(const nurbs::NurbsSurface& surface, BoundarySide side, double t);

// The seed at a's (s, r) and b's (u, v), its parameters and the two points
// ordered as the caller passed the surfaces: a first when `a_is_first`.
[[nodiscard]] TraceState seed_between(const nurbs::NurbsSurface& a, Point2 on_a, const nurbs::NurbsSurface& b,
                                      Point2 on_b, bool a_is_first);

// Appends to `acc` one seed per point where a boundary curve of `a` (sides
// in code order) crosses `b`, by curve-surface intersection with `options`,
// without a duplicate test; pushes the reasons of those intersections into
// acc's reasons and sets `boundary_overlap` when a boundary lies on `b` over
// an interval. Errors: those of the boundary curves, of preparing the
// operands and of the intersections; what was appended before stays.
[[nodiscard]] std::expected<void, IntersectionError> collect_surface_boundaries(SurfaceSeeds& acc,
                                                                                const nurbs::NurbsSurface& a,
                                                                                const nurbs::NurbsSurface& b,
                                                                                bool a_is_first,
                                                                                const IntersectionOptions& options);

// As above for `b` a patch cut from `b_whole`, whose parameters it shares:
// the seeds take b's points from `b_whole`.
[[nodiscard]] std::expected<void, IntersectionError> collect_surface_boundaries(
    SurfaceSeeds& acc, const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, const nurbs::NurbsSurface& b_whole,
    bool a_is_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
