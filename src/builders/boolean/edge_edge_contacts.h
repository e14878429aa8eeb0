#pragma once

#include <expected>

#include "builders/boolean/contacts.h"
#include "builders/boolean/errors.h"
#include "builders/boolean/options.h"
#include "builders/boolean/pair.h"
#include "model/model.h"

// The contact probe of an edge of one operand against an edge of the other.
namespace vorel::builders::boolean {

// The curve-curve hits of the pair's two edges as contacts, in hit order: a
// crossing on both trimmed edges becomes a point contact (moved to a vertex
// of either edge that lies on both edges within `contact_tolerance` (mm) of
// it), a shared stretch an overlap contact clipped to both edges' intervals.
// The search's incomplete reasons are not kept. Errors: IntersectionFailed
// when the curve-curve search fails.
[[nodiscard]] std::expected<Probed, BooleanError> probe_edge_edge(const model::Model& model,
                                                                  const PairKind::EdgeEdge& pair,
                                                                  const BooleanOptions& options,
                                                                  double contact_tolerance);

}  // namespace vorel::builders::boolean
