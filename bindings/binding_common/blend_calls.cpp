/*
 * Turns a blend request into a new model or a refusal: the target's binding is checked, the model
 * is cloned, and the builder chosen by the kind edits the clone.
 */
#include "binding_common/blend_calls.h"

#include "blend/chamfer.h"
#include "blend/fillet.h"

namespace vorel::binding_common::modeling {

std::string BindingBlendError::display() const {
    if (is<OtherModel>()) return "blend selections must belong to the same model";
    return std::get<builders::blend::errors::BlendError>(value).display();
}

std::expected<model::Model, BindingBlendError> blended_model(const SharedModel& model, const SharedBlendTarget& target,
                                                             builders::blend::BlendKind kind, double amount) {
    // Tested before the clone, so a mismatched target costs no copy of the model.
    if (target.model.has_value() && !(*target.model == model)) return std::unexpected(BindingBlendError::OtherModel{});
    model::Model working = model->clone();
    // Any kind other than `Round` takes the chamfer branch.
    auto blended = kind == builders::blend::BlendKind::Round
                       ? builders::fillet::operations::fillet(working, target.selections, amount)
                       : builders::chamfer::operations::chamfer(working, target.selections, amount);
    // The clone is dropped here, along with whatever the builder had changed in it.
    if (!blended) return std::unexpected(std::move(blended.error()));
    return working;
}

}  // namespace vorel::binding_common::modeling
