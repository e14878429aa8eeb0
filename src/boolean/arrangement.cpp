/*
 * Cuts every pair of Boolean operands along their mutual intersections, so that later pairs work
 * on the pieces earlier ones left. Each operand first gets a padded box and a starting lineage;
 * then each pair whose boxes are not apart has its current cells collected, intersected, checked
 * and split. The outcome of a pair is folded into one shared Arrangement, whose lineages tell the
 * next pair which faces a face operand has now. Pairs therefore run one after another, and a pair
 * must be recorded before the next one starts.
 */
#include "boolean/arrangement.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>

#include "boolean/broad_phase.h"
#include "boolean/imprint.h"
#include "boolean/network_checks.h"
#include "boolean/operations.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::VertexKey;

// The padding of the operand boxes: the larger of the two budgets, the
// other when one is NaN.
double box_pad(const BooleanTolerances& tolerances) {
    // With budgets of 0.001 and 0.01 the pad is 0.01; it is NaN only when both are.
    return std::fmax(tolerances.linear_tolerance, tolerances.box_margin);
}

// Whether a pair with these boxes can be left out: both present and apart
// on some axis. Touching boxes meet.
bool boxes_are_apart(const std::optional<Bounds>& a, const std::optional<Bounds>& b) {
    // A missing box gives false, so the pair is imprinted rather than skipped: without bounds
    // nothing shows that the two are apart.
    return a && b && !a->overlaps(*b);
}

// Appends to `out` every key of `keys` not seen before.
template <class Key>
void append_unseen(std::vector<Key>& out, std::unordered_set<Key>& seen, const std::vector<Key>& keys) {
    for (const Key key : keys) {
        // The insertion succeeds only for a new key, which keeps first-seen order whatever the
        // hash order. The caller must pass the same set with the same list each time, or repeats
        // get through.
        if (seen.insert(key).second) out.push_back(key);
    }
}

// The operand's current cells: those collected before the first edit while
// the model is still untouched, else collected anew.
std::expected<OperandCells, BooleanError> cells_now(const model::Model& model, const BooleanOperand& operand,
                                                    const BooleanLineage& lineage, const OperandCells* untouched) {
    // A face operand goes through its lineage even before the first edit. The cells are copied
    // out, since the caller still owns the collected list.
    if (untouched != nullptr && !operand.is<FaceKey>()) return *untouched;
    return current_cells(model, operand, lineage.faces);
}

// Collects both operands' current cells, intersects them, tests the
// result and cuts both operands along it.
std::expected<SplitOutcome, BooleanError> imprint_outcome(model::edit::ModelEdit& edit,
                                                          const std::array<BooleanOperand, 2>& keys,
                                                          const std::array<const BooleanLineage*, 2>& lineages,
                                                          const std::array<const OperandCells*, 2>& untouched,
                                                          const BooleanOptions& options,
                                                          const BooleanTolerances& tolerances) {
    const model::Model& model = edit.model();
    auto first = cells_now(model, keys[0], *lineages[0], untouched[0]);
    if (!first) return std::unexpected(std::move(first.error()));
    auto second = cells_now(model, keys[1], *lineages[1], untouched[1]);
    if (!second) return std::unexpected(std::move(second.error()));
    // Computing and checking the plan only read the model, so a pair that fails in either step has
    // cut nothing itself.
    auto plan = compute_cell_intersections(model, keys, {std::move(*first), std::move(*second)}, options);
    if (!plan) return std::unexpected(std::move(plan.error()));
    if (auto tested = check_pair_plan(model, *plan, tolerances.simplification_tolerance); !tested) {
        return std::unexpected(std::move(tested.error()));
    }
    // A solid operand's cells were just collected whole from this very model,
    // which proves it registered; a face operand's lineage does not.
    if (keys[0].is<FaceKey>() || keys[1].is<FaceKey>()) return apply_boolean_splits_edit(edit, std::move(*plan));
    return apply_fresh_boolean_splits_edit(edit, std::move(*plan));
}

