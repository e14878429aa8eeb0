#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/nurbs_error.h"

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

// The knots of one Bezier piece of degree p over [a, b]: p + 1 copies of a
// followed by p + 1 copies of b. UnsortedKnots when a > b.
[[nodiscard]] std::expected<KnotVector, NurbsError> bezier_knots(Degree p, double a, double b);

// The index of the first control point of each span between consecutive
// breaks: len(breaks) - 1 offsets, each the span of the break it starts at
// (`KnotVector::find_span`, the last copy of that knot) less p. On a clamped
// knot vector with runs of at most p + 1 this is 0 for the first span, each
// next one advanced by the multiplicity of its start; a longer run leaves
// points that act on no span, and the offsets pass over them. The knots are
// those of a curve of degree p (at least p + 2 of them).
[[nodiscard]] std::vector<std::size_t> span_offsets(std::span<const double> knots, Degree p,
                                                    std::span<const double> breaks);

// The knot values x with a < x < b, ascending, each value once.
[[nodiscard]] std::vector<double> distinct_interior_knots(std::span<const double> knots, double a, double b);

// The distinct knot values in the closed interval [a, b], ascending: the
// parameters where the Bezier pieces of a refined knot vector meet.
[[nodiscard]] std::vector<double> span_breaks(std::span<const double> knots, double a, double b);

}  // namespace vorel::geometry::dim3::nurbs
