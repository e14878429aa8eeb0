#include "boolean/solid_boolean.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "boolean/copies.h"
#include "boolean/diagnostics.h"
#include "boolean/lineage.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "measure/shell_orientation.h"
#include "model/solid_validation.h"
#include "support/check.h"

namespace vorel::builders::boolean::operations {

namespace {

using topology::FaceKey;
using topology::SolidKey;

// The error of a step inside the transaction: a stage's own, or the
// refusal of the commit as TransactionFailed.
struct StepFailure {
    BooleanError error;

    explicit StepFailure(BooleanError stage) : error(std::move(stage)) {}
    explicit StepFailure(model::edit::ModelEditError commit)
        : error(BooleanError::TransactionFailed{Owned<model::edit::ModelEditError>::make(std::move(commit))}) {}
};

// Judged before any operand is read, so that a stale key cannot hide it.
std::expected<void, BooleanError> check_options(const BooleanOptions& options) {
    if (!options.intersection.is_valid() || options.ray_count < 2) {
        return std::unexpected(
            BooleanError::IntersectionFailed{geometry::dim3::intersections::IntersectionError::InvalidOptions{}});
    }
    return {};
}

// Each operand in order: closed and manifold, then consistently oriented.
// The structural check of the map, which reads the whole model, runs with
// the first operand's: no check changes the map, so every later operand
// would pass it too.
std::expected<void, BooleanError> validate_operands(const model::Model& model,
                                                    std::span<const Operand<SolidKey>> operands) {
    for (std::size_t i = 0; i < operands.size(); ++i) {
        const auto& operand = operands[i];
        auto valid = i == 0 ? model::validate_solid_manifold(model, operand.key)
                            : assemble::validate_manifold(model, operand.key);
        if (valid) valid = measure::validate_manifold_solid_orientation(model, operand.key);
        if (!valid) {
            return std::unexpected(BooleanError::InvalidSolidOperand{operand.input, operand.key, valid.error()});
        }
    }
    return {};
}

// No face belongs to two operands; the error names the operand that listed
// the face first, then the later one.
std::expected<void, BooleanError> check_disjoint_faces(std::span<const Operand<SolidKey>> operands,
                                                       std::span<const OperandCells> cells) {
    std::unordered_map<FaceKey, std::size_t> owner;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (const FaceKey face : cells[i].faces) {
            const auto [recorded, inserted] = owner.try_emplace(face, i);
            if (!inserted && recorded->second != i) {
                return std::unexpected(
                    BooleanError::SharedBoundaryFaces{operands[recorded->second].input, operands[i].input});
            }
        }
    }
    return {};
}

BooleanContext context_for(BooleanOptions options, Operands<SolidKey> operands, const BooleanTolerances& budgets,
                           BooleanOperation operation) {
    options.tolerance_policy = BooleanTolerancePolicy::explicit_budgets(budgets);
    return {with_intersection_budgets(std::move(options), budgets), std::move(operands), budgets, operation};
}

bool is_cut_by_target(const BooleanContext& context) {
    if (context.operation != BooleanOperation::Cut) return false;
    return std::ranges::find(context.operands.tool_operands, std::size_t{0}) != context.operands.tool_operands.end();
}

// The lineage of each operand as one solid with the target (the target's
// first, all there is when no tool but the target is named) when every
// other operand is the target within the linear tolerance; none when some
// operand is not.
std::optional<std::vector<BooleanLineage>> copies_of_target(const model::Model& model, const BooleanContext& context,
                                                            const std::vector<OperandCells>& cells) {
    std::vector<BooleanLineage> lineages{lineage_for(cells.front(), {}, {})};
    for (std::size_t k = 1; k < cells.size(); ++k) {
        auto copy = copy_lineage(model, cells.front(), cells[k], context.tolerances.linear_tolerance);
        if (!copy) return std::nullopt;
        lineages.push_back(std::move(*copy));
    }
    return lineages;
}

// The result of a Boolean whose tools are all the target or lie on it
// within the linear tolerance: the target itself, each cell its own
// lineage, each tool's cells going to those of the target they lie on.
SolidBoolean target_as_copies(const BooleanContext& context, std::vector<BooleanLineage> lineages) {
    auto [target, tools] = distribute_lineages(context.operands.tool_operands, std::move(lineages));
    return {{std::move(tools), {}, {}, std::move(target)},
            BooleanDiagnostics::fresh(context.tolerances),
            context.operands.operands.front().key,
            context.operation};
}

std::vector<Operand<BooleanOperand>> as_boolean_operands(const Operands<SolidKey>& operands) {
    std::vector<Operand<BooleanOperand>> widened;
    widened.reserve(operands.operands.size());
    for (const auto& operand : operands.operands) widened.push_back({operand.input, BooleanOperand::of(operand.key)});
    return widened;
}

// Arrange, classify, select and assemble, on the open transaction.
std::expected<SolidBoolean, StepFailure> run_stages(model::edit::ModelEdit& edit, const BooleanContext& context,
                                                    std::vector<OperandCells> cells, const SolidBooleanStages& stages) {
    const auto operands = as_boolean_operands(context.operands);
    auto arrangement = stages.arrange(edit, operands, std::move(cells), context.options, context.tolerances);
    if (!arrangement) return std::unexpected(StepFailure(std::move(arrangement.error())));

    const auto fragments = fragment_list(arrangement->lineages);
    const auto records = stages.classify(fragments, arrangement->lineages, edit.model(), context.options,
                                         context.tolerances, context.operation);
    if (!records) return std::unexpected(StepFailure(records.error()));
    auto plan = select_fragments(context.operation, operands.size(), fragments, *records);

    auto result = stages.assemble(edit, context, fragments, std::move(*arrangement), std::move(plan));
    if (!result) return std::unexpected(StepFailure(std::move(result.error())));
    return std::move(*result);
}

}  // namespace

