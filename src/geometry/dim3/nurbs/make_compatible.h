#pragma once

#include <expected>
#include <span>

#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/nurbs_error.h"

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

// Brings curves to one degree, one control point count and one knot vector
// without changing their shapes, as skinning needs of its sections. Each
// curve is clamped, mapped onto [0, 1], raised to the highest degree of the
// list, its interior knots snapped onto the means of the clusters of all
// curves' interior knots (values within 1e-9 of a cluster's first value, so
// a knot moves by at most 1e-9), and refined until every curve carries each
// mean with the same multiplicity, at most that degree.
//
// Errors, the first ending the operation with the curves converted so far
// replaced and the rest as they were: those of `NurbsCurve::clamped`;
// DegenerateInterval { lo, hi } for a domain without positive finite width;
// UnsortedKnots or KnotCountMismatch for a rebuilt knot list that fails its
// checks; ParameterOutOfRange { x, lo, hi } for a knot to insert that is not
// strictly inside a curve's domain.
[[nodiscard]] std::expected<void, NurbsError> make_compatible(std::span<NurbsCurve> curves);

}  // namespace vorel::geometry::dim3::nurbs
