#pragma once

#include <optional>
#include <unordered_set>

#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::model {

class Model;

// The dart of the dim-cell of `dart` in `source` that is being copied: the
// first dart of the cell's breadth-first walk from `dart` that `selection`
// holds, or none when it holds no dart of the cell. A dart outside the
// source's map is an internal failure.
[[nodiscard]] std::optional<topology::Dart> copied_cell_dart(const Model& source,
                                                             const std::unordered_set<topology::Dart>& selection,
                                                             topology::Dart dart, topology::Dim dim);

}  // namespace vorel::model
