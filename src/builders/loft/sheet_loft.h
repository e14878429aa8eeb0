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

// Skins a run of profiles of one closedness into one sheet in its own
// transaction: a tube open at both ends for closed profiles, a strip for
// open ones. No face is reversed: u follows the first profile, v runs from
// the first section to the last. Errors: those of `LoftPlan::read`, of the
// column faces and of the sewing; ModelEditFailed for a refused commit. On
// failure the transaction is rolled back and the model is as before.
[[nodiscard]] std::expected<topology::SheetKey, LoftError> add_loft(model::Model& model,
                                                                    std::vector<OpenSection> sections,
                                                                    std::optional<std::size_t> v_degree);

}  // namespace vorel::builders::loft
