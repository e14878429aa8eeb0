#pragma once

#include <expected>

#include "healing/errors.h"
#include "healing/options.h"
#include "healing/report.h"
#include "model/edit/model_edit.h"

namespace vorel::healing {

// Repeats the seam, edge and vertex passes over the scope inside the
// caller's open transaction until an iteration removes nothing, and reports
// what it removed, merged and (in the last iteration) skipped. Never commits
// or rolls back. Errors: NoFixedPoint after `max_iterations` (at once for
// 0), UnregisteredScopeSolid, and the passes' Removal, ModelEdit and
// PcurveRebuildFailed.
[[nodiscard]] std::expected<HealingReport, HealingError> remove_redundant_cells_edit(model::edit::ModelEdit& edit,
                                                                                     const HealingOptions& options);

// The same run for a caller that reads only what was removed and merged:
// with `SkipListing::Omitted` the report lists no skipped cell, and an edge
// between two faces is passed over without finding why where its faces'
// surfaces differ whichever of the two is kept. The model and every other
// part of the report come out as with `Listed`.
[[nodiscard]] std::expected<HealingReport, HealingError> remove_redundant_cells_edit(model::edit::ModelEdit& edit,
                                                                                     const HealingOptions& options,
                                                                                     SkipListing listing);

}  // namespace vorel::healing
