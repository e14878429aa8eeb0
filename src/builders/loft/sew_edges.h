#pragma once

#include <expected>

#include "builders/loft/loft_error.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::builders::loft {

// Sews the edge uses of `first` and `second` in dimension Two (first with
// second, their Zero-neighbours with each other), then merges the second's
// edge into the first's and each pair of vertices at the two ends into the
// first's. When the first's (else the second's) end has no vertex and is
// owned by its edge, the merged end is owned by the surviving edge. Errors:
// DartWithoutEdge (the first dart tested first); SewFailed (first, second,
// Two) for a refused sew.
[[nodiscard]] std::expected<void, LoftError> sew_edges(model::edit::ModelEdit& edit, topology::Dart first,
                                                       topology::Dart second);

// Records the 0-cell of `dart` as owned by `edge` alone, after dropping the
// records its darts held.
void reown_closure(model::edit::ModelEdit& edit, topology::Dart dart, topology::EdgeKey edge);

}  // namespace vorel::builders::loft
