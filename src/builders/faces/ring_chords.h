#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "builders/faces/chord_path.h"
#include "builders/faces/imprint_records.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Open imprints that run across a ring face from one of its wrapping loops
// to the other. Such an imprint is no chord of either loop: cutting along it
// joins the two loops into one outer loop and divides nothing. The next one
// is then an ordinary chord of that outer loop.
namespace vorel::builders::faces {

// Joins the two wrapping loops of the ring face `face` along the first of
// `imprints` whose ends lie on vertices of different wrapping loops (`ends`
// per imprint) and that `graph` holds as one whole piece, crossed by no
// other imprint; without one, along the first chain of such imprints from a
// vertex of one loop through nodes that carry no vertex and join exactly two
// imprints to a vertex of the other. The cut that joined the loops is moved
// to the joint's ends and becomes its edges, with a vertex at each node; the
// face's one loop becomes an outer loop, and its pcurves are laid out end to
// end in one periodic image. The split names the face twice (nothing new is
// made) with a section per imprint of the joint. None when the
// face is neither a ring of two wrapping loops nor a face with an outer
// loop and one hole on a surface that does not wrap, or no imprint joins
// the two loops. Errors:
// MissingFace, LoopNotOnFace or NoCutAttachment for the ring's loops,
// ModelEdit when the cut cannot be moved, Nurbs when a pcurve cannot be
// moved by a period.
[[nodiscard]] std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> join_ring_loops(
    model::edit::ModelEdit& edit, topology::FaceKey face, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends, const FaceImprintGraph& graph);

// Copies of `imprints`, moved by whole periods of the face's surface chain
// by chain: the imprints joined end to end through points without a
// boundary vertex move together, by the shift that brings the first of them
// (by position) with an end on a boundary vertex to that vertex's corner
// (the first corner carrying it, the start tried first), so that a chain
// across the face stays joined. Chains without such an end are copied
// unmoved. Errors: those of reading the corners, Nurbs.
[[nodiscard]] std::expected<std::vector<FaceImprint>, FaceImprintSplitError> imprints_at_corners(
    const model::Model& model, topology::FaceKey face, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends);

}  // namespace vorel::builders::faces
