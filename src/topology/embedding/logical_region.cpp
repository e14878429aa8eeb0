#include "topology/embedding/logical_region.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology::embedding {

namespace {

// The senses a flood has given darts, stamped per flood so that a flood
// costs the darts it reaches rather than the map: a dart reached in the
// current flood holds its generation, plus one for sense false.
class SenseMarks {
public:
    void begin(std::size_t dart_count) {
        if (stamps_.size() < dart_count) stamps_.resize(dart_count, 0);
        // Stamps of earlier floods read as unreached; when the counter wraps
        // they are cleared once, so that no old stamp can match a new one.
        generation_ += 2;
        if (generation_ < 2) {
            std::ranges::fill(stamps_, 0u);
            generation_ = 2;
        }
    }
    // The sense `dart` was reached with, or none when it was not yet.
    [[nodiscard]] std::optional<bool> sense(Dart dart) const {
        const std::uint32_t stamp = stamps_[dart.value];
        if (stamp == generation_) return true;
        if (stamp == generation_ + 1) return false;
        return std::nullopt;
    }
    void reach(Dart dart, bool sense) { stamps_[dart.value] = sense ? generation_ : generation_ + 1; }

private:
    std::vector<std::uint32_t> stamps_;
    std::uint32_t generation_ = 0;
};

}  // namespace

std::expected<LogicalRegion, RegionError> recover_region(const GMap& map, const EmbeddingIndex& index,
                                                         const EntityOwner& owner, Dart start) {
    VOREL_CHECK(start.value < map.dart_count(), "index out of range: region start " + start.debug() + " in a map of " +
                                                    std::to_string(map.dart_count()) + " darts");
    const Dim dim = owner.dimension();
    if (index.owner(dim, start) != owner) {
        return std::unexpected(RegionError{RegionError::Kind::NotOwned, owner, start});
    }

    // Breadth first: a dart joins the region when first reached, which is
    // the order a queue of every step taken would list them in, and a dart
    // reached again with the other sense fails the flood at the first such
    // step in that order.
    thread_local SenseMarks marks;
    marks.begin(map.dart_count());
    LogicalRegion region{owner, {start}, {true}};
    marks.reach(start, true);
    const auto involutions = orbit_indices(dim);
    for (std::size_t at = 0; at < region.darts.size(); ++at) {
        const Dart dart = region.darts[at];
        const bool flipped = !region.senses[at];
        for (std::size_t involution : involutions) {
            const Dart image = map.alpha(involution, dart);
            if (image == dart) continue;
            const auto known = marks.sense(image);
            if (!known) {
                marks.reach(image, flipped);
                region.darts.push_back(image);
                region.senses.push_back(flipped);
            } else if (*known != flipped) {
                return std::unexpected(RegionError{RegionError::Kind::NoConsistentSense, owner, image});
            }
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
