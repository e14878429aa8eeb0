#include "topology/orbit_iterator.h"

#include <string>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology {

OrbitIterator::OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions)
    : map_(&map), visited_(map.dart_count(), 0) {
    for (std::size_t involution : involutions) {
        VOREL_CHECK(involution <= 3, "index out of range: involution " + std::to_string(involution));
        involutions_.push_back(involution);
    }
    VOREL_CHECK(seed.value < visited_.size(), "index out of range: orbit seed " + seed.debug() + " in a map of " +
                                                  std::to_string(visited_.size()) + " darts");
    visited_[seed.value] = 1;
    queue_.push_back(seed);
}

std::optional<Dart> OrbitIterator::next() {
    if (queue_.empty()) return std::nullopt;
    const Dart dart = queue_.front();
    queue_.pop_front();
    for (std::size_t involution : involutions_) {
        const Dart image = map_->alpha(involution, dart);
        VOREL_CHECK(image.value < visited_.size(), "index out of range: image " + image.debug() + " of " +
                                                       dart.debug() + " outside the orbit mask");
        if (visited_[image.value] == 0) {
            visited_[image.value] = 1;
            queue_.push_back(image);
        }
    }
    return dart;
}

std::vector<Dart> OrbitIterator::collect() {
    std::vector<Dart> darts;
    while (const auto dart = next()) darts.push_back(*dart);
    return darts;
}

}  // namespace vorel::topology
