#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "boolean/lineage.h"
#include "topology/cell_key.h"

// The fragments of a Boolean: the faces its operands were cut into.
namespace vorel::builders::boolean {

struct BoundaryFragment {
    topology::FaceKey face;
    // The operand face it was cut from, a key of the operand's lineage.
    topology::FaceKey source;
    // The operand it belongs to: 0 the target, then the distinct tools.
    std::size_t input = 0;

    friend bool operator==(const BoundaryFragment&, const BoundaryFragment&) = default;
};

// Every fragment of the per-operand lineages (in operand order) once, in
// ascending face-key order; a face listed by two entries keeps the later.
[[nodiscard]] std::vector<BoundaryFragment> fragment_list(std::span<const BooleanLineage> lineages);

}  // namespace vorel::builders::boolean
