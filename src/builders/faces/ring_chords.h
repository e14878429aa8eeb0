#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "builders/faces/chord_path.h"
#include "builders/faces/imprint_records.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Open imprints that run across a face from one of its loops to another:
// from one wrapping loop of a ring to the other or to a hole, from one hole
// of a ring to another, or on a face bounded by one outer loop from that
// loop to a hole or from one hole to another. Such an imprint is no chord
// of either loop: cutting along it joins the two loops into one and divides
// nothing. The next one between the same loops is then an ordinary chord
// of the joined loop; between two holes of a ring, it may run round the
// ring (a plane across a drilled wall through both of its holes' exits), a
// chord of the joined hole that parts the ring into two bands.
namespace vorel::builders::faces {

// Joins the loops of `face` that imprints run between: on a ring of two
// wrapping loops about one axis and its holes, on a face with an outer loop
// and holes, or on a cap with holes, whose loop round a pole a hole joined to
// it leaves a cap's loop. Loop after loop, the
// joint is the first of `imprints` whose ends lie on vertices of different
// loops (`ends` per imprint) and that `graph` holds as one whole piece,
// crossed by no other imprint; without one, the first chain of such
// imprints from a vertex of one loop through nodes that carry no vertex and
// join exactly two imprints to a vertex of a later loop. The cut by which
// the later of the two loops hangs on the cuts between the face's loops is
// moved to the joint's ends and becomes its edges, with a vertex at each
// node; the earlier loop's definition stays for the joined loop. A ring's
// rims joined become an outer loop, its pcurves laid out end to end in one
// periodic image and the holes laid in it; a rim joined to a hole stays a
// rim. The split names the face twice (nothing new is made) with a section
// per imprint of every joint. None when the face is neither kind or no
// imprint joins two of its loops. Errors: MissingFace, LoopNotOnFace for the loops,
// NoCutAttachment when no cut leads from one loop to the other, ModelEdit
// when the cut cannot be moved, Nurbs when a pcurve cannot be moved by a
// period.
[[nodiscard]] std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> join_face_loops(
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
