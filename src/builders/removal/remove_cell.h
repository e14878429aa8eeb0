#pragma once

#include <expected>

#include "builders/removal/cell_removal_error.h"
#include "model/edit/model_edit.h"

namespace vorel::builders::removal {

// Removes the vertex (Zero) or edge (One) at `dart` inside the caller's open
// transaction: plans it (`Preflight::resolve`), drops the cell's record,
// re-seeds what was seeded on its darts, cuts the darts out, relinks their
// neighbours, carries out the merge plan and deletes the darts. Every
// surviving cell keeps its key. Errors: UnsupportedDimension, the
// preflight's refusal and MissingAttribute with the model untouched;
// ModelEdit when a relink fails, the model then partly changed for the
// caller to roll back.
[[nodiscard]] std::expected<CellRemoval, CellRemovalError> remove_cell_edit(model::edit::ModelEdit& edit, Dart dart,
                                                                            Dim dim);

}  // namespace vorel::builders::removal
