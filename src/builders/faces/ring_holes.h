#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "builders/faces/imprint_bookkeeping.h"
#include "builders/faces/imprint_records.h"
#include "builders/scaffold.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// The holes of a ring face cut along a chain once around: the cuts that
// hang them on the face's loops, and the side of the chain each lies on.
namespace vorel::builders::faces {

// A cut of a face seen from the loop it hangs on: `from` and `to` index the
// loops it joins, `attachment` is its end on `from`.
struct LoopCut {
    std::size_t from = 0;
    std::size_t to = 0;
    scaffold::CutAttachment attachment;
};

// The cuts of the face's one boundary cycle, walked from the first dart of
// loop `root` through every loop of `loops`, each as the tree edge from the
// loop nearer the root with its end there; none when the cycle meets a dart
// of no listed loop and no cut, or does not close.
[[nodiscard]] std::optional<std::vector<LoopCut>> cut_tree_from(const model::Model& model,
                                                                std::span<const std::vector<topology::Dart>> loops,
                                                                std::size_t root);

// Moves each cut of `tree` that joins two loops now in different pieces of
// a face that was cut (`piece_of` gives each loop's piece, by the loop
// indices of the tree) to the corner after `anchors[p]`, p the piece of the
// loop the cut reaches: that loop and its subtree then hang on their own
// piece. The tree's root may lie in no piece (`piece_of` past `anchors`),
// so that every cut from it moves. Errors: ModelEdit (moving a cut).
[[nodiscard]] std::expected<void, FaceImprintSplitError> hang_subtrees_on_their_pieces(
    model::edit::ModelEdit& edit, std::span<const LoopCut> tree, std::span<const std::size_t> piece_of,
    std::span<const topology::Dart> anchors);

// For each hole of `attr`, whether it goes with the moved loop rather than
// the kept one: the chain runs once around between the two loops and
// crosses no hole, so a hole lies on the side of the chain of the loop on
// the same side of it at the middle of the hole's seed pcurve. Errors:
// MissingPcurve, InnerLoopUnassigned when a hole touches the chain.
[[nodiscard]] std::expected<std::vector<bool>, FaceImprintSplitError> holes_to_moved(
    const topology::FaceAttr& attr, topology::FaceKey face, std::span<const topology::Dart> holes,
    topology::Dart kept_loop, const WrappingChain& chain);

// How far `point` lies from `chain` (once around along its axis on the
// surface of `attr`) across that axis: positive above the chain.
[[nodiscard]] double offset_from_chain(const topology::FaceAttr& attr, geometry::Point2 point,
                                       const WrappingChain& chain);

// For each hole of `attr`, how far the middle of its seed pcurve lies from
// `chain` (once around along its axis) across that axis: positive above the
// chain, in the face's parameters as the pcurve stands. A chain once around
// crosses no hole. Errors: MissingPcurve, InnerLoopUnassigned when a hole
// touches the chain.
[[nodiscard]] std::expected<std::vector<double>, FaceImprintSplitError> hole_offsets_from_chain(
    const topology::FaceAttr& attr, topology::FaceKey face, std::span<const topology::Dart> holes,
    const WrappingChain& chain);

// The darts of the whole surface's cell (its seams and poles or corner)
// that hang on the holes of a face on a closed surface, since the first
// hole was cut out of that cell, in walk order, and the end away from the
// holes of the cut that hangs them.
struct SchemaCell {
    scaffold::CutAttachment cut_end;
    std::vector<topology::Dart> darts;
};

// The cell that hangs on the holes: walking the face's boundary from a
// hole, the darts up to the first cut whose edge comes back before any
// hole's dart does (a cut between holes reaches another hole first). None
// when no cut does so. Moved onto a piece's loop, that cut hangs the holes
// there and leaves the cell's darts to themselves, as the split of a face
// without loops leaves them.
[[nodiscard]] std::optional<SchemaCell> schema_cell(const model::Model& model, std::span<const topology::Dart> holes);

}  // namespace vorel::builders::faces
