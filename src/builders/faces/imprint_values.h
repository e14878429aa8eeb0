#pragma once

#include <array>
#include <expected>
#include <span>
#include <unordered_map>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/face_attr.h"
#include "topology/face_boundary.h"

// The curves that new edges along imprints receive, the section records
// that name which edge realises which imprint, and the small collectors of
// loop definitions and loop pcurves that the face splits share.
namespace vorel::builders::faces {

// The curve of a new edge built forward along the imprint's 3D piece: the
// reversed curve when the piece runs backwards (start > end), else the curve.
[[nodiscard]] geometry::dim3::Curve support_along(const geometry::dim3::TrimmedCurve& piece);

// The range of a section along a whole imprint: (1, 0) against it, else
// (0, 1).
[[nodiscard]] std::pair<double, double> whole_imprint_range(bool reversed);

// For each chord step with the four darts of the cut made for it, in step
// order: registers a new edge at the first dart on `support_along` of the
// step's imprint, derived from `face`, and makes its section. The two lists
// have one entry per step; a mismatch is an internal failure.
[[nodiscard]] std::vector<FaceImprintSection> chord_sections(model::edit::ModelEdit& edit, topology::FaceKey face,
                                                             std::span<const ChordStep> steps,
                                                             std::span<const std::array<topology::Dart, 4>> cuts);

// The sections of the edges made along a wrapping chain, edge k with link k;
// the shorter list ends the pairing.
[[nodiscard]] std::vector<FaceImprintSection> chain_sections(std::span<const topology::EdgeKey> edges,
                                                             std::span<const ChainLink> links);

// Appends one Inner loop per dart to `loops`, in dart order.
void append_inner_loops(std::vector<topology::LoopDefinition>& loops, std::span<const topology::Dart> seeds);

// The seeds of the loop definitions, in order.
[[nodiscard]] std::vector<topology::Dart> loop_seeds(std::span<const topology::LoopDefinition> loops);

// The pcurve in `pcurves` (the face's map) of every edge use of the loop at
// `seed`, keyed by the dart that starts the use in the loop's wire walk
// (the face's cuts passed over), found under that dart, else its alpha_0,
// else its alpha_2 partner, copied unchanged. Error: MissingPcurve (face,
// dart) for the first use without one. A seed without a registered profile
// is an internal failure.
[[nodiscard]] std::expected<std::unordered_map<topology::Dart, geometry::dim2::TrimmedCurve2>, FaceImprintSplitError>
wrapping_loop_pcurves(const model::Model& model, topology::FaceKey face, const topology::PcurveMap& pcurves,
                      topology::Dart seed);

}  // namespace vorel::builders::faces
