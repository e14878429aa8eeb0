#pragma once

#include <optional>

#include <expected>

#include "builders/faces/imprint_records.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/face_attr.h"
#include "topology/face_boundary.h"

// Dividing a face in two along a chord of imprints that runs from a corner
// of one of its loops to a corner of the same loop.
namespace vorel::builders::faces {

// Hands the cells `face` owns outside the region of `retained_seed` to
// `new_face`.
void hand_over_owned_cells(model::edit::ModelEdit& edit, topology::FaceKey face, topology::Dart retained_seed,
                           topology::FaceKey new_face);

// Cuts `face` along `cut` inside the caller's open transaction. `attr` is a
// copy of the face's record and `loop` the definition of the loop the chord
// runs between. Each chord piece becomes a two-sided edge, joined to the
// next by a new vertex at the piece's start; the loop falls into two sides.
// The side that holds the loop's seed stays with `face`, the other becomes
// a new face derived from it; holes, the face's other bounding loops,
// pcurves, the cuts at the chord's corners and the cells the face owns go
// to the part that holds them. Errors: MissingFace, LoopNotOnFace (face,
// loop seed), MissingPcurve, InnerLoopUnassigned, CutUnassigned (face, cut
// dart), ModelEdit (moving a cut failed); the edit is then left half done
// for the transaction's rollback. Corner numbers outside the loop, a chord
// without pieces and a map that breaks the surgery are internal failures.
[[nodiscard]] std::expected<FaceImprintSplit, FaceImprintSplitError> apply_face_chord_split(
    model::edit::ModelEdit& edit, topology::FaceKey face, topology::FaceAttr attr, const topology::LoopDefinition& loop,
    const FaceImprintCut& cut);

// Cuts `face` along `cut`, a chord from one corner of its hole `loop` to
// another corner of it, inside the caller's open transaction: the region
// between the chord and the hole becomes a new face derived from `face`,
// whose outer loop is the chord and the hole's arc beside it, and which
// takes the other holes that lie in the region; `face` keeps the hole grown
// by that region. `boundary_sign` is the turning sense of the face's outer
// loop (`boundary_orientation_sign`). None, with nothing changed, where the
// hole is not joined to the face by exactly one cut, where that cut cannot
// be moved off the region's arc, or where a hole in the region is not
// joined to the rest of the face by one cut of its own.
[[nodiscard]] std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> apply_hole_chord_split(
    model::edit::ModelEdit& edit, topology::FaceKey face, topology::FaceAttr attr, const topology::LoopDefinition& loop,
    const FaceImprintCut& cut, double boundary_sign);

}  // namespace vorel::builders::faces
