#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_surface_intersections.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/torus.h"

// Two equal ring tori, one turned about an axis through the other's centre
// or moved in the other's equator plane. Each is then the other's mirror
// image, and they touch at points of the mirror plane, where two branches
// of the section cross: marching and the patch seed search both fail
// there, but the closed geometry gives the whole section. Also one moved by
// a little out of the plane, where the two cross at tiny angles.
namespace vorel::geometry::dim3::intersections::surface_surface {

// The section of two ring tori whose radii agree within `linear_tolerance`
// and whose centres agree with their axes apart (beyond
// `angular_tolerance`), or whose axes are parallel with the centres apart
// (beyond `linear_tolerance`) in the equator plane:
// - turned: the difference of the tori's equations is the product of the
//   distances from the two planes through the centre that bisect the axes,
//   so the section is the first torus cut by those planes. They meet on
//   the line across both axes, which holds the four points where the tori
//   touch, at R + r and R - r from the centre on either side.
// - moved by d in the plane: the factors are the plane that bisects d and
//   the sphere about the middle of d of radius sqrt(R^2 + r^2 - |d|^2 / 4);
//   the tori touch where their top and bottom circles cross, and moved by
//   twice r also where the outer equator of each meets the inner one of the
//   other, where the sphere's two curves cross.
// Each cut runs through the touching points in open branches, each
// sampled in whichever angle of the torus it is a graph over and fitted
// like a trace, so four branches end at each touching point. A
// curve round the axis or round the tube runs through two touching points;
// moved past twice R - r, the plane's cut is one loop round neither way,
// through all four, its branches across the top and bottom graphs over the
// angle about the axis and those on either side over the tube's angle.
// Where the curves of both cuts go round the tube (a turn past twice the
// Villarceau angle, a move past twice the minor radius), each meets a
// curve of the other cut at both of its touching points, and the two bound
// lenses between them. Nothing where a cut's curves come near a point
// where it touches the torus, or near a change in how many curves it has
// (a plane of the turn near one through two Villarceau circles, a move
// near but not within the tolerance of twice the minor radius or twice
// R - r, or near twice the distance from the axis to the tube; a move
// short of twice r or twice R - r by up to the tolerance is met as one
// that touches there too, its cut's cosines a little past 1 taken as 1; a
// plane of the turn within the tolerance of a Villarceau plane is met as
// one through its circles, and where that does not hold, as it is).
// - moved by d in the plane just past twice R (by up to 1e-3 of r): the
//   centre circles no longer meet and the sphere's cut is empty; the
//   section is the plane's cut alone, one loop round neither way.
// - moved by a little (up to 1e-3 of r) along a parallel axis, out of the
//   plane and in it by at least 0.1 % of the move each: they
//   cross along two loops round the axis at angles of about |move| / r,
//   found on each meridian from the first-order distance c . n and settled
//   on the exact one, where tracing such shallow crossings would not hold
//   to them.
// Nothing for any other pair. Parameters follow the order (a, b). Errors:
// InvalidOptions; Nurbs with the error of a fit.
[[nodiscard]] std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> mirrored_tori(
    const Torus& a, const Torus& b, const IntersectionOptions& options);

// The section of a plane along the axis of a ring torus that touches its
// inner equator (the plane R - r from the centre, within
// `linear_tolerance`): the cut cos(u - psi) = (R - r) / (R + r cos v) of
// the tube, two loops, one either side of the touching point, that cross
// there (the plane is tangent to the torus at that point but crosses the
// tube about it, the torus being saddle-shaped there). Each loop is
// given as two branches over the tube's angle, from the outer point (v =
// 0) to the touching point and on to the outer point, so that four
// branches end at the touching point, fitted as those of `mirrored_tori`.
// Nothing for any other placement, or where a fit is not accepted.
// `torus_first` orders the parameters (torus, plane). Errors:
// InvalidOptions; Nurbs with the error of a fit.
[[nodiscard]] std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> plane_on_inner_equator(
    const Plane& plane, const Torus& torus, bool torus_first, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
