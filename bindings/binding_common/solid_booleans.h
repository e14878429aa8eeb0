#pragma once

// The solid Booleans of the Python layer: the target's model cloned, the
// tool solids of other models copied into the clone, and the driver run
// there with a fresh options record, so that no model a handle shares ever
// changes.

#include <expected>
#include <span>

#include "binding_common/explore.h"
#include "binding_common/face_booleans.h"
#include "boolean/inputs.h"
#include "boolean/solid_boolean.h"
#include "model/model.h"
#include "topology/cell_key.h"

namespace vorel::binding_common::modeling {

// The one result solid and the working model that holds it.
struct SolidBooleanOutcome {
    topology::SolidKey solid;
    model::Model model;
};

// `operation` of `target` with `tools` in the caller's order, run by the
// driver through `stages` (the kernel's own by default) on a clone of the
// target's model into which every tool of another model is copied once in
// its own committed transaction. Errors: Explore for the first handle that fails validation (the target
// first); ModelEdit when the copy's commit refuses; Boolean for any error of
// the driver.
[[nodiscard]] std::expected<SolidBooleanOutcome, BindingBooleanError> combine(
    const SharedSolid& target, std::span<const SharedSolid> tools, builders::boolean::BooleanOperation operation,
    const builders::boolean::SolidBooleanStages& stages = {});

}  // namespace vorel::binding_common::modeling
