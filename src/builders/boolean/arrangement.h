#pragma once

#include <vector>

#include "builders/boolean/diagnostics.h"
#include "builders/boolean/lineage.h"
#include "builders/boolean/result.h"

namespace vorel::builders::boolean {

// The operands of a Boolean once every pair is imprinted on each other.
struct Arrangement {
    // One per operand, in operand order.
    std::vector<BooleanLineage> lineages;
    // Pairs in the order they were arranged, within a pair by span.
    std::vector<BooleanSection> sections;
    // Of all arranged pairs, merged; the tolerances are the Boolean's own.
    BooleanDiagnostics diagnostics;
};

}  // namespace vorel::builders::boolean
