#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
class OrbitIterator {
public:
    // Starts a walk at `seed`; a seed outside the map or an involution index
    // above 3 is an internal failure.
    OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions);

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
    const GMap* map_;
    support::SmallVector<std::size_t, 4> involutions_;
    std::vector<std::uint8_t> visited_;
    std::deque<Dart> queue_;
};

}  // namespace vorel::topology
