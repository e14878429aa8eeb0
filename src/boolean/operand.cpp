/*
 * Resolves operand keys to the vertices, edges and faces they are made of, and turns those lists
 * into lineages. A key is dispatched by kind to CollectCells, which looks it up in the model and
 * gathers its cells; a key the model does not hold comes back as an empty optional, which
 * operand_cells turns into an error. lineage_for then maps the collected cells to their split
 * lists or to themselves. Last, distribute_lineages deals the per-operand lineages back out to the
 * caller's inputs, where several tools may share one operand.
 */
#include "boolean/operand.h"

#include <unordered_set>
#include <vector>

#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/profile.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

// The keys of `views` in order, each once: the first occurrence keeps its
// place.
template <class Key, class View>
std::vector<Key> distinct_keys(const std::vector<View>& views, auto key_of) {
    std::vector<Key> keys;
    keys.reserve(views.size());
    std::unordered_set<Key> seen;
    seen.reserve(views.size());
    for (const View& view : views) {
        const Key key = key_of(view);
        // The set decides and the vector keeps the order, since an unordered set has none of its
        // own: keys A, B, A give A, B.
        if (seen.insert(key).second) keys.push_back(key);
    }
    return keys;
}

// The three lists of a view with vertices(), edges() and, when `with_faces`,
// faces().
template <class View>
OperandCells cells_of_view(const View& view) {
    OperandCells cells;
    cells.vertices = distinct_keys<VertexKey>(view.vertices(), [](const auto& v) { return v.key(); });
    cells.edges = distinct_keys<EdgeKey>(view.edges(), [](const auto& e) { return e.core().key(); });
    // Decided at compile time by whether the view type has faces(); for a type without it the face
    // list stays empty.
    if constexpr (requires { view.faces(); }) {
        cells.faces = distinct_keys<FaceKey>(view.faces(), [](const auto& f) { return f.key(); });
    }
    return cells;
}

// Which live keys of one store a walk has met, by slot: no two live keys of
// a store share one.
template <class Key>
class MetSlots {
public:
    explicit MetSlots(std::size_t slots) : met_(slots, false) {}
    // Meets `key`; false when its slot was met before.
    bool insert(Key key) {
        // An index past the initial size grows the flags, so the access below stays in range and
        // earlier marks survive: with 4 slots, index 6 grows them to 7.
        if (key.index >= met_.size()) met_.resize(key.index + 1, false);
        if (met_[key.index]) return false;
        met_[key.index] = true;
        return true;
    }

private:
    std::vector<bool> met_;
};

// The cells of a solid in the order of its views' lists: shell by shell,
// face by face, loop by loop, dart by dart, each key at its first
// occurrence. One walk over the faces' loops serves all three lists, where
// the solid's own lists each walk every shell anew.
OperandCells cells_of_solid(const model::views::Solid& solid) {
    OperandCells cells;
    const auto& model = solid.model();
    // One set per kind, because each store numbers its slots separately and a face and an edge may
    // have the same index.
    MetSlots<FaceKey> seen_faces(model.faces().slots().size());
    MetSlots<EdgeKey> seen_edges(model.edges().slots().size());
    MetSlots<VertexKey> seen_vertices(model.vertices().slots().size());
    for (const auto& shell : solid.shells()) {
        for (const auto& face : shell.faces()) {
            // Only the push depends on the first meeting. The loops of a repeated face are walked
            // again, but add nothing, as edges and vertices pass through their own sets.
            if (seen_faces.insert(face.key())) cells.faces.push_back(face.key());
            for (const auto& loop : face.loops()) {
                for (const topology::Dart dart : loop.darts()) {
                    const auto edge = model::views::edge_at(model, dart);
                    VOREL_CHECK(edge.has_value(), "a face's boundary dart names the edge it runs along");
                    // Neighbouring faces both run along a shared edge, so repeats are normal: a
                    // cube of six four-sided faces has 24 boundary darts, which leave 12 edges and
                    // 8 vertices.
                    if (seen_edges.insert(*edge)) cells.edges.push_back(*edge);
                    const auto vertex = model::views::vertex_at(model, dart);
                    // Unlike the edge, the vertex may be absent; such a dart adds no vertex and
                    // the walk goes on.
                    if (vertex && seen_vertices.insert(*vertex)) cells.vertices.push_back(*vertex);
                }
            }
        }
    }
    return cells;
}

// Visitor with one overload per key kind; std::visit compiles only if each alternative of the
// operand's variant is accepted here. An empty result means that the key is not in the model. The
// model is held by reference and must outlive the visitor.
struct CollectCells {
    const model::Model& model;

