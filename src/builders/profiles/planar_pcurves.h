#pragma once

#include <expected>
#include <span>

#include "builders/builder_errors.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "model/views/profile.h"
#include "topology/face_attr.h"

// Pcurves of edges on a plane: the (u, v) of a point is its coordinates
// along the frame's x and y directions, the part along z dropped (nothing
// checks that the curve lies in the plane). A pcurve keeps the native
// parameter and the interval of its 3D curve.
namespace vorel::builders::profiles {

using geometry::nurbs::NurbsError;

// The pcurve of `curve` on the plane of `frame`: a line keeps its parameter
// (direction (1, 0) and scale 0 for a line along the normal), a circle or
// ellipse keeps its radii and runs clockwise when its turn projects
// clockwise, a NURBS curve keeps its weights and knots. Errors:
// UnsupportedCurveRepresentation { "Helix" }, and those of
// `planar_nurbs_pcurve`.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, NurbsError> curve_pcurve(
    const geometry::dim3::TrimmedCurve& curve, const geometry::dim3::Frame& frame);

// The NURBS curve of degree `degree` over `control_points` and `knots` taken
// to the plane of `frame`: each point dehomogenised, projected and
// rehomogenised with its weight. Errors: EmptyControlPolygon, then
// KnotCountMismatch { points + degree + 1, knots }.
[[nodiscard]] std::expected<geometry::dim2::NurbsCurve2, NurbsError> planar_nurbs_pcurve(
    geometry::dim3::nurbs::Degree degree, std::span<const geometry::dim3::nurbs::HPoint> control_points,
    const geometry::dim3::nurbs::KnotVector& knots, const geometry::dim3::Frame& frame);

// The pcurve of every edge of `profile` on the plane of `frame`, keyed by
// the dart by which the walk reaches the edge and in the walk's direction.
// The first failure in walk order is PolylineError::Nurbs, with no partial
// map.
[[nodiscard]] std::expected<topology::PcurveMap, PolylineError> profile_pcurves(const model::views::Profile& profile,
                                                                                const geometry::dim3::Frame& frame);

}  // namespace vorel::builders::profiles
