#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "support/small_vector.h"
#include "topology/dart.h"

namespace vorel::topology {

class GMap;

// One breadth-first orbit walk: the seed first, then the images of each
// walked dart under the involutions in list order, level by level; every
// dart of the orbit is yielded once. It holds a visited mask of one byte per
// dart of the map, so the map must outlive the walk and stay unchanged.
//
// The masks are kept per thread and handed from one walk to the next, each
// cleared by unmarking the darts its walk marked, so that a walk costs the
// size of its orbit rather than that of the map.
class OrbitIterator {
public:
    // Starts a walk at `seed`; a seed outside the map or an involution index
    // above 3 is an internal failure.
    OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions);
    OrbitIterator(const OrbitIterator& other);
    OrbitIterator& operator=(const OrbitIterator& other);
    OrbitIterator(OrbitIterator&& other) noexcept;
    OrbitIterator& operator=(OrbitIterator&& other) noexcept;
    ~OrbitIterator();

    // The next dart of the walk, or none when the orbit is exhausted.
    [[nodiscard]] std::optional<Dart> next();

    // Input-range access, so that `for (Dart d : map.orbit(...))` walks the
    // orbit from its seed.
    struct Sentinel {};
    class Iterator {
    public:
        using value_type = Dart;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(OrbitIterator* walk) : walk_(walk), current_(walk->next()) {}
        [[nodiscard]] Dart operator*() const { return *current_; }
        Iterator& operator++() {
            current_ = walk_->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& it, Sentinel) { return !it.current_.has_value(); }

    private:
        OrbitIterator* walk_ = nullptr;
        std::optional<Dart> current_;
    };
    [[nodiscard]] Iterator begin() { return Iterator(this); }
    [[nodiscard]] Sentinel end() const { return {}; }

    // The remaining darts of the walk, in walk order.
    [[nodiscard]] std::vector<Dart> collect();

private:
    // Takes a cleared mask of at least the map's size from the thread's spares.
    void lease_mask();
    // Clears the marks of this walk and gives the mask back to the spares.
    void release_mask();
    void mark(Dart dart);

    const GMap* map_;
    support::SmallVector<std::size_t, 4> involutions_;
    std::vector<std::uint8_t> visited_;
    // Every dart marked so far, in marking order; those from `next_` on are
    // still to be yielded.
    std::vector<Dart> marked_;
    std::size_t next_ = 0;
};

}  // namespace vorel::topology