// The pair (i, j) imprinted on each other and the arrangement brought up to
// date; any error named for the pair. `untouched` holds every operand's
// cells while no pair has edited the model yet, else nothing.
std::expected<void, BooleanError> imprint(model::edit::ModelEdit& edit,
                                          std::span<const Operand<BooleanOperand>> operands, std::size_t i,
                                          std::size_t j, const BooleanOptions& options,
                                          const BooleanTolerances& tolerances, std::span<const OperandCells> untouched,
                                          Arrangement& arrangement) {
    const std::array<BooleanInput, 2> inputs = {operands[i].input, operands[j].input};
    // An empty span means some pair has already been cut; both pointers are then null, which
    // cells_now takes as the order to collect again.
    const std::array<const OperandCells*, 2> cells = untouched.empty() ? std::array<const OperandCells*, 2>{}
                                                                       : std::array{&untouched[i], &untouched[j]};
    // The lineages are only read here. They change in record_pair_outcome once the cuts have
    // succeeded, so a failed pair leaves the arrangement as it was.
    auto outcome = imprint_outcome(edit, {operands[i].key, operands[j].key},
                                   {&arrangement.lineages[i], &arrangement.lineages[j]}, cells, options, tolerances);
    if (!outcome)
        return std::unexpected(BooleanError::imprint_failed(inputs[0], inputs[1], std::move(outcome.error())));

    record_pair_outcome(arrangement, {i, j}, inputs, std::move(*outcome));
    return {};
}

}  // namespace

std::expected<Arrangement, BooleanError> arrange(model::edit::ModelEdit& edit,
                                                 std::span<const Operand<BooleanOperand>> operands,
                                                 const BooleanOptions& options, const BooleanTolerances& tolerances) {
    // All operands are collected before the first pair is cut, so an operand that cannot be read
    // fails the call with no split made.
    std::vector<OperandCells> cells;
    cells.reserve(operands.size());
    for (const auto& operand : operands) {
        auto collected = operand_cells(edit.model(), operand.key);
        if (!collected) return std::unexpected(collected.error());
        cells.push_back(std::move(*collected));
    }
    return arrange_collected(edit, operands, std::move(cells), options, tolerances);
}

std::expected<Arrangement, BooleanError> arrange_collected(model::edit::ModelEdit& edit,
                                                           std::span<const Operand<BooleanOperand>> operands,
                                                           std::vector<OperandCells> cells,
                                                           const BooleanOptions& options,
                                                           const BooleanTolerances& tolerances) {
    // Boxes, lineages and cells are all looked up by operand index below, so a list of another
    // length would pair operands with the wrong cells.
    VOREL_CHECK(cells.size() == operands.size(), "every operand should come with its cells");
    const double pad = box_pad(tolerances);
    Arrangement arrangement{{}, {}, BooleanDiagnostics::fresh(tolerances)};
    std::vector<std::optional<Bounds>> boxes;
    boxes.reserve(operands.size());
    arrangement.lineages.reserve(operands.size());
    // The boxes are measured once, on the uncut operands, and serve all pairs.
    for (const auto& collected : cells) {
        boxes.push_back(Bounds::of_faces(edit.model(), collected.faces, pad));
        arrangement.lineages.push_back(lineage_for(collected, {}, {}));
    }
    // Moved only now, because the loop above still reads the faces and cells of each operand.
    std::vector<OperandCells> untouched = std::move(cells);
    // Three operands give the pairs (0, 1), (0, 2), (1, 2); with fewer than two there is no pair
    // and the starting lineages are returned.
    for (std::size_t i = 0; i < operands.size(); ++i) {
        for (std::size_t j = i + 1; j < operands.size(); ++j) {
            // A skipped pair edits nothing, so the collected cells stay valid: if 0 and 1 are
            // apart, the pair (0, 2) can still use them.
            if (boxes_are_apart(boxes[i], boxes[j])) continue;
            if (auto done = imprint(edit, operands, i, j, options, tolerances, untouched, arrangement); !done) {
                return std::unexpected(std::move(done.error()));
            }
            // The pair's cuts leave the cells collected before them stale.
            untouched.clear();
        }
    }
    return arrangement;
}

