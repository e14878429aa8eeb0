#pragma once

#include <array>
#include <vector>

#include "boolean/diagnostics.h"
#include "boolean/inputs.h"
#include "boolean/lineage.h"
#include "topology/cell_key.h"

// What a successful solid Boolean hands back.
namespace vorel::builders::boolean {

// The section edges that one intersection span left on the two operands of
// one arranged pair (the first is the earlier operand).
struct BooleanSection {
    std::array<BooleanInput, 2> inputs;
    std::array<std::vector<topology::EdgeKey>, 2> edges;
    IntersectionSpanId span;

    friend bool operator==(const BooleanSection&, const BooleanSection&) = default;
};

struct SolidBooleanLineage {
    // One per caller tool, in the caller's order; a repeated tool, or one
    // equal to the target, gets a copy of its operand's lineage.
    std::vector<BooleanLineage> tools;
    std::vector<BooleanSection> sections;
    // Fragment faces the selection dropped; gone from the result model.
    std::vector<topology::FaceKey> dropped;
    BooleanLineage target;

    friend bool operator==(const SolidBooleanLineage&, const SolidBooleanLineage&) = default;
};

struct SolidBoolean {
    SolidBooleanLineage lineage;
    // Of all arranged pairs, merged.
    BooleanDiagnostics diagnostics;
    topology::SolidKey solid;
    BooleanOperation operation = BooleanOperation::Fuse;
};

}  // namespace vorel::builders::boolean
