#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/tolerance.h"
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "topology/cell_key.h"

// What the intersection of operand pairs left unresolved and how much the
// broad phase pruned.
namespace vorel::builders::boolean {

struct BooleanDiagnostics {
    // Face pairs (first operand's, second operand's) found coincident, one
    // per coincident region met, in probing order.
    std::vector<std::pair<topology::FaceKey, topology::FaceKey>> coincident_face_pairs;
    // Why an intersection search stayed incomplete; within one pair each
    // reason once, in order of first appearance.
    std::vector<geometry::dim3::intersections::IntersectionIncompleteReason> incomplete;
    BooleanTolerances tolerances;
    std::uint64_t face_pair_candidates = 0;
    std::uint64_t face_pairs_pruned = 0;
    // Both directions together.
    std::uint64_t edge_face_candidates = 0;
    std::uint64_t edge_face_pairs_pruned = 0;
    // Intersection branches whose fit stayed outside tolerance.
    std::uint64_t unaccepted_branches = 0;

    // A fresh record: the budgets, no entries, zero counters.
    [[nodiscard]] static BooleanDiagnostics fresh(const BooleanTolerances& tolerances) {
        BooleanDiagnostics diagnostics;
        diagnostics.tolerances = tolerances;
        return diagnostics;
    }

    // Whether the pair this record describes is incompletely covered.
    [[nodiscard]] bool is_incomplete() const {
        return !coincident_face_pairs.empty() || !incomplete.empty() || unaccepted_branches != 0;
    }

    friend bool operator==(const BooleanDiagnostics&, const BooleanDiagnostics&) = default;
};

}  // namespace vorel::builders::boolean
