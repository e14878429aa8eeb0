#pragma once

#include "model/merge_selection.h"
#include "model/model.h"

namespace vorel::model {

// An entity copied alone into a fresh model: the committed model, with no
// transaction active, and the copy of the entity's seed dart in it.
struct IsolatedCopy {
    Model model;
    Dart dart;
};

// Copies the selection into a new empty model inside one transaction and
// commits it. A copy that does not commit is an internal failure
// "isolating valid topology should produce a valid model: " followed by the
// commit error's debug form; the source is never changed.
[[nodiscard]] IsolatedCopy isolate_selection(const MergeSelection& selection);

// The entity alone in a fresh committed model; see `isolate_selection`.
template <MergeTopology Entity>
[[nodiscard]] IsolatedCopy isolate(const Entity& entity) {
    return isolate_selection(MergeSelection(merge_topology(entity)));
}

}  // namespace vorel::model
