#pragma once

#include <expected>
#include <optional>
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

// The cut through which the loop at `to` hangs on the rest of a face whose
// loops are all holes, seen from the loop at `from`, by its end away from
// `to`: on a closed surface the holes hang on the darts of the whole
// surface (its seam and poles), which no loop holds, so the way between two
// holes may pass there. The face's one boundary cycle, walked from `from`,
// first comes to a corner of the loop at `to` along that cut (and only then
// follows the other cuts that leave the corner), whichever way the cuts and
// those darts hang together. None when the walk comes back to `from` first,
// or reaches `to` from anything but a cut.
[[nodiscard]] std::optional<scaffold::CutAttachment> cut_into_hole(const model::Model& model, topology::Dart from,
                                                                   topology::Dart to);

// Hangs each of `hanging` on the loop walked from `seed` the way it hung on
// the face's loop, so that the face keeps one orientation, owned by
// `receiver`. Error: ModelEdit when a move fails.
[[nodiscard]] std::expected<void, FaceImprintSplitError> rehang_on_loop(model::edit::ModelEdit& edit,
                                                                        std::span<const HangingCut> hanging,
                                                                        topology::FaceKey receiver,
                                                                        topology::Dart seed);

}  // namespace vorel::builders::faces
