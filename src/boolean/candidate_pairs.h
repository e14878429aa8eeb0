#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/broad_phase.h"
#include "boolean/diagnostics.h"
#include "boolean/operand.h"
#include "boolean/pair.h"
#include "boolean/reach_boxes.h"
#include "model/model.h"
#include "topology/cell_key.h"

// The candidate pairs of cells of one operand pair, generated one at a time
// in probing order, so that memory stays linear in the number of cells even
// though the vertex rows and the edge-edge row are walked whole (the contact
// step's walk tests each of their pairs by boxes instead of listing fewer).
namespace vorel::builders::boolean {

// The padded boxes of faces of one unchanging model, each computed on first
// use: the rows of one operand pair share them.
class FaceBoxes {
public:
    FaceBoxes(const model::Model& model, double margin) : model_(&model), margin_(margin) {}

    // The face's box padded by the margin; none where it cannot be bounded.
    // A stale key is an internal failure ("face should be in the model").
    [[nodiscard]] const std::optional<Bounds>& of(topology::FaceKey face);

private:
    const model::Model* model_;
    double margin_;
    std::unordered_map<topology::FaceKey, std::optional<Bounds>> boxes_;
};

// The broad-phase candidates of one kind of cell of one operand against the
// faces of another, in ascending order of (cell word, face word) without
// repetition: for each cell, the faces without a box followed by the faces
// whose padded boxes meet the cell's box (every boxed face when the cell has
// none). `Key` is EdgeKey (the edge's box from its NURBS control points) or
// FaceKey (the face's box; a face is never paired with itself). Holds the
// face tree, the cells' keys in order and one cell's candidates at a time.
template <class Key>
class FaceCandidates {
public:
    // A stale key is an internal failure ("face should be in the model",
    // "edge should be in the model", "edge key should be in map").
    FaceCandidates(const model::Model& model, std::span<const Key> cells, std::span<const topology::FaceKey> faces,
                   double margin);
    // The same, with the face boxes taken from `boxes`, whose margin is the
    // one used for the cells.
    FaceCandidates(const model::Model& model, std::span<const Key> cells, std::span<const topology::FaceKey> faces,
                   std::shared_ptr<FaceBoxes> boxes, double margin);

    // The next candidate, or none when every cell has been walked.
    [[nodiscard]] std::optional<std::pair<Key, topology::FaceKey>> next();

    // The candidates handed out so far.
    [[nodiscard]] std::uint64_t count() const { return count_; }

private:
    void load_candidates(Key cell);

    const model::Model* model_;
    double margin_;
    std::shared_ptr<FaceBoxes> boxes_;
    std::vector<topology::FaceKey> unbounded_;
    std::optional<FaceBvh> tree_;
    // The cells sorted by word, each once.
    std::vector<Key> cells_;
    std::size_t cell_ = 0;
    // The current cell's candidates, sorted by word, each once.
    std::vector<topology::FaceKey> faces_;
    std::size_t face_ = 0;
    std::uint64_t count_ = 0;
};

extern template class FaceCandidates<topology::EdgeKey>;
extern template class FaceCandidates<topology::FaceKey>;

// The edge-face candidates of `edges` of one operand against `faces` of the
// other, padded by `margin` (mm).
[[nodiscard]] FaceCandidates<topology::EdgeKey> candidate_edge_face_pairs(const model::Model& model,
                                                                          std::span<const topology::EdgeKey> edges,
                                                                          std::span<const topology::FaceKey> faces,
                                                                          double margin);

// The face-face candidates of the first operand's faces against the
// second's, padded by `margin` (mm); a face is never paired with itself.
[[nodiscard]] FaceCandidates<topology::FaceKey> candidate_face_pairs(const model::Model& model,
                                                                     std::span<const topology::FaceKey> first,
                                                                     std::span<const topology::FaceKey> second,
                                                                     double margin);

// Every candidate pair of two operands' cells in the probing order of the
// nine kinds: vertex-vertex (a key standing in both operands is not paired
// with itself), vertex-edge, edge-vertex, vertex-face (faces of the second
// operand outside, vertices of the first inside), face-vertex, edge-edge
// (no edge with itself), edge-face and face-edge from the broad phase, and
// face-face from the broad phase. The broad-phase counters of `diagnostics`
// grow as each pruned kind is walked to its end. The model, the cells and
// the diagnostics must outlive the generator.
class CandidatePairs {
public:
    CandidatePairs(const model::Model& model, const std::array<OperandCells, 2>& cells,
                   BooleanDiagnostics& diagnostics);
    // The same walk without the pairs of the vertex rows and the edge-edge
    // row whose reach boxes (see `ReachBoxes`) are apart: pairs whose probes
    // find nothing, skipped in the same order.
    CandidatePairs(const model::Model& model, const std::array<OperandCells, 2>& cells, BooleanDiagnostics& diagnostics,
                   const ProbeReach& reach);

    // The next candidate pair, or none after the last.
    [[nodiscard]] std::optional<PairKind> next();

private:
    // The position (i, j) of the next step of a full nested walk over n x m,
    // or none when it is done.
    std::optional<std::pair<std::size_t, std::size_t>> nested_step(std::size_t n, std::size_t m);
    std::optional<PairKind> next_in_row();
    // The next step of the current nested row whose cells' reach boxes meet
    // (every step without reach boxes).
    std::optional<std::pair<std::size_t, std::size_t>> touching_step(std::size_t n, std::size_t m);
    // The reach boxes of the current nested row's outer and inner cells.
    [[nodiscard]] std::pair<std::span<const std::optional<Bounds>>, std::span<const std::optional<Bounds>>> row_boxes()
        const;
    void finish_edge_faces(std::size_t edges, std::size_t faces);

    const model::Model* model_;
    const std::array<OperandCells, 2>* cells_;
    BooleanDiagnostics* diagnostics_;
    double margin_;
    // Every face box of the pair, shared by the edge-face, face-edge and
    // face-face rows.
    std::shared_ptr<FaceBoxes> boxes_;
    std::size_t row_ = 0;
    std::size_t outer_ = 0;
    std::size_t inner_ = 0;
    std::optional<FaceCandidates<topology::EdgeKey>> edge_faces_;
    std::optional<FaceCandidates<topology::FaceKey>> face_pairs_;
    // Per operand, the reach boxes of its cells for a pruned walk.
    std::optional<std::array<ReachBoxes, 2>> reach_;
};

// All candidate pairs in probing order, with the diagnostics' broad-phase
// counters filled; for small operands and tests. The contact step walks
// `CandidatePairs` instead.
[[nodiscard]] std::vector<PairKind> enumerate_pairs(const model::Model& model, const std::array<OperandCells, 2>& cells,
                                                    BooleanDiagnostics& diagnostics);

}  // namespace vorel::builders::boolean
