#pragma once

// The face Booleans of the Python layer: the target face's model cloned,
// the tool faces of other models copied into the clone, and the Boolean run
// there, so that no model a handle shares ever changes.

#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "binding_common/explore.h"
#include "binding_common/explore_error.h"
#include "boolean/errors.h"
#include "boolean/face_boolean.h"
#include "boolean/inputs.h"
#include "model/edit/model_edit_error.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::binding_common::modeling {

// What the Python Boolean functions report: a Boolean's own failure, a
// handle that failed validation, or copying the tools that failed.
struct BindingBooleanError : support::VariantAccess<BindingBooleanError> {
    struct Boolean {
        builders::boolean::BooleanError error;
    };
    struct Explore {
        ExploreError error;
    };
    struct ModelEdit {
        model::edit::ModelEditError error;
    };

    using Variant = std::variant<Boolean, Explore, ModelEdit>;
    Variant value;

    // The wrapped error's own sentence.
    [[nodiscard]] std::string to_string() const;
    // The sentences of the errors that a Boolean's failure for a pair of
    // operands wraps, outermost first: why imprinting the pair failed, which
    // the pair's own sentence leaves out. Empty for any other error.
    [[nodiscard]] std::vector<std::string> reasons() const;
};

// The result faces of a face Boolean (ascending keys) and the working
// model that holds them.
struct FaceBooleanOutcome {
    std::vector<topology::FaceKey> faces;
    model::Model model;
};

// `operation` of `target` with `tools` in the caller's order, on a clone of
// the target's model into which every tool of another model is copied once
// in its own committed transaction. Errors: Explore for the first handle
// that fails validation (the target first); ModelEdit when the copy's
// commit refuses; Boolean for any error of the face Boolean itself.
[[nodiscard]] std::expected<FaceBooleanOutcome, BindingBooleanError> combine_faces(
    const SharedFace& target, std::span<const SharedFace> tools, builders::boolean::BooleanOperation operation,
    const builders::boolean::face_boolean::Arrange& arrange = &builders::boolean::arrange);

}  // namespace vorel::binding_common::modeling
