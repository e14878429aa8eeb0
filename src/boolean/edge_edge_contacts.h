#pragma once

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "boolean/contacts.h"
#include "boolean/errors.h"
#include "boolean/options.h"
#include "boolean/pair.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/model.h"

// The contact probe of an edge of one operand against an edge of the other.
namespace vorel::builders::boolean {

// The curve-curve hits of the pair's two edges as contacts, in hit order: a
// crossing on both trimmed edges becomes a point contact (moved to a vertex
// of either edge that lies on both edges within `contact_tolerance` (mm) of
// it), a shared stretch an overlap contact clipped to both edges' intervals.
// The search's incomplete reasons are not kept; each edge is read once
// through `prepared`. Errors: IntersectionFailed
// when the curve-curve search fails.
[[nodiscard]] std::expected<Probed, BooleanError> probe_edge_edge(const model::Model& model, PreparedGeometry& prepared,
                                                                  const PairKind::EdgeEdge& pair,
                                                                  const BooleanOptions& options,
                                                                  double contact_tolerance);

// The same with the edges read afresh.
[[nodiscard]] std::expected<Probed, BooleanError> probe_edge_edge(const model::Model& model,
                                                                  const PairKind::EdgeEdge& pair,
                                                                  const BooleanOptions& options,
                                                                  double contact_tolerance);

// The overlap contacts of a shared stretch that the curve-curve search
// found over `range_a` on edge `a`'s curve and the corresponding `range_b`
// on `b`'s (native parameters, in corresponding order): a conic's range
// moved by whole turns next to the middle of its edge's interval, and a turn
// either side of that, then cut to the parts within both edges' intervals
// (two where an edge runs across the seam of a whole turn). None for a range
// without width, a stretch outside either edge, or one no longer than
// `linear_tolerance` (mm).
[[nodiscard]] std::vector<Contact::EdgeOverlap> clipped_edge_overlaps(std::pair<double, double> range_a,
                                                                      std::pair<double, double> range_b,
                                                                      const geometry::dim3::TrimmedCurve& a,
                                                                      const geometry::dim3::TrimmedCurve& b,
                                                                      double linear_tolerance);

}  // namespace vorel::builders::boolean
