#pragma once

// Copying a handle's cell alone into a fresh model: as a `Shape` for the
// operations that take one, and as a handle of the same class for Python's
// `isolated`. The handle's own model is never touched.

#include <span>
#include <vector>

#include "binding_common/explore.h"
#include "model/views/shape.h"

namespace vorel::binding_common {

// The cell alone in a fresh model with the copy's key, or the handle's
// validation error. A profile or solid whose copy carries no key gives
// Missing "profile" or "solid" with the copy's dart; an edge or face
// without one is an internal failure "cell key should be in the model".
[[nodiscard]] ExploreResult<model::views::Shape<model::views::EdgeTag>> isolated_shape(const SharedEdge& edge);
[[nodiscard]] ExploreResult<model::views::Shape<model::views::ProfileTag>> isolated_shape(const SharedProfile& profile);
[[nodiscard]] ExploreResult<model::views::Shape<model::views::FaceTag>> isolated_shape(const SharedFace& face);
[[nodiscard]] ExploreResult<model::views::Shape<model::views::SolidTag>> isolated_shape(const SharedSolid& solid);

// Each edge alone in a fresh model of its own, in order; the first handle
// that fails validation ends the copying with its error.
[[nodiscard]] ExploreResult<std::vector<model::views::Shape<model::views::EdgeTag>>> isolated_shapes(
    std::span<const SharedEdge> edges);

// A handle of the same class on a fresh shared model holding a copy of the
// cell alone, at the copy of the handle's dart (a vertex copies its 0-cell).
// Fails with the handle's validation error, InvalidDart when the copy's dart
// lies beyond the new map, or Missing (the cell's kind, the copy's dart)
// when no cell of that kind is registered there.
[[nodiscard]] ExploreResult<SharedVertex> isolated(const SharedVertex& vertex);
[[nodiscard]] ExploreResult<SharedEdge> isolated(const SharedEdge& edge);
[[nodiscard]] ExploreResult<SharedProfile> isolated(const SharedProfile& profile);
[[nodiscard]] ExploreResult<SharedFace> isolated(const SharedFace& face);
[[nodiscard]] ExploreResult<SharedSheet> isolated(const SharedSheet& sheet);
[[nodiscard]] ExploreResult<SharedSolid> isolated(const SharedSolid& solid);

}  // namespace vorel::binding_common
