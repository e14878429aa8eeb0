#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/surface_seeds.h"
#include "geometry/dim3/intersections/surface_surface_intersections.h"

// The marching driver of surface-surface intersection: cheap refusals, then
// seeds, traces and fits composed into one answer.
namespace vorel::geometry::dim3::intersections::surface_surface {

// What two prepared surfaces have in common, searched on their NURBS forms
// and fitted onto the surfaces themselves. Refusals first, in this order: a
// weight that is not finite and positive gives no item with InvalidWeights;
// control-net boxes apart (`box_margin`) or no pair of overlapping patch
// boxes give nothing at all; two copies of one NURBS surface give one
// coincident region with CoincidentPatch. Two cylinders whose walls touch
// at a point get the answer of `touching_cylinders`, whose samples come
// from the closed geometry (the seed search cannot separate the normals
// there), and two equal tori, one the other turned about its centre or
// moved in its equator plane, that of `mirrored_tori`, and a plane through
// a ring torus's inner equator along its axis that of
// `plane_on_inner_equator`; a surface of revolution that traces a ring
// torus (`analytic::revolved_torus`) counts as that torus there, its
// parameters mapped back onto its own. A cylinder and a ring torus that
// touch get the curves that `touching_sections` traces from the touching
// points, with the seeds of the surface-pair search away from them (seeds
// on those curves dropped) traced after them. A sphere that touches a
// surface of another kind from one side at isolated points gets those
// points from `sphere_touches`, the search leaving the balls about them
// alone. A sphere about a point of
// an oblique circular cylinder's axis whose radius nearly equals the
// profile's gets the seeds of `axis_ball_seeds`. Otherwise the seeds
// of the planar search (when neither is planar, of `torus_seeds` for a
// whole ring torus and a surface other than a part of a torus, or two whole
// ring tori, and of the surface-pair search when that gives none, a
// sphere's patches there coned about its centre) are
// traced and fitted by `traced_intersections`; traces of tori that cross
// too shallowly somewhere leave the answer partial
// (`flag_shallow_crossings`). Errors: InvalidOptions; those of the seed
// searches and of fitting and refitting.
[[nodiscard]] std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> intersect_surfaces(
    const PreparedSurface& a, const PreparedSurface& b, const IntersectionOptions& options);

// The answer that the seed search `seeds` leads to: its finished branches
// first, then for each seed that lies on no branch kept so far (within
// `simplification_tolerance`) the branch fitted to its trace, refitted on
// denser traces while not accepted or farther off the section than
// `linear_tolerance`, keeping the closest fit (FitNotAccepted when it stays
// unaccepted), and
// dropped when it repeats a kept one (`linear_tolerance`); a section cut at
// a seam whose pieces all lie along kept branches is dropped whole. A seed
// without a marching direction (UnresolvedTangency) or whose trace has
// fewer than two points is settled after every other seed: it becomes an
// isolated point, with its trace's reasons, unless it lies on a branch kept
// by then (within `simplification_tolerance`) or a point lies within
// `linear_tolerance` of it already. The search's reasons come first, then
// those of the traces. Errors: those of fitting and refitting.
[[nodiscard]] std::expected<SurfaceSurfaceIntersections, IntersectionError> traced_intersections(
    const PreparedSurface& a, const PreparedSurface& b, SurfaceSeeds seeds, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
