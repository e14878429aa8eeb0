#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <vector>

#include "blend/errors.h"
#include "blend/surgery/surgery.h"
#include "topology/dart.h"

namespace vorel::model::edit {
class ModelEdit;
}

namespace vorel::builders::blend::execute {

// Registers one vertex per planned corner, in order, on the 0-cell that the
// corner's darts (`darts[i]` for corner i) end on, and returns the map from
// each such 0-cell's representative dart to its corner's index.
// InconsistentSurgery when a corner is named by no dart, its darts end on
// several vertices, or two corners land on one vertex.
[[nodiscard]] std::expected<std::map<topology::Dart, std::size_t>, errors::BlendError> register_corners(
    model::edit::ModelEdit& edit, const std::vector<surgery::PlannedCorner>& corners,
    const std::vector<std::vector<topology::Dart>>& darts);

}  // namespace vorel::builders::blend::execute
