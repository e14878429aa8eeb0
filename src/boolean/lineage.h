#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "topology/cell_key.h"

// What the cells of one Boolean input became.
namespace vorel::builders::boolean {

// One entry per cell that the operand-cell collection found on the input
// when the Boolean started; the value lists the result cells in the order the
// stages made them, empty when nothing of the cell survives. The maps hash
// deterministically, yet their order is never observable: a consumer that
// needs an order sorts the keys.
struct BooleanLineage {
    std::unordered_map<topology::VertexKey, std::vector<topology::VertexKey>> vertices;
    std::unordered_map<topology::EdgeKey, std::vector<topology::EdgeKey>> edges;
    std::unordered_map<topology::FaceKey, std::vector<topology::FaceKey>> faces;

    friend bool operator==(const BooleanLineage&, const BooleanLineage&) = default;
};

// `count` equal lineages: count - 1 copies, then `lineage` itself moved in
// last; none for a count of 0.
[[nodiscard]] std::vector<BooleanLineage> repeated_lineage(BooleanLineage lineage, std::size_t count);

}  // namespace vorel::builders::boolean
