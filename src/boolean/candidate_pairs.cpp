/*
 * Turns the cells of two operands into a lazy sequence of pairs, so a caller pulls one pair per
 * call and no full list has to be stored. CandidatePairs::next drives a row counter: rows 0 to 5
 * walk two lists as nested loops, optionally skipping steps by reach boxes, and rows 6 to 8 pull
 * from a FaceCandidates, which asks a tree of face boxes for one cell's faces at a time. The three
 * tree rows share one FaceBoxes cache, so a face is bounded once even when it appears in several
 * rows. Broad-phase counters are written only when such a row runs out, so a walk abandoned
 * earlier leaves that row uncounted.
 */
#include "boolean/candidate_pairs.h"

#include <algorithm>

#include "geometry/dim3/curve.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using topology::EdgeKey;
using topology::FaceKey;

// The one ordering for all sorting and searching here; a binary search is valid only on a list
// sorted by this same comparison.
template <class Key>
bool word_less(Key a, Key b) {
    return a.word() < b.word();
}

// `keys` sorted by word, each once.
template <class Key>
std::vector<Key> sorted_unique(std::span<const Key> keys) {
    std::vector<Key> sorted(keys.begin(), keys.end());
    std::ranges::stable_sort(sorted, word_less<Key>);
    const auto tail = std::ranges::unique(sorted);
    sorted.erase(tail.begin(), tail.end());
    return sorted;
}

// The box of a straight edge's two ends, else of the edge's NURBS control
// points; none when the curve has no NURBS form. A line's NURBS form covers
// only its parameters [0, 1], while the edge may run over any interval.
std::optional<Bounds> edge_bounds(const model::Model& model, EdgeKey edge, double margin) {
    VOREL_CHECK(model.contains(edge), "edge should be in the model");
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    if (const auto* line = attr->curve.get_if<geometry::dim3::Line>()) {
        // The ends come from the edge's own parameter interval: an edge running over [2, 5] is
        // boxed from the points at 2 and 5, which a box over [0, 1] would miss.
        const auto interval = model::views::EdgeCore(model, edge, attr->dart).parameter_interval();
        const std::array ends{line->point_at(interval.start.value), line->point_at(interval.end.value)};
        return Bounds::from_points(ends, margin);
    }
    const auto nurbs = attr->curve.to_nurbs();
    if (!nurbs) return std::nullopt;
    std::vector<geometry::Point3> points;
    points.reserve(nurbs->control_points().size());
    // Control points are homogeneous, so (4, 2, 0) with weight 2 stands for the point (2, 1, 0). A
    // zero weight yields an infinite or NaN coordinate, for which from_points gives no box, and
    // the edge is then tested against every face.
    for (const auto& h : nurbs->control_points()) points.push_back({h.x / h.w, h.y / h.w, h.z / h.w});
    return Bounds::from_points(points, margin);
}

// The two overloads let FaceCandidates stay generic over its key type. Edge boxes are not cached,
// as sorted_unique leaves each edge to be loaded once per walk.
std::optional<Bounds> cell_bounds(const model::Model& model, FaceBoxes&, EdgeKey edge, double margin) {
    return edge_bounds(model, edge, margin);
}

// The margin argument is ignored because the cache already padded the box with its own; both
// margins therefore have to agree.
std::optional<Bounds> cell_bounds(const model::Model&, FaceBoxes& boxes, FaceKey face, double) {
    return boxes.of(face);
}

}  // namespace

// An absent box is stored as well, so a face that cannot be bounded is not tried again. The
// returned reference stays valid as more faces are added, since an unordered_map does not move its
// elements on rehashing.
const std::optional<Bounds>& FaceBoxes::of(FaceKey face) {
    if (const auto held = boxes_.find(face); held != boxes_.end()) return held->second;
    VOREL_CHECK(model_->faces().get(face) != nullptr, "face should be in the model");
    return boxes_.emplace(face, face_bounds(model::views::Face(*model_, face, false), margin_)).first->second;
}

template <class Key>
FaceCandidates<Key>::FaceCandidates(const model::Model& model, std::span<const Key> cells,
                                    std::span<const topology::FaceKey> faces, double margin)
    : FaceCandidates(model, cells, faces, std::make_shared<FaceBoxes>(model, margin), margin) {}

// Splits the faces once, up front: those with a box go into the tree, the others into a list that
// joins the candidates of each cell.
template <class Key>
FaceCandidates<Key>::FaceCandidates(const model::Model& model, std::span<const Key> cells,
                                    std::span<const topology::FaceKey> faces, std::shared_ptr<FaceBoxes> boxes,
                                    double margin)
    : model_(&model), margin_(margin), boxes_(std::move(boxes)), cells_(sorted_unique(cells)) {
    std::vector<FaceBvh::Item> boxed;
    for (const FaceKey face : faces) {
        if (const auto& box = boxes_->of(face)) {
            boxed.emplace_back(face, *box);
        } else {
            unbounded_.push_back(face);
        }
    }
    // With no boxed face there is no tree, and load_candidates then offers the unbounded faces
    // alone.
    tree_ = FaceBvh::build(std::move(boxed));
}

