#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "boolean/domain.h"
#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "topology/cell_key.h"

// Which fragments of a solid Boolean stay in its result, which of those
// turn over, and which go, from their classification against the other
// operands.
namespace vorel::builders::boolean {

// The verdict on a fragment against one other operand.
enum class FragmentClass : std::uint8_t {
    Inside = 0,
    Outside = 1,
    // On a face of that operand whose oriented normal points the same way.
    OnSame = 2,
    // On such a face, normal opposite.
    OnOpposite = 3,
};

// One verdict and the operand (caster) that gave it.
struct ClassRecord {
    std::size_t operand = 0;
    FragmentClass verdict = FragmentClass::Outside;

    friend bool operator==(const ClassRecord&, const ClassRecord&) = default;
};

// The verdicts on one fragment, in the order the operands were visited.
using ClassRecords = std::vector<ClassRecord>;

// The outcome of the selection, each list in fragment order.
struct SelectionPlan {
    // Faces that stay, the reversed ones included.
    std::vector<topology::FaceKey> kept;
    // Kept faces whose orientation must be flipped.
    std::vector<topology::FaceKey> reversed;
    std::vector<topology::FaceKey> dropped;

    friend bool operator==(const SelectionPlan&, const SelectionPlan&) = default;
};

// Whether `record` alone drops a fragment of operand `own` under
// `operation`: a coincident face of a lower operand (the lowest operand that
// carries a face keeps it), a fuse fragment inside another operand, an
// intersect fragment outside one, a cut fragment outside the target or
// inside a tool. The classification stops at such a record.
[[nodiscard]] bool is_deciding(BooleanOperation operation, std::size_t own, ClassRecord record);

// The verdicts on a fragment of operand `own` against the other operands
// 0 .. count - 1, in index order without `own`, from `verdict(k)` (a
// `std::expected<FragmentClass, BooleanError>`): the visit stops right after
// a deciding record, else after the last operand. The first error of
// `verdict` is returned.
template <class Verdict>
[[nodiscard]] std::expected<ClassRecords, BooleanError> visit_operands(BooleanOperation operation, std::size_t own,
                                                                       std::size_t count, Verdict&& verdict) {
    ClassRecords records;
    for (std::size_t k = 0; k < count; ++k) {
        if (k == own) continue;
        auto found = verdict(k);
        if (!found) return std::unexpected(std::move(found.error()));
        records.push_back({k, *found});
        if (is_deciding(operation, own, records.back())) break;
    }
    return records;
}

// Keeps, reverses or drops each fragment of a Boolean of `operand_count`
// operands from its records (paired by position). A fragment, record or
// operand index out of range is an internal failure.
[[nodiscard]] SelectionPlan select_fragments(BooleanOperation operation, std::size_t operand_count,
                                             std::span<const BoundaryFragment> fragments,
                                             std::span<const ClassRecords> records);

}  // namespace vorel::builders::boolean
