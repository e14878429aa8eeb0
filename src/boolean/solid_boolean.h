#pragma once

#include <expected>
#include <functional>
#include <span>
#include <vector>

#include "boolean/arrangement.h"
#include "boolean/assemble.h"
#include "boolean/classify.h"
#include "boolean/context.h"
#include "boolean/domain.h"
#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "boolean/operand.h"
#include "boolean/options.h"
#include "boolean/result.h"
#include "boolean/select.h"
#include "boolean/tolerance.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"

// The solid Boolean: fuse, intersect or cut of a target solid with tool
// solids of the same model, in one transaction.
namespace vorel::builders::boolean {

// The three stages that run inside the transaction of a solid Boolean,
// reached through callables so that each can be replaced on its own. A
// stage may edit the model through the edit handle; on its error the driver
// rolls the transaction back.
struct SolidBooleanStages {
    // Imprints every pair of operands (target first) on each other, given
    // the cells of each as the driver collected them before the transaction.
    using Arrange = std::function<std::expected<Arrangement, BooleanError>(
        model::edit::ModelEdit&, std::span<const Operand<BooleanOperand>>, std::vector<OperandCells>,
        const BooleanOptions&, const BooleanTolerances&)>;
    // The verdicts on each fragment (records paired with the fragments by
    // position), visiting the other operands as `visit_operands` does.
    using Classify = std::function<std::expected<std::vector<ClassRecords>, BooleanError>(
        std::span<const BoundaryFragment>, std::span<const BooleanLineage>, const model::Model&, const BooleanOptions&,
        const BooleanTolerances&, BooleanOperation)>;
    // Sews the kept fragments into the one result solid and reports it.
    using Assemble = std::function<std::expected<SolidBoolean, BooleanError>(
        model::edit::ModelEdit&, const BooleanContext&, std::span<const BoundaryFragment>, Arrangement, SelectionPlan)>;

    // The arrangement of operand pairs unless a caller replaces it.
    Arrange arrange = &::vorel::builders::boolean::arrange_collected;
    // The classification by rays and the assembly, likewise.
    Classify classify = &::vorel::builders::boolean::classify::run;
    Assemble assemble = &::vorel::builders::boolean::assemble::run;
};

namespace operations {

// `operation` of `target` with `tools` (possibly empty, possibly repeated),
// all solids of `model`. The operands are checked before anything changes;
// a Boolean of one operand, or whose tools all lie on the target within
// the linear tolerance (`copy_lineage`), returns the target itself without
// a transaction; any other runs the stages inside one transaction that is
// committed, or rolled back so that a failed Boolean leaves the model as
// it was. Errors: IntersectionFailed for invalid intersection options or a
// ray count below 2; UnregisteredInput; InvalidSolidOperand;
// SharedBoundaryFaces; those of resolving the budgets; EmptyResult for a
// cut by the target itself or by tools that all lie on it; those of the
// stages; TransactionFailed when the commit refuses.
[[nodiscard]] std::expected<SolidBoolean, BooleanError> boolean(model::Model& model, topology::SolidKey target,
                                                                std::span<const topology::SolidKey> tools,
                                                                BooleanOperation operation, BooleanOptions options,
                                                                const SolidBooleanStages& stages);

// The same with the kernel's own stages: the arrangement of operand pairs,
// the classification of fragments by rays and the assembly of the result.
[[nodiscard]] std::expected<SolidBoolean, BooleanError> boolean(model::Model& model, topology::SolidKey target,
                                                                std::span<const topology::SolidKey> tools,
                                                                BooleanOperation operation, BooleanOptions options);

}  // namespace operations

}  // namespace vorel::builders::boolean
