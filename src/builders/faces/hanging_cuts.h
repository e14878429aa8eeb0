#pragma once

#include <expected>
#include <span>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "builders/scaffold.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// The cuts that join holes to the other loops of a face, and their move to
// a new face that takes those holes.
namespace vorel::builders::faces {

// Where a cut leaves a corner of a loop walk: after an edge use (at its far
// end) or before one (at its near end).
struct HangingCut {
    scaffold::CutAttachment cut;
    bool before_use = false;
};

// The cuts that join a loop of `face` (as its record stands) to one of the
// `held` holes, each taken once though it is seen from both sides.
[[nodiscard]] std::vector<HangingCut> cuts_to_held_holes(const model::Model& model, topology::FaceKey face,
                                                         std::span<const topology::Dart> held);

// Hangs each of `hanging` on the loop walked from `seed` the way it hung on
// the face's loop, so that the face keeps one orientation, owned by
// `receiver`. Error: ModelEdit when a move fails.
[[nodiscard]] std::expected<void, FaceImprintSplitError> rehang_on_loop(model::edit::ModelEdit& edit,
                                                                        std::span<const HangingCut> hanging,
                                                                        topology::FaceKey receiver,
                                                                        topology::Dart seed);

}  // namespace vorel::builders::faces
