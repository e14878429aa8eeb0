#pragma once

// The fillet and chamfer calls of the Python layer: the shape's whole model
// cloned and blended there with a copy of the target's selections, so that
// neither the shape's model nor the target ever changes.

#include <expected>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "binding_common/blend_target.h"
#include "binding_common/shared_model.h"
#include "blend/errors.h"
#include "blend/kind.h"
#include "model/model.h"
#include "support/variant_access.h"

namespace vorel::binding_common::modeling {

// Why a blend call failed: its target holds cells of another model, or the
// blend refused.
struct BindingBlendError : support::VariantAccess<BindingBlendError> {
    // "blend selections must belong to the same model".
    struct OtherModel {
        friend bool operator==(const OtherModel&, const OtherModel&) = default;
    };
    using Variant = std::variant<OtherModel, builders::blend::errors::BlendError>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, BindingBlendError>)
    BindingBlendError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const BindingBlendError&, const BindingBlendError&) = default;

    // The sentence of the refusal.
    [[nodiscard]] std::string display() const;
};

// A clone of `model` in which `target`'s selections are filleted (kind
// Round, radius `amount` in mm) or chamfered (Bevel, distance `amount`) and
// committed; every key of `model` that the blend keeps stays valid in it.
// Errors: OtherModel when the target is bound to another model (a target
// bound to none passes), then the blend's own refusal.
[[nodiscard]] std::expected<model::Model, BindingBlendError> blended_model(const SharedModel& model,
                                                                           const SharedBlendTarget& target,
                                                                           builders::blend::BlendKind kind,
                                                                           double amount);

}  // namespace vorel::binding_common::modeling
