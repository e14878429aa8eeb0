#include "topology/orbit_iterator.h"

#include <algorithm>
#include <string>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology {

void OrbitMarks::begin_walk(std::size_t dart_count) {
    if (stamps_.size() < dart_count) stamps_.resize(dart_count, 0);
    size_ = dart_count;
    // Stamps of earlier generations read as unmarked; when the counter wraps
    // they are cleared once, so that no old stamp can match the new one.
    if (++generation_ == 0) {
        std::ranges::fill(stamps_, 0u);
        generation_ = 1;
    }
}

bool OrbitMarks::mark(Dart dart) {
    VOREL_CHECK(dart.value < size_, "index out of range: " + dart.debug() + " outside an orbit mask of " +
                                        std::to_string(size_) + " darts");
    std::uint32_t& stamp = stamps_[dart.value];
    if (stamp == generation_) return false;
    stamp = generation_;
    return true;
}

OrbitIterator::OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions)
    : map_(&map), visited_(map.dart_count(), 0) {
    start(seed, involutions);
}

OrbitIterator::OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions,
                             OrbitMarks& marks)
    : map_(&map), marks_(&marks) {
    marks.begin_walk(map.dart_count());
    start(seed, involutions);
}

void OrbitIterator::start(Dart seed, std::span<const std::size_t> involutions) {
    for (std::size_t involution : involutions) {
        VOREL_CHECK(involution <= 3, "index out of range: involution " + std::to_string(involution));
        involutions_.push_back(involution);
    }
    VOREL_CHECK(seed.value < map_->dart_count(), "index out of range: orbit seed " + seed.debug() +
                                                     " in a map of " + std::to_string(map_->dart_count()) +
                                                     " darts");
    (void)visit(seed);
    queue_.push_back(seed);
}

bool OrbitIterator::visit(Dart dart) {
    if (marks_ != nullptr) return marks_->mark(dart);
    VOREL_CHECK(dart.value < visited_.size(), "index out of range: " + dart.debug() + " outside an orbit mask of " +
                                                  std::to_string(visited_.size()) + " darts");
    if (visited_[dart.value] != 0) return false;
    visited_[dart.value] = 1;
    return true;
}

std::optional<Dart> OrbitIterator::next() {
    if (queue_.empty()) return std::nullopt;
    const Dart dart = queue_.front();
    queue_.pop_front();
    for (std::size_t involution : involutions_) {
        const Dart image = map_->alpha(involution, dart);
        if (visit(image)) queue_.push_back(image);
    }
    return dart;
}

std::vector<Dart> OrbitIterator::collect() {
    std::vector<Dart> darts;
    while (const auto dart = next()) darts.push_back(*dart);
    return darts;
}

}  // namespace vorel::topology
