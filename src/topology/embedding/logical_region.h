#pragma once

#include <expected>
#include <vector>

#include "topology/dart.h"
#include "topology/embedding/boundary_error.h"
#include "topology/embedding/embedding_index.h"
#include "topology/embedding/entity_owner.h"
#include "topology/embedding/region_error.h"

namespace vorel::topology {
class GMap;
}

namespace vorel::topology::embedding {

// The cell of one owner seen as a whole: every dart of the owner's cell
// through a start dart, in the order the flood reached them, each with its
// sense (true at the start dart, flipped by every involution step), the
// sense of `darts[i]` at `senses[i]`.
struct LogicalRegion {
    EntityOwner owner;
    std::vector<Dart> darts;
    std::vector<bool> senses;

    // The region's darts, in region order, that lie on none of the owner's own
    // cuts or seams: whose (k - 1)-cell the index gives to no one or to
    // another owner, for an owner of dimension k. Empty for a vertex.
    [[nodiscard]] std::vector<Dart> frontier(const EmbeddingIndex& index) const;

    // The boundary of a face's region as closed cycles of frontier darts of
    // sense true, each cycle stepping alpha_0 then alpha_1 and crossing the
    // face's own cut edges along alpha_2; cycles in the order of their
    // first darts in the frontier. Errors: RegionDimension for an owner that
    // is not a face, UnpairedCut, CutSeparatesRegion, CutTurnsForever,
    // CycleNotClosed.
    [[nodiscard]] std::expected<std::vector<std::vector<Dart>>, BoundaryError> boundary_cycles(
        const EmbeddingIndex& index, const GMap& map) const;
};

// The logical region of `owner` from `start`: the flood of the owner's cell
// (the involutions of its dimension, ascending) with senses. Errors: NotOwned
// when the index does not give the start's cell to exactly this owner,
// NoConsistentSense when the flood meets a dart both ways round. A start
// outside the map is an internal failure.
[[nodiscard]] std::expected<LogicalRegion, RegionError> recover_region(const GMap& map, const EmbeddingIndex& index,
                                                                       const EntityOwner& owner, Dart start);

}  // namespace vorel::topology::embedding
