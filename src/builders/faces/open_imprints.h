#pragma once

#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "builders/faces/chord_path.h"
#include "builders/faces/imprint_records.h"
#include "geometry/dim3/surface.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"

// Cutting faces along chords of open imprints: paths of imprints that run
// from one boundary corner of a face to another.
namespace vorel::builders::faces {

// A copy of the face's surface and the corners of its loops that are not
// Inner. Errors: MissingFace, those of `face_boundary_edges`.
[[nodiscard]] std::expected<std::pair<geometry::dim3::Surface, std::vector<BoundaryCorner>>, FaceImprintSplitError>
boundary_corners(const model::Model& model, topology::FaceKey face);

// The sign of the face's boundary area in its chart: -1 when the area is
// known, larger than 1e-18 in size and negative, else +1.
[[nodiscard]] double boundary_orientation_sign(const model::Model& model, topology::FaceKey face);

// Cuts the faces of `faces` along chords of `imprints` (`ends` giving per
// imprint the boundary vertices at its start and end), pass after pass: a
// pass searches every face of its list for one chord from a corner of a
// bounding loop where an imprint ends, cuts the face along the first found
// and lists both parts for the next pass; faces without a chord go on
// unchanged; a pass without a split ends the call. An imprint that a chord
// made an edge of from end to end is taken by no later chord, which would
// make that edge twice. The splits in the order
// made. Errors: MissingFace, TrimDomainFailed, those of the corner queries
// and of `apply_face_chord_split`, TooManyChordSplits (the face searched)
// once there are more splits than imprints.
[[nodiscard]] std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_open_imprints(
    model::edit::ModelEdit& edit, std::span<const topology::FaceKey> faces, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends);

}  // namespace vorel::builders::faces