std::expected<OperandCells, BooleanError> current_cells(
    const model::Model& model, const BooleanOperand& operand,
    const std::unordered_map<FaceKey, std::vector<FaceKey>>& face_lineage) {
    if (!operand.is<FaceKey>()) return operand_cells(model, operand);
    // A face operand's lineage holds one entry; its keys are sorted anyway so
    // that no hash order can show.
    std::vector<FaceKey> sources;
    sources.reserve(face_lineage.size());
    for (const auto& entry : face_lineage) sources.push_back(entry.first);
    std::ranges::sort(sources);

    OperandCells cells;
    std::unordered_set<EdgeKey> seen_edges;
    std::unordered_set<VertexKey> seen_vertices;
    for (const FaceKey source : sources) {
        for (const FaceKey face : face_lineage.at(source)) {
            const auto of_face = operand_cells(model, BooleanOperand::of(face));
            if (!of_face) return std::unexpected(of_face.error());
            // Neighbouring pieces of a cut face share edges and vertices, so those pass through
            // the seen sets; faces are taken as listed, relying on the lineage to name each once.
            cells.faces.push_back(face);
            append_unseen(cells.edges, seen_edges, of_face->edges);
            append_unseen(cells.vertices, seen_vertices, of_face->vertices);
        }
    }
    return cells;
}

void record_pair_outcome(Arrangement& arrangement, std::array<std::size_t, 2> pair,
                         const std::array<BooleanInput, 2>& inputs, SplitOutcome outcome) {
    VOREL_CHECK(pair[0] < arrangement.lineages.size() && pair[1] < arrangement.lineages.size(),
                "operand index should be in range");
    refine_lineage(arrangement.lineages[pair[0]], outcome.lineages[0]);
    refine_lineage(arrangement.lineages[pair[1]], outcome.lineages[1]);
    // Runs before the new sections are appended, so their edges go in exactly as the outcome gives
    // them. After the pair (0, 2), a section of (0, 1) has only its side for operand 0 refined;
    // its side for operand 1 was not cut and stays.
    for (auto& section : arrangement.sections) {
        for (std::size_t side = 0; side < 2; ++side) {
            auto& edges = section.edges[side];
            if (section.inputs[side] == inputs[0]) {
                // The refined list is built apart and assigned afterwards, so the span over the
                // old edges stays valid while it is read. If e was cut into e1 and e2, the list e,
                // f becomes e1, e2, f.
                edges = refine(std::span<const EdgeKey>(edges), outcome.lineages[0].edges);
            } else if (section.inputs[side] == inputs[1]) {
                edges = refine(std::span<const EdgeKey>(edges), outcome.lineages[1].edges);
            }
        }
    }
    // The span map is ordered, so the new sections follow ascending span ids.
    for (auto& [span, edges] : outcome.span_edges) {
        arrangement.sections.push_back(BooleanSection{inputs, std::move(edges), span});
    }
    merge_diagnostics(arrangement.diagnostics, std::move(outcome.diagnostics));
}

void refine_lineage(BooleanLineage& lineage, const BooleanLineage& splits) {
    // The map's keys, the source cells, never change; only their lists do. A source listing e
    // becomes e1, e2 after one pair, and e1, e3, e4 when a later pair cuts e2.
    for (auto& [key, edges] : lineage.edges) edges = refine(std::span<const EdgeKey>(edges), splits.edges);
    for (auto& [key, faces] : lineage.faces) {
        // Pieces are spliced in where their parent stood, so the list is sorted again to make its
        // order independent of the order of the cuts. Edge lists keep the spliced order.
        faces = refine(std::span<const FaceKey>(faces), splits.faces);
        std::ranges::stable_sort(faces, {}, [](FaceKey face) { return face.word(); });
    }
}

void merge_diagnostics(BooleanDiagnostics& into, BooleanDiagnostics from) {
    // Entries are appended without looking for repeats, so they stay in the order in which the
    // pairs were merged.
    into.coincident_face_pairs.insert(into.coincident_face_pairs.end(), from.coincident_face_pairs.begin(),
                                      from.coincident_face_pairs.end());
    into.incomplete.insert(into.incomplete.end(), from.incomplete.begin(), from.incomplete.end());
    // Counters add up over the pairs: 12 candidates from one and 30 from the next read 42. A pair
    // skipped for its boxes has no outcome to merge and adds nothing.
    into.face_pair_candidates += from.face_pair_candidates;
    into.face_pairs_pruned += from.face_pairs_pruned;
    into.edge_face_candidates += from.edge_face_candidates;
    into.edge_face_pairs_pruned += from.edge_face_pairs_pruned;
    into.unaccepted_branches += from.unaccepted_branches;
}

}  // namespace vorel::builders::boolean
