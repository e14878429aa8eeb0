#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_surface/surface_seeds.h"
#include "geometry/dim3/intersections/surface_surface_intersections.h"

// Seeds of the intersection of a whole ring torus with another surface,
// one at least on every piece of the section.
namespace vorel::geometry::dim3::intersections::surface_surface {

// Seeds where a ring torus prepared over its whole surface (closed in both
// directions) meets the other surface, in either order: the torus's
// implicit equation, whose sign tells the inside of its tube from the
// outside, is written over each Bezier patch of the other surface as one
// polynomial in Bernstein form, and the patch's parameter square is split
// into cells until each cell's coefficients prove it free of the torus or
// prove the section in it a graph over one parameter (one sign of a
// partial derivative). Every piece of the section then meets the edge of a
// proved cell, where the edge's roots give the seeds; the other surface
// may be bounded anywhere, since a piece that leaves it meets the edge of
// its square. Where an edge's polynomial stays within its error bound over
// a stretch (a section that grazes the edge within about 1e-12 of the
// tube, as the loops of a copy moved 1e-3 in the plane and lifted by its
// square over 2r graze the top circle, where patches meet), the middle of
// that stretch is a seed, checked on both surfaces like any other. Of two
// tori both must be whole. Nearly parallel tori (a copy
// moved by a little) need as few cells as distant ones, since the
// polynomial's coefficients close in on its values relative to its own
// size. A seed where two tori cross at an angle whose sine is below 100
// angular tolerances ends the search with no seed and UnresolvedTangency
// (see `flag_shallow_crossings`). None for any other pair of surfaces, and
// when the cells or edge roots run past their budgets or depth (surfaces
// that touch, whose section has a point that no cell proves): the caller
// searches otherwise. Errors: InvalidOptions.
[[nodiscard]] std::expected<std::optional<SurfaceSeeds>, IntersectionError> torus_seeds(
    const PreparedSurface& a, const PreparedSurface& b, const IntersectionOptions& options);

// Marks the traced answer of two ring tori from `torus_seeds` partial
// (UnresolvedTangency) when at some sample of a branch the tori cross at an
// angle whose sine is below 100 angular tolerances: a trace is placed
// across the section only to within linear_tolerance over that sine, and
// at such angles it may step onto another branch, so that branches come
// out doubled or joined.
void flag_shallow_crossings(const PreparedSurface& a, const PreparedSurface& b, SurfaceSurfaceIntersections& traced,
                            const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
