#pragma once

#include <array>
#include <expected>
#include <map>
#include <vector>

#include "boolean/diagnostics.h"
#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "boolean/lineage.h"
#include "boolean/operations.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"

// Applying the split plan of one operand pair: both operands cut along
// their intersection network.
namespace vorel::builders::boolean {

// What applying one pair's split plan made.
struct SplitOutcome {
    // The plan's diagnostics, unchanged.
    BooleanDiagnostics diagnostics;
    // Per span of the noded network that received edges, in span order: the
    // edges along it on the first operand, then on the second, each list in
    // span order.
    std::map<IntersectionSpanId, std::array<std::vector<topology::EdgeKey>, 2>> span_edges;
    // What each edge and face of the plan's first, then second, cells was
    // cut into.
    std::array<BooleanLineage, 2> lineages;
};

// Nothing when `operand` is still registered. Errors: StaleSplitPlan when it
// is not; any other error of collecting its cells unchanged.
[[nodiscard]] std::expected<void, BooleanError> revalidate_plan_operand(const model::Model& model,
                                                                        const BooleanOperand& operand);

// Carries `plan` out inside the open transaction of `edit`: every current
// edge of both operands is cut at the network's events on it (edges in key
// order), then every face is imprinted with its span imprints (faces in key
// order, a face without imprints too) and the new imprint edges are cut
// where the noded spans meet. Tolerances are the plan's linear (mm) and
// step (parameter) tolerances. Errors: StaleSplitPlan; UnregisteredOperand
// for an edge the model no longer holds; EdgeSplitFailed,
// FaceBoundarySplitFailed, FaceImprintFailed from the builders;
// UnattributedSection for an imprint piece in no refinement of its span.
// Cuts made before an error stay for the caller's rollback.
[[nodiscard]] std::expected<SplitOutcome, BooleanError> apply_boolean_splits_edit(model::edit::ModelEdit& edit,
                                                                                  CellIntersections plan);

// The same for a plan computed on the model as it stands, its operands'
// cells just collected: the operands are not looked up again.
[[nodiscard]] std::expected<SplitOutcome, BooleanError> apply_fresh_boolean_splits_edit(model::edit::ModelEdit& edit,
                                                                                        CellIntersections plan);

}  // namespace vorel::builders::boolean
