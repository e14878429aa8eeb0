#pragma once

#include <expected>

#include "builders/extrude_error.h"
#include "model/edit/model_edit.h"
#include "topology/dart.h"

// Gluing side faces that a sweep built next to each other. The plain sew
// with the sweep's error is `builders::sew` (extrude_error.h).
namespace vorel::builders::sheets {

// Glues the side edge at `a` of one face to the side edge at `b` of its
// neighbour, both darts at the same end of the edge they come to share: a
// is sewn to b along alpha_2, then b's edge is merged into a's and b's end
// vertices into a's (the first key survives; equal keys are not merged).
// Every look-up comes before the sew, so a refusal changes nothing.
// Errors: MissingEdgeCurve with a, then b; MissingVertexPoint with the
// dart looked up, in the order a, b, alpha_0(a), alpha_0(b); SewFailed
// {Two, a, b}.
[[nodiscard]] std::expected<void, ExtrudeError> sew_adjacent_sweep_edges(model::edit::ModelEdit& edit, topology::Dart a,
                                                                         topology::Dart b);

}  // namespace vorel::builders::sheets
