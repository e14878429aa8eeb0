#pragma once

#include <array>
#include <expected>
#include <span>
#include <unordered_map>
#include <vector>

#include "boolean/diagnostics.h"
#include "boolean/errors.h"
#include "boolean/imprint.h"
#include "boolean/lineage.h"
#include "boolean/operand.h"
#include "boolean/options.h"
#include "boolean/result.h"
#include "boolean/tolerance.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"

namespace vorel::builders::boolean {

// The operands of a Boolean once every pair is imprinted on each other.
struct Arrangement {
    // One per operand, in operand order.
    std::vector<BooleanLineage> lineages;
    // Pairs in the order they were arranged, within a pair by span.
    std::vector<BooleanSection> sections;
    // Of all arranged pairs, merged; the tolerances are the Boolean's own.
    BooleanDiagnostics diagnostics;
};

// Imprints every pair i < j of the distinct `operands` (target first) on
// each other inside the open transaction of `edit`, in lexicographic order;
// a pair whose boxes are disjoint on an axis is skipped, an operand without
// a box meets every other. Errors: those of collecting an operand's cells,
// unwrapped; any error of a pair wrapped in ImprintFailed naming its two
// inputs. Splits made before an error stay for the caller's rollback.
[[nodiscard]] std::expected<Arrangement, BooleanError> arrange(model::edit::ModelEdit& edit,
                                                               std::span<const Operand<BooleanOperand>> operands,
                                                               const BooleanOptions& options,
                                                               const BooleanTolerances& tolerances);

// The same with every operand's cells (one per operand, in order) as the
// caller collected them from this model before the transaction changed
// anything, so that they are not collected again; a list of another length
// is an internal failure.
[[nodiscard]] std::expected<Arrangement, BooleanError> arrange_collected(
    model::edit::ModelEdit& edit, std::span<const Operand<BooleanOperand>> operands, std::vector<OperandCells> cells,
    const BooleanOptions& options, const BooleanTolerances& tolerances);

// The cells an operand has now: a solid's (or any non-face operand's) read
// afresh from the model; for a face operand, the faces of its lineage
// `face_lineage` with their edges and vertices, each once in first-seen
// order. Errors: UnregisteredOperand.
[[nodiscard]] std::expected<OperandCells, BooleanError> current_cells(
    const model::Model& model, const BooleanOperand& operand,
    const std::unordered_map<topology::FaceKey, std::vector<topology::FaceKey>>& face_lineage);

// `keys` with every key that `splits` holds replaced by its list (a key
// with an empty list disappears); other keys stay as they are.
template <class Key>
[[nodiscard]] std::vector<Key> refine(std::span<const Key> keys,
                                      const std::unordered_map<Key, std::vector<Key>>& splits) {
    std::vector<Key> refined;
    refined.reserve(keys.size());
    for (const Key key : keys) {
        const auto split = splits.find(key);
        if (split == splits.end()) {
            refined.push_back(key);
        } else {
            refined.insert(refined.end(), split->second.begin(), split->second.end());
        }
    }
    return refined;
}

// Brings `arrangement` up to date after the operands at `pair` (i < j),
// with `inputs`, were cut as `outcome` says: both lineages and the edge
// lists of earlier sections on either input refined, one section appended
// per span of the outcome in ascending span order, diagnostics merged.
void record_pair_outcome(Arrangement& arrangement, std::array<std::size_t, 2> pair,
                         const std::array<BooleanInput, 2>& inputs, SplitOutcome outcome);

// Every edge and face list of `lineage` refined by the splits of one pair;
// face lists are then sorted by the 64-bit form of their keys. Vertices stay.
void refine_lineage(BooleanLineage& lineage, const BooleanLineage& splits);

// The lists of `from` appended to those of `into` and its counters added;
// `into` keeps its tolerances.
void merge_diagnostics(BooleanDiagnostics& into, BooleanDiagnostics from);

}  // namespace vorel::builders::boolean