    std::optional<OperandCells> operator()(topology::VertexKey key) const {
        if (!model.contains(key)) return std::nullopt;
        return OperandCells{{key}, {}, {}};
    }
    std::optional<OperandCells> operator()(topology::EdgeKey key) const {
        const auto* attr = model.edges().get(key);
        if (attr == nullptr) return std::nullopt;
        const auto edge = model::views::EdgeCore(model, key, attr->dart).classify();
        OperandCells cells;
        // These vertices skip the duplicate filter that the views' lists go through, so each key
        // being listed once rests on vertices() itself.
        for (const auto& vertex : edge.core().vertices()) cells.vertices.push_back(vertex.key());
        cells.edges.push_back(key);
        return cells;
    }
    std::optional<OperandCells> operator()(topology::ProfileKey key) const {
        const auto* attr = model.profiles().get(key);
        if (attr == nullptr) return std::nullopt;
        return cells_of_view(model::views::Profile(model, attr->dart));
    }
    std::optional<OperandCells> operator()(topology::FaceKey key) const {
        if (!model.contains(key)) return std::nullopt;
        OperandCells cells = cells_of_view(model::views::Face(model, key, false));
        // Assigned rather than appended, so the list holds exactly this face whatever
        // cells_of_view put there.
        cells.faces = {key};
        return cells;
    }
    std::optional<OperandCells> operator()(topology::SheetKey key) const {
        const auto* attr = model.sheets().get(key);
        if (attr == nullptr) return std::nullopt;
        return cells_of_view(model::views::Sheet(model, key, attr->root));
    }
    std::optional<OperandCells> operator()(topology::SolidKey key) const {
        const auto* attr = model.solids().get(key);
        if (attr == nullptr) return std::nullopt;
        return cells_of_solid(model::views::Solid(model, key, attr->outer_shell));
    }
};

// Stops at the first operand that fails, so a returned list has one entry per operand, at the same
// index. That index is what tool_operands refers to later.
template <class Key>
std::expected<std::vector<OperandCells>, BooleanError> cells_of_operands(const model::Model& model,
                                                                         std::span<const Operand<Key>> operands) {
    std::vector<OperandCells> all;
    all.reserve(operands.size());
    for (const auto& operand : operands) {
        auto cells = operand_cells(model, BooleanOperand::of(operand.key));
        if (!cells) {
            // Only this error is rewritten, to name the caller's input instead of the bare key;
            // other errors pass through unchanged.
            if (cells.error().template is<BooleanError::UnregisteredOperand>()) {
                return std::unexpected(BooleanError::UnregisteredInput{operand.input});
            }
            return std::unexpected(std::move(cells.error()));
        }
        all.push_back(std::move(*cells));
    }
    return all;
}

// The split list of `key`, or the one-element list of the key itself.
template <class Key>
void fill_lineage(std::unordered_map<Key, std::vector<Key>>& lineage, const std::vector<Key>& keys,
                  const std::unordered_map<Key, std::vector<Key>>& splits) {
    lineage.reserve(keys.size());
    for (const Key key : keys) {
        const auto split = splits.find(key);
        // With splits {e1: [e7, e8]} and keys e1, e2 the result is e1 to [e7, e8] and e2 to [e2].
        // Splits of keys outside this operand are ignored, and a split list that is present but
        // empty is copied as empty, not replaced by the key.
        lineage.insert_or_assign(key, split != splits.end() ? split->second : std::vector<Key>{key});
    }
}

}  // namespace

std::expected<OperandCells, BooleanError> operand_cells(const model::Model& model, const BooleanOperand& operand) {
    auto cells = std::visit(CollectCells{model}, operand.value);
    if (!cells) return std::unexpected(BooleanError::UnregisteredOperand{operand});
    // Without the move the three vectors would be copied into the result, as *cells is an lvalue.
    return std::move(*cells);
}

std::expected<std::vector<OperandCells>, BooleanError> operands_cells(
    const model::Model& model, std::span<const Operand<topology::SolidKey>> operands) {
    return cells_of_operands(model, operands);
}

std::expected<std::vector<OperandCells>, BooleanError> operands_cells(
    const model::Model& model, std::span<const Operand<topology::FaceKey>> operands) {
    return cells_of_operands(model, operands);
}

BooleanLineage lineage_for(const OperandCells& cells,
                           const std::unordered_map<topology::EdgeKey, std::vector<topology::EdgeKey>>& edge_splits,
                           const std::unordered_map<topology::FaceKey, std::vector<topology::FaceKey>>& face_splits) {
    BooleanLineage lineage;
    lineage.vertices.reserve(cells.vertices.size());
    // There is no split map for vertices, so each one maps to itself alone.
    for (const VertexKey key : cells.vertices) lineage.vertices.insert_or_assign(key, std::vector<VertexKey>{key});
    fill_lineage(lineage.edges, cells.edges, edge_splits);
    fill_lineage(lineage.faces, cells.faces, face_splits);
    return lineage;
}

std::pair<BooleanLineage, std::vector<BooleanLineage>> distribute_lineages(std::span<const std::size_t> tool_operands,
                                                                           std::vector<BooleanLineage> per_operand) {
    VOREL_CHECK(!per_operand.empty(), "the operand list holds the target first");
    std::vector<BooleanLineage> tools;
    tools.reserve(tool_operands.size());
    for (const std::size_t index : tool_operands) {
        VOREL_CHECK(index < per_operand.size(), "tool operand index should be in range");
        // Copied, not moved, because one operand may serve several tools: indices {1, 0, 1} over
        // lineages [T, A] give the tools A, T, A.
        tools.push_back(per_operand[index]);
    }
    // The target's lineage is moved out only after the loop, since a tool with index 0 copies from
    // the same entry.
    return {std::move(per_operand.front()), std::move(tools)};
}

}  // namespace vorel::builders::boolean
