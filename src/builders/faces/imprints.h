#pragma once

#include <expected>
#include <span>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Cutting one face along any list of curves that lie on it: the face stage
// of the Booleans.
namespace vorel::builders::faces {

// Splits `face` along `imprints` inside the caller's transaction. Closed
// imprints (pcurve ending within 1e-9 of its start) and open ones are told
// apart; open imprints are laid into one periodic image; a band without
// closed imprints whose open ones cross inside it is cut as
// `split_band_along_crossing_imprints` says, and that is the result; a face whose open
// imprints run once around it is cut as a ring, each closed imprint then
// cut as an island of the ring piece that holds it, and that is the result
// (ImprintNotRealized for a closed imprint in no piece). A band without
// closed imprints whose open ones hold chains once around it besides others
// is cut along the others first, the same way, then along those chains in
// the parts that are still bands; that is the result. Otherwise the open
// imprints are cut at their crossings into a graph of pieces, boundary
// edges are split where imprints end on them, and the face is split: first
// by every closed imprint lying inside it, off its boundary, as an island
// (in input order), then along every closed loop of pieces, then along
// chords from boundary to boundary (a closed imprint through a boundary
// point, inside the face elsewhere, is a chord from that point back to it),
// the pieced imprints that no chord took then cut in the parts that hold
// them (a band's chord between points of one wrapping loop leaves those
// that run on to the other loop from where it passed);
// on a ring face the first open imprint (or chain of them) from one wrapping loop to the other
// joins the loops into one outer loop before the islands are cut, its
// split listed just before the chords'. Every section names
// a position in `imprints`; the divided face keeps its key. Every closed
// imprint, and every open one with a piece in the graph, must be realised.
// Errors: MissingFace before any change when the face is not live, and
// those of the stages (ImprintNotRealized naming the smallest position not
// realised); changes made before an error stay for the caller's rollback.
[[nodiscard]] std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_face_by_imprints_edit(
    model::edit::ModelEdit& edit, topology::FaceKey face, std::span<const FaceImprint> imprints);
// The same, after joining the imprints' ends that lie within `join` (mm,
// turned into the face's parameters by `parameter_join`) of a boundary corner
// or of one another (`imprints_with_joined_ends`): imprints computed within a
// length tolerance end on their meeting points only within it. With
// `join_crossings`, a crossing of two imprints beside an end they share,
// where they run within the join of each other up to it, is that end (see
// `imprint_split_parameters`). Errors: as above, and those of the joining
// and of `face_boundary_edges`.
[[nodiscard]] std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_face_by_imprints_edit(
    model::edit::ModelEdit& edit, topology::FaceKey face, std::span<const FaceImprint> imprints, double join,
    bool join_crossings = false);

}  // namespace vorel::builders::faces