// Replaces the current candidates with those of the given cell and rewinds the read position. The
// tree query appends, so the unbounded faces must be assigned first.
template <class Key>
void FaceCandidates<Key>::load_candidates(Key cell) {
    faces_ = unbounded_;
    if (tree_) tree_->query(cell_bounds(*model_, *boxes_, cell, margin_), faces_);
    // A face listed in both operands would otherwise meet its own box and be paired with itself.
    if constexpr (std::is_same_v<Key, FaceKey>) std::erase(faces_, cell);
    // The tree yields faces in spatial order; sorting restores key order and puts a face passed in
    // twice side by side, so that unique can drop the repeat.
    std::ranges::stable_sort(faces_, word_less<FaceKey>);
    const auto tail = std::ranges::unique(faces_);
    faces_.erase(tail.begin(), tail.end());
    face_ = 0;
}

template <class Key>
std::optional<std::pair<Key, topology::FaceKey>> FaceCandidates<Key>::next() {
    // A loop rather than a test, because a cell may have no candidates at all. The first call also
    // enters it, since the list starts empty.
    while (face_ == faces_.size()) {
        if (cell_ == cells_.size()) return std::nullopt;
        load_candidates(cells_[cell_++]);
    }
    ++count_;
    // The cell index was already advanced on loading, so the current cell sits one before it.
    return std::pair{cells_[cell_ - 1], faces_[face_++]};
}

// The template bodies live in this source file and the header declares these instances extern, so
// another key type needs its own line here and its own cell_bounds overload.
template class FaceCandidates<topology::EdgeKey>;
template class FaceCandidates<topology::FaceKey>;

FaceCandidates<EdgeKey> candidate_edge_face_pairs(const model::Model& model, std::span<const EdgeKey> edges,
                                                  std::span<const FaceKey> faces, double margin) {
    return FaceCandidates<EdgeKey>(model, edges, faces, margin);
}

FaceCandidates<FaceKey> candidate_face_pairs(const model::Model& model, std::span<const FaceKey> first,
                                             std::span<const FaceKey> second, double margin) {
    return FaceCandidates<FaceKey>(model, first, second, margin);
}

// Keeps pointers to its arguments, not copies. The margin is declared before the box cache in the
// class, so it is already set when the cache reads it.
CandidatePairs::CandidatePairs(const model::Model& model, const std::array<OperandCells, 2>& cells,
                               BooleanDiagnostics& diagnostics)
    : model_(&model),
      cells_(&cells),
      diagnostics_(&diagnostics),
      margin_(diagnostics.tolerances.box_margin),
      boxes_(std::make_shared<FaceBoxes>(model, margin_)) {}

// Delegates first, so that the box cache exists when the reach boxes are built from it.
CandidatePairs::CandidatePairs(const model::Model& model, const std::array<OperandCells, 2>& cells,
                               BooleanDiagnostics& diagnostics, const ProbeReach& reach)
    : CandidatePairs(model, cells, diagnostics) {
    reach_.emplace(
        std::array{reach_boxes(model, cells[0], reach, *boxes_), reach_boxes(model, cells[1], reach, *boxes_)});
}

// Requires reach boxes to be present. The outer list comes first and must match the order
// next_in_row uses for the row: row 3 has the second operand's faces outside, so they lead here
// too.
std::pair<std::span<const std::optional<Bounds>>, std::span<const std::optional<Bounds>>> CandidatePairs::row_boxes()
    const {
    const auto& [a, b] = *reach_;
    switch (row_) {
        case 0: return {a.vertices, b.vertices};
        case 1: return {a.vertices, b.edges_against_vertices};
        case 2: return {a.edges_against_vertices, b.vertices};
        case 3: return {b.faces, a.vertices};
        case 4: return {a.faces, b.vertices};
        case 5: return {a.edges_against_edges, b.edges_against_edges};
        default: support::fail("only the nested rows have reach boxes");
    }
}

