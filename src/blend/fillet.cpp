/*
 * Runs one blend as a single transaction on the model and reports what it made. fillet hands its
 * radius and the round kind to blend_in_transaction, which wraps blend_edit and turns the outcome
 * into a TargetFillet.
 */
#include "blend/fillet.h"

#include <utility>

#include "blend/operations.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace vorel::builders::fillet::operations {

std::expected<TargetFillet, blend::errors::BlendError> blend_in_transaction(model::Model& model,
                                                                            const blend::target::BlendTarget& target,
                                                                            blend::BlendKind kind, double amount) {
    // The transaction restores the model on a refusal, on a refused commit
    // and on an internal failure alike.
    auto outcome = model.run_transaction(
        [&](model::edit::ModelEdit& edit) { return blend::operations::blend_edit(edit, target, kind, amount); });
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    // The revision is read after run_transaction has returned, so it is the committed one; inside
    // the callback the commit would still lie ahead.
    return TargetFillet{model.revision(), std::move(outcome->new_faces), std::move(outcome->cut_edges)};
}

std::expected<TargetFillet, blend::errors::BlendError> fillet(model::Model& model,
                                                              const blend::target::BlendTarget& target, double radius) {
    return blend_in_transaction(model, target, blend::BlendKind::Round, radius);
}

}  // namespace vorel::builders::fillet::operations
