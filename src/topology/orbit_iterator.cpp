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

namespace {

// Kept out of line, so that the marking steps that every walk takes per dart
// stay small enough to inline.
[[noreturn]] void fail_outside_mask(Dart dart, std::size_t size) {
    support::fail("index out of range: " + dart.debug() + " outside an orbit mask of " + std::to_string(size) +
                  " darts");
}

}  // namespace

void OrbitMarks::fail_outside(Dart dart) const { fail_outside_mask(dart, size_); }

namespace {

// Cleared masks that finished walks left behind on this thread.
std::vector<std::vector<std::uint8_t>>& spare_masks() {
    thread_local std::vector<std::vector<std::uint8_t>> spares;
    return spares;
}

}  // namespace

OrbitIterator::OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions) : map_(&map) {
    lease_mask();
    start(seed, involutions);
}

OrbitIterator::OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions, OrbitMarks& marks)
    : map_(&map), marks_(&marks) {
    marks.begin_walk(map.dart_count());
    start(seed, involutions);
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

// The involution list (at most four indices) always sits inline, so a copy
// costs what a move would.
OrbitIterator::OrbitIterator(OrbitIterator&& other) noexcept
    : map_(other.map_),
      involutions_(other.involutions_),  // NOLINT(performance-move-constructor-init)
      visited_(std::move(other.visited_)),
      marks_(other.marks_),
      marked_(std::move(other.marked_)),
      next_(other.next_) {
    other.forget();
}

OrbitIterator& OrbitIterator::operator=(OrbitIterator&& other) noexcept {
    if (this == &other) return *this;
    release_mask();
    map_ = other.map_;
    involutions_ = other.involutions_;
    visited_ = std::move(other.visited_);
    marks_ = other.marks_;
    marked_ = std::move(other.marked_);
    next_ = other.next_;
    other.forget();
    return *this;
}

OrbitIterator::~OrbitIterator() { release_mask(); }

void OrbitIterator::forget() {
    visited_.clear();
    marks_ = nullptr;
    marked_.clear();
    next_ = 0;
}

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
    // A mask is only worth keeping while few walks are open at once.
    auto& spares = spare_masks();
    if (spares.size() < 8) spares.push_back(std::move(visited_));
    forget();
}

void OrbitIterator::start(Dart seed, std::span<const std::size_t> involutions) {
    for (std::size_t involution : involutions) {
        VOREL_CHECK(involution <= 3, "index out of range: involution " + std::to_string(involution));
        involutions_.push_back(involution);
    }
    VOREL_CHECK(seed.value < map_->dart_count(), "index out of range: orbit seed " + seed.debug() + " in a map of " +
                                                     std::to_string(map_->dart_count()) + " darts");
    (void)visit(seed);
}

bool OrbitIterator::visit(Dart dart) {
    if (marks_ != nullptr) {
        if (!marks_->mark(dart)) return false;
    } else {
        if (dart.value >= map_->dart_count()) [[unlikely]]
            fail_outside_mask(dart, map_->dart_count());
        if (visited_[dart.value] != 0) return false;
        visited_[dart.value] = 1;
    }
    marked_.push_back(dart);
    return true;
}

std::optional<Dart> OrbitIterator::next() {
    if (next_ == marked_.size()) return std::nullopt;
    const Dart dart = marked_[next_++];
    for (std::size_t involution : involutions_) (void)visit(map_->alpha(involution, dart));
    return dart;
}

std::vector<Dart> OrbitIterator::collect() {
    std::vector<Dart> darts;
    while (const auto dart = next()) darts.push_back(*dart);
    return darts;
}

}  // namespace vorel::topology
