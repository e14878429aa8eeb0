#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "builders/faces/imprint_bookkeeping.h"
#include "builders/faces/imprint_records.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/face_attr.h"

// Cutting an island out of a face along a closed loop of imprints: the face
// keeps the outside with the loop as a hole, the inside becomes a cap face.
namespace vorel::builders::faces {

// A fresh closed cycle of darts with one edge per imprint of a loop.
struct SectionLoop {
    std::vector<SectionLoopEdge> edges;
    std::unordered_map<topology::Dart, geometry::dim2::TrimmedCurve2> pcurves;
    topology::Dart seed;
};

// Builds the cycle for `loop` (n >= 1 imprints meeting end to start): edge k
// from imprint k's start to its end, a vertex at each edge start when n > 1
// and `with_vertices`, none for a lone closed edge. The second of two loops
// sewn to each other is built without: sewing makes their corners one
// vertex, which must have one record. For the same reason a loop that
// passes a point again takes no vertex at the edges in `repeated_starts`,
// which start where an earlier edge starts.
[[nodiscard]] SectionLoop add_section_loop(model::edit::ModelEdit& edit, topology::FaceKey face,
                                           const geometry::dim3::Surface& surface, std::span<const FaceImprint> loop,
                                           bool with_vertices = true,
                                           std::span<const std::size_t> repeated_starts = {});

// Sews each edge of `first` to the edge of `second` that runs the other way
// and registers one edge per pair, in `first`'s order; a loop of one edge
// owns its own 0-cell. Errors: MissingPcurve (face, dart) before anything is
// sewn, SewFailed.
[[nodiscard]] std::expected<std::vector<topology::EdgeKey>, FaceImprintSplitError> sew_section_loops(
    model::edit::ModelEdit& edit, topology::FaceKey face, std::span<const SectionLoopEdge> first,
    const SectionLoop& second);

// Makes `hole` an Inner loop of `face` (joined to the face's first cycle by a
// cut the face owns) and `cap` the outer loop of a new face, which takes the
// face's inner loops that `cap` encloses, with their cuts (when each is
// joined to the face by one cut and none is the face's first loop). `attr`
// is the face's record taken before the split. Errors: those of
// `sew_section_loops`, MissingPcurve, ModelEdit (the cuts).
[[nodiscard]] std::expected<FaceImprintSplit, FaceImprintSplitError> finish_closed_imprint_split(
    model::edit::ModelEdit& edit, topology::FaceKey face, const topology::FaceAttr& attr, const SectionLoop& hole,
    const SectionLoop& cap);

// The same with a cap for each of the loops that `hole` runs through one
// after the other, touching at one point (the cap k along the hole's edges
// after those of caps 0 to k - 1): the face keeps one hole, which passes
// that point once per cap, and gains one face per cap, in order.
[[nodiscard]] std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> finish_closed_imprint_splits(
    model::edit::ModelEdit& edit, topology::FaceKey face, const topology::FaceAttr& attr, const SectionLoop& hole,
    std::span<const SectionLoop> caps);

// Whether `loop` must be reversed to run against a boundary of orientation
// `boundary_sign`: its sampled area has a sense (`has_sense`) and it is that
// of the boundary.
[[nodiscard]] bool orient_imprint_loop_against_boundary(std::span<const FaceImprint> loop, double boundary_sign);

// One piece of a closed walk of the imprint graph; `reversed` when the walk
// runs it from its end node to its start node.
struct LoopPiece {
    std::size_t piece = 0;
    bool reversed = false;
    friend bool operator==(const LoopPiece&, const LoopPiece&) = default;
};

// The walk once around `component` from its smallest node, or none when it
// does not come back to that node after as many pieces as nodes.
[[nodiscard]] std::optional<std::vector<LoopPiece>> ordered_closed_component(
    const FaceImprintGraph& graph, const std::unordered_set<std::size_t>& component);

// Splits `face` along every closed loop of pieces of `graph` (the pieces cut
// from `placed`), each out of the piece that holds it: a cap cut before it,
// one of `cut_before` (faces already cut out of `face`, as islands), else
// `face`; loops that touch from outside at one node make one hole
// through it and a cap each (one split per cap); of a loop with chords
// across its inside only the loop round the outside is cut, the chords left
// to cut its cap; loops of one piece and
// loops touching a boundary corner are left alone. Errors: those of `boundary_corners`, MissingFace, those of
// `finish_closed_imprint_split`.
[[nodiscard]] std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> add_closed_imprint_loops(
    model::edit::ModelEdit& edit, topology::FaceKey face, const FaceImprintGraph& graph,
    std::span<const FaceImprint> placed, std::span<const topology::FaceKey> cut_before);

}  // namespace vorel::builders::faces
