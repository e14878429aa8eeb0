#pragma once

#include <concepts>
#include <vector>

#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::model {

class Model;

// What an entity hands to `Model::merge` to be copied: the model that holds
// it (borrowed read-only for the whole merge), darts of that model in copy
// order (a dart listed twice is copied once, numbered at its first
// occurrence) and the seed, one of those darts, whose copy the merge returns.
struct MergeSelection {
    const Model* model = nullptr;
    std::vector<topology::Dart> darts;
    topology::Dart seed;
    // The highest dimension of the cells whose records come along. A
    // profile stops at its edges: the darts of a face's boundary hold the
    // whole face, yet the profile alone is what is copied.
    topology::Dim top = topology::Dim::Three;
};

// A plain selection copies as itself (the caller keeps it alive).
// NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter)
[[nodiscard]] inline const MergeSelection& merge_topology(const MergeSelection& selection) { return selection; }

// An entity that can be copied into another model: `merge_topology(entity)`,
// found beside the entity's type, names what to copy.
template <class Entity>
concept MergeTopology = requires(const Entity& entity) {
    { merge_topology(entity) } -> std::convertible_to<MergeSelection>;
};

}  // namespace vorel::model
