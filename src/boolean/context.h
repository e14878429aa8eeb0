#pragma once

#include "boolean/inputs.h"
#include "boolean/operand.h"
#include "boolean/options.h"
#include "boolean/tolerance.h"
#include "topology/cell_key.h"

namespace vorel::builders::boolean {

// What the stages of one solid Boolean share once its budgets are resolved.
struct BooleanContext {
    // The caller's options with the policy made explicit with `tolerances`
    // and the six intersection tolerances replaced by their budgets.
    BooleanOptions options;
    Operands<topology::SolidKey> operands;
    BooleanTolerances tolerances;
    BooleanOperation operation = BooleanOperation::Fuse;
};

}  // namespace vorel::builders::boolean