std::expected<SolidBoolean, BooleanError> boolean(model::Model& model, SolidKey target, std::span<const SolidKey> tools,
                                                  BooleanOperation operation, BooleanOptions options,
                                                  const SolidBooleanStages& stages) {
    VOREL_CHECK(stages.arrange && stages.classify && stages.assemble, "every stage of a solid Boolean should be given");
    if (auto checked = check_options(options); !checked) return std::unexpected(std::move(checked.error()));
    auto operands = Operands<SolidKey>::collect(target, tools);
    auto cells = operands_cells(model, operands.operands);
    if (!cells) return std::unexpected(cells.error());
    if (auto valid = validate_operands(model, operands.operands); !valid) {
        return std::unexpected(std::move(valid.error()));
    }
    if (auto disjoint = check_disjoint_faces(operands.operands, *cells); !disjoint) {
        return std::unexpected(std::move(disjoint.error()));
    }
    const auto budgets = BooleanTolerances::from_operands(model, *cells, options.tolerance_policy);
    if (!budgets) return std::unexpected(budgets.error());
    const BooleanContext context = context_for(std::move(options), std::move(operands), *budgets, operation);

    if (is_cut_by_target(context)) return std::unexpected(BooleanError::EmptyResult{});
    if (auto copies = copies_of_target(model, context, *cells)) {
        if (context.operation == BooleanOperation::Cut && copies->size() > 1) {
            return std::unexpected(BooleanError::EmptyResult{});
        }
        return target_as_copies(context, std::move(*copies));
    }

    // The cells were collected from the model as the transaction finds it.
    auto result = model.run_transaction(
        [&](model::edit::ModelEdit& edit) { return run_stages(edit, context, std::move(*cells), stages); });
    if (!result) return std::unexpected(std::move(result.error().error));
    return std::move(*result);
}

std::expected<SolidBoolean, BooleanError> boolean(model::Model& model, SolidKey target, std::span<const SolidKey> tools,
                                                  BooleanOperation operation, BooleanOptions options) {
    return boolean(model, target, tools, operation, std::move(options), SolidBooleanStages{});
}

}  // namespace vorel::builders::boolean::operations
