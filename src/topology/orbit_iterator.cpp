#include "topology/orbit_iterator.h"

#include <string>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology {

namespace {

// Cleared masks that finished walks left behind on this thread.
std::vector<std::vector<std::uint8_t>>& spare_masks() {
    thread_local std::vector<std::vector<std::uint8_t>> spares;
    return spares;
}

}  // namespace

OrbitIterator::OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions) : map_(&map) {
    for (std::size_t involution : involutions) {
        VOREL_CHECK(involution <= 3, "index out of range: involution " + std::to_string(involution));
        involutions_.push_back(involution);
    }
    VOREL_CHECK(seed.value < map.dart_count(), "index out of range: orbit seed " + seed.debug() + " in a map of " +
                                                   std::to_string(map.dart_count()) + " darts");
    lease_mask();
    mark(seed);
}

OrbitIterator::OrbitIterator(const OrbitIterator& other)
    : map_(other.map_), involutions_(other.involutions_), marked_(other.marked_), next_(other.next_) {
    lease_mask();
    for (Dart dart : marked_) visited_[dart.value] = 1;
}

OrbitIterator& OrbitIterator::operator=(const OrbitIterator& other) {
    if (this != &other) *this = OrbitIterator(other);
    return *this;
}

OrbitIterator::OrbitIterator(OrbitIterator&& other) noexcept
    : map_(other.map_),
      involutions_(other.involutions_),
      visited_(std::move(other.visited_)),
      marked_(std::move(other.marked_)),
      next_(other.next_) {
    other.visited_.clear();
    other.marked_.clear();
    other.next_ = 0;
}

OrbitIterator& OrbitIterator::operator=(OrbitIterator&& other) noexcept {
    if (this == &other) return *this;
    release_mask();
    map_ = other.map_;
    involutions_ = other.involutions_;
    visited_ = std::move(other.visited_);
    marked_ = std::move(other.marked_);
    next_ = other.next_;
    other.visited_.clear();
    other.marked_.clear();
    other.next_ = 0;
    return *this;
}

OrbitIterator::~OrbitIterator() { release_mask(); }

void OrbitIterator::lease_mask() {
    auto& spares = spare_masks();
    if (!spares.empty()) {
        visited_ = std::move(spares.back());
        spares.pop_back();
    }
    if (visited_.size() < map_->dart_count()) visited_.resize(map_->dart_count(), 0);
}

void OrbitIterator::release_mask() {
    if (visited_.empty()) return;
    for (Dart dart : marked_) visited_[dart.value] = 0;
    marked_.clear();
    next_ = 0;
    // A mask is only worth keeping while few walks are open at once.
    auto& spares = spare_masks();
    if (spares.size() < 8) spares.push_back(std::move(visited_));
    visited_.clear();
}

void OrbitIterator::mark(Dart dart) {
    visited_[dart.value] = 1;
    marked_.push_back(dart);
}

std::optional<Dart> OrbitIterator::next() {
    if (next_ == marked_.size()) return std::nullopt;
    const Dart dart = marked_[next_++];
    for (std::size_t involution : involutions_) {
        const Dart image = map_->alpha(involution, dart);
        VOREL_CHECK(image.value < map_->dart_count(), "index out of range: image " + image.debug() + " of " +
                                                          dart.debug() + " outside the orbit mask");
        if (visited_[image.value] == 0) mark(image);
    }
    return dart;
}

std::vector<Dart> OrbitIterator::collect() {
    std::vector<Dart> darts;
    while (const auto dart = next()) darts.push_back(*dart);
    return darts;
}

}  // namespace vorel::topology
