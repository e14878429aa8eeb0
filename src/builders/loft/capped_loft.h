#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include "builders/loft/loft_error.h"
#include "builders/loft/sections.h"
#include "model/model.h"
#include "topology/cell_key.h"

namespace vorel::builders::loft {

// Skins a run of faces into one solid in its own transaction: the outer
// loops are the sections, the first and last faces stay as its caps. The
// caps are cut at every column start point that is not a vertex, the column
// faces are sewn in a ring and to both caps, the columns are turned to run
// with the run and each cap to face away from the solid. Errors:
// TooFewSections (before anything is read); those of `LoftPlan::read`;
// CapCutFailed (section 0 or n - 1, the point); the column faces' and
// sewing errors; CapEdgeMissing (column, end); ModelEditFailed. On failure
// the transaction is rolled back and the model is as before.
//
// Points match within 1e-9 mm, or 1e-9 of the section's size where that is
// larger, so that a loft far from the origin or of a large part still finds
// its corners.
[[nodiscard]] std::expected<topology::SolidKey, LoftError> add_loft(model::Model& model,
                                                                    std::vector<CappedSection> sections,
                                                                    std::optional<std::size_t> v_degree);

}  // namespace vorel::builders::loft
