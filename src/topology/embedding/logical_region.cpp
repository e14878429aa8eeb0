#include "topology/embedding/logical_region.h"

#include <deque>
#include <string>
#include <utility>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology::embedding {

std::expected<LogicalRegion, RegionError> recover_region(const GMap& map, const EmbeddingIndex& index,
                                                         const EntityOwner& owner, Dart start) {
    VOREL_CHECK(start.value < map.dart_count(), "index out of range: region start " + start.debug() + " in a map of " +
                                                    std::to_string(map.dart_count()) + " darts");
    const Dim dim = owner.dimension();
    if (index.owner(dim, start) != owner) {
        return std::unexpected(RegionError{RegionError::Kind::NotOwned, owner, start});
    }

    LogicalRegion region{owner, {}, {}};
    std::deque<std::pair<Dart, bool>> queue{{start, true}};
    const auto involutions = orbit_indices(dim);
    while (!queue.empty()) {
        const auto [dart, sense] = queue.front();
        queue.pop_front();
        const auto [known, inserted] = region.senses.try_emplace(dart, sense);
        if (!inserted) {
            if (known->second == sense) continue;
            return std::unexpected(RegionError{RegionError::Kind::NoConsistentSense, owner, dart});
        }
        region.darts.push_back(dart);
        for (std::size_t involution : involutions) {
            const Dart image = map.alpha(involution, dart);
            if (image != dart) queue.emplace_back(image, !sense);
        }
    }
    return region;
}

std::vector<Dart> LogicalRegion::frontier(const EmbeddingIndex& index) const {
    const auto dim = index_of(owner.dimension());
    if (dim == 0) return {};
    const Dim below = dim_from_index(dim - 1);
    std::vector<Dart> result;
    for (Dart dart : darts) {
        if (index.owner(below, dart) != owner) result.push_back(dart);
    }
    return result;
}

}  // namespace vorel::topology::embedding