// Moves the position forward to the next step that may meet, then lets nested_step hand it out and
// advance. An outer cell without a box skips nothing.
std::optional<std::pair<std::size_t, std::size_t>> CandidatePairs::touching_step(std::size_t n, std::size_t m) {
    if (!reach_) return nested_step(n, m);
    const auto [outer_boxes, inner_boxes] = row_boxes();
    while (m != 0 && outer_ < n) {
        if (const auto& outer_box = outer_boxes[outer_]) {
            while (inner_ < m && !may_meet(outer_box, inner_boxes[inner_])) ++inner_;
        }
        // Reaching m means that no inner cell is left for this outer cell, so the walk restarts at
        // inner 0 of the next one.
        if (inner_ < m) return nested_step(n, m);
        inner_ = 0;
        ++outer_;
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> CandidatePairs::nested_step(std::size_t n, std::size_t m) {
    if (m == 0 || outer_ >= n) return std::nullopt;
    // The step is copied before advancing: with m = 2, position (0, 1) is returned while the
    // stored position becomes (1, 0).
    std::pair step{outer_, inner_};
    if (++inner_ == m) {
        inner_ = 0;
        ++outer_;
    }
    return step;
}

void CandidatePairs::finish_edge_faces(std::size_t edges, std::size_t faces) {
    const std::uint64_t count = edge_faces_->count();
    diagnostics_->edge_face_candidates += count;
    // Pruned pairs are the full product less those handed out: 12 edges against 6 faces with 20
    // candidates adds 52. The cast widens before multiplying.
    diagnostics_->edge_face_pairs_pruned += static_cast<std::uint64_t>(edges) * faces - count;
    // Rows 6 and 7 use the same slot; without the reset, row 7 would find the exhausted generator
    // of row 6 and yield nothing.
    edge_faces_.reset();
}

std::optional<PairKind> CandidatePairs::next_in_row() {
    const auto& [a, b] = *cells_;
    switch (row_) {
        case 0:
            // Loops past identical keys within one call, because returning none would tell next
            // that the row is over.
            while (const auto step = touching_step(a.vertices.size(), b.vertices.size())) {
                const auto first = a.vertices[step->first];
                const auto second = b.vertices[step->second];
                if (first != second) return PairKind::VertexVertex{first, second};
            }
            return std::nullopt;
        case 1:
            if (const auto step = touching_step(a.vertices.size(), b.edges.size())) {
                return PairKind::VertexEdge{a.vertices[step->first], b.edges[step->second]};
            }
            return std::nullopt;
        case 2:
            if (const auto step = touching_step(a.edges.size(), b.vertices.size())) {
                return PairKind::EdgeVertex{a.edges[step->first], b.vertices[step->second]};
            }
            return std::nullopt;
        case 3:
            if (const auto step = touching_step(b.faces.size(), a.vertices.size())) {
                // The faces are the outer list here, so the step's indices are swapped back to put
                // the vertex first.
                return PairKind::VertexFace{a.vertices[step->second], b.faces[step->first]};
            }
            return std::nullopt;
        case 4:
            if (const auto step = touching_step(a.faces.size(), b.vertices.size())) {
                return PairKind::FaceVertex{a.faces[step->first], b.vertices[step->second]};
            }
            return std::nullopt;
        case 5:
            while (const auto step = touching_step(a.edges.size(), b.edges.size())) {
                const auto first = a.edges[step->first];
                const auto second = b.edges[step->second];
                if (first != second) return PairKind::EdgeEdge{first, second};
            }
            return std::nullopt;
        case 6:
            if (!edge_faces_) edge_faces_.emplace(*model_, std::span<const EdgeKey>(a.edges), b.faces, boxes_, margin_);
            if (const auto candidate = edge_faces_->next()) {
                return PairKind::EdgeFace{candidate->first, candidate->second};
            }
            finish_edge_faces(a.edges.size(), b.faces.size());
            return std::nullopt;
        case 7:
            if (!edge_faces_) edge_faces_.emplace(*model_, std::span<const EdgeKey>(b.edges), a.faces, boxes_, margin_);
            if (const auto candidate = edge_faces_->next()) {
                // The generator yields edge then face, whereas this kind wants the first operand's
                // face in front.
                return PairKind::FaceEdge{candidate->second, candidate->first};
            }
            finish_edge_faces(b.edges.size(), a.faces.size());
            return std::nullopt;
        case 8: {
            if (!face_pairs_) face_pairs_.emplace(*model_, std::span<const FaceKey>(a.faces), b.faces, boxes_, margin_);
            if (const auto candidate = face_pairs_->next()) {
                return PairKind::FaceFace{candidate->first, candidate->second};
            }
            // A face standing in both lists is never paired with itself.
            const auto second_faces = sorted_unique(std::span<const FaceKey>(b.faces));
            // Self-pairs were neither candidates nor ruled out by boxes, so they are subtracted as
            // well: 3 faces against 2 with one shared and 2 candidates gives 6 - 2 - 1 = 3 pruned.
            const auto shared = std::ranges::count_if(a.faces, [&](FaceKey face) {
                return std::ranges::binary_search(second_faces, face, word_less<FaceKey>);
            });
            const std::uint64_t count = face_pairs_->count();
            diagnostics_->face_pair_candidates += count;
            diagnostics_->face_pairs_pruned += static_cast<std::uint64_t>(a.faces.size()) * b.faces.size() - count -
                                               static_cast<std::uint64_t>(shared);
            face_pairs_.reset();
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

// An exhausted row falls through to the next with the nested position back at zero. After the last
// row, further calls keep returning none.
std::optional<PairKind> CandidatePairs::next() {
    while (row_ < 9) {
        if (auto pair = next_in_row()) return pair;
        ++row_;
        outer_ = 0;
        inner_ = 0;
    }
    return std::nullopt;
}

// Walks to the end, which is what completes the counters, and holds all pairs in memory at once.
std::vector<PairKind> enumerate_pairs(const model::Model& model, const std::array<OperandCells, 2>& cells,
                                      BooleanDiagnostics& diagnostics) {
    CandidatePairs pairs(model, cells, diagnostics);
    std::vector<PairKind> all;
    while (auto pair = pairs.next()) all.push_back(std::move(*pair));
    return all;
}

}  // namespace vorel::builders::boolean
