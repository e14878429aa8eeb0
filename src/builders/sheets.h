#pragma once

#include <expected>
#include <optional>

#include "builders/extrude_error.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// Gluing side faces that a sweep built next to each other. The plain sew
// with the sweep's error is `builders::sew` (extrude_error.h).
namespace vorel::builders::sheets {

// The key of the registered edge on the 1-cell of `dart`, read through a
// classified view from it; none when no live edge is registered there.
[[nodiscard]] std::optional<topology::EdgeKey> edge_at(const model::Model& model, topology::Dart dart);
// The vertex registered on the 0-cell of `dart`, or none.
[[nodiscard]] std::optional<topology::VertexKey> vertex_at(const model::Model& model, topology::Dart dart);

// The records of one of two edge sides being glued: its edge and the
// vertices at its two ends, start at the sewn dart.
struct SideRecords {
    topology::EdgeKey edge;
    topology::VertexKey start;
    topology::VertexKey end;

    friend bool operator==(const SideRecords&, const SideRecords&) = default;
};

// After the darts of two sides are sewn: merges the removed side's edge
// into the survivor's, then its start vertex into the survivor's start and
// its end vertex into the survivor's end (equal keys are not merged, and a
// removed vertex already merged at the start is not merged again). Never
// fails.
void merge_side_records(model::edit::ModelEdit& edit, const SideRecords& survivor, const SideRecords& removed);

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
