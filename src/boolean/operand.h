#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "boolean/lineage.h"
#include "model/model.h"
#include "topology/cell_key.h"

// The operands of a Boolean: the target and each distinct tool, the cells
// of each, and the lineage made and handed out per input.
namespace vorel::builders::boolean {

// One operand: the caller's input that first named `key`, and the key.
template <class Key>
struct Operand {
    BooleanInput input;
    Key key;

    friend bool operator==(const Operand&, const Operand&) = default;
};

// The distinct operands, the target first, then every distinct tool key in
// the caller's order of first appearance; `tool_operands` holds, per caller
// tool, the index of its operand (0 for the target itself).
template <class Key>
struct Operands {
    std::vector<Operand<Key>> operands;
    std::vector<std::size_t> tool_operands;

    // The target and the caller's tools, duplicates collapsed by a linear
    // search from the first operand.
    [[nodiscard]] static Operands collect(Key target, std::span<const Key> tools) {
        Operands result;
        result.operands.push_back({BooleanInput::target(), target});
        result.tool_operands.reserve(tools.size());
        for (std::size_t position = 0; position < tools.size(); ++position) {
            result.tool_operands.push_back(result.index_of(tools[position], position));
        }
        return result;
    }

    // The target's lineage and one per caller tool, from one lineage per
    // operand (the target's first); consumes the list. An index out of range
    // or an empty list is an internal failure.
    [[nodiscard]] static std::pair<BooleanLineage, std::vector<BooleanLineage>> per_input(
        std::span<const std::size_t> tool_operands, std::vector<BooleanLineage> per_operand);

private:
    std::size_t index_of(Key key, std::size_t position) {
        for (std::size_t k = 0; k < operands.size(); ++k) {
            if (operands[k].key == key) return k;
        }
        operands.push_back({BooleanInput::tool(position), key});
        return operands.size() - 1;
    }
};

// The cells of one operand, each key once in the views' order.
struct OperandCells {
    std::vector<topology::VertexKey> vertices;
    std::vector<topology::EdgeKey> edges;
    std::vector<topology::FaceKey> faces;

    friend bool operator==(const OperandCells&, const OperandCells&) = default;
};

// The cells of `operand`. Errors: UnregisteredOperand when its key names no
// live cell of its kind.
[[nodiscard]] std::expected<OperandCells, BooleanError> operand_cells(const model::Model& model,
                                                                      const BooleanOperand& operand);

// The cells of every operand in order; the first failure ends the walk, an
// unregistered key reported as UnregisteredInput naming the operand's input.
[[nodiscard]] std::expected<std::vector<OperandCells>, BooleanError> operands_cells(
    const model::Model& model, std::span<const Operand<topology::SolidKey>> operands);
[[nodiscard]] std::expected<std::vector<OperandCells>, BooleanError> operands_cells(
    const model::Model& model, std::span<const Operand<topology::FaceKey>> operands);

// The lineage of an operand with `cells` after the given splits: a split key
// maps to its list, every other cell to itself.
[[nodiscard]] BooleanLineage lineage_for(
    const OperandCells& cells, const std::unordered_map<topology::EdgeKey, std::vector<topology::EdgeKey>>& edge_splits,
    const std::unordered_map<topology::FaceKey, std::vector<topology::FaceKey>>& face_splits);

// The per-input lineages of `per_input`, shared by both key kinds.
[[nodiscard]] std::pair<BooleanLineage, std::vector<BooleanLineage>> distribute_lineages(
    std::span<const std::size_t> tool_operands, std::vector<BooleanLineage> per_operand);

template <class Key>
std::pair<BooleanLineage, std::vector<BooleanLineage>> Operands<Key>::per_input(
    std::span<const std::size_t> tool_operands, std::vector<BooleanLineage> per_operand) {
    return distribute_lineages(tool_operands, std::move(per_operand));
}

}  // namespace vorel::builders::boolean
