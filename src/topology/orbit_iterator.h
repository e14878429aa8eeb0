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

// A visited mask that many walks over one map can share: each walk starts a
// new generation instead of clearing n bytes, so a caller that walks many
// small orbits one after another pays for the mask once. A walk over shared
// marks yields exactly what a walk with a fresh mask yields.
class OrbitMarks {
public:
    // Begins a new walk over a map of `dart_count` darts: none is marked.
    void begin_walk(std::size_t dart_count);
    // The number of darts of the current walk's map.
    [[nodiscard]] std::size_t size() const { return size_; }
    // Marks `dart` and tells whether it was unmarked. A dart at or past
    // `size()` is an internal failure. Inline: walks take this step per dart.
    bool mark(Dart dart) {
        if (dart.value >= size_) [[unlikely]]
            fail_outside(dart);
        std::uint32_t& stamp = stamps_[dart.value];
        if (stamp == generation_) return false;
        stamp = generation_;
        return true;
    }

private:
    [[noreturn]] void fail_outside(Dart dart) const;

    std::vector<std::uint32_t> stamps_;
    std::uint32_t generation_ = 0;
    std::size_t size_ = 0;
};

// One breadth-first orbit walk: the seed first, then the images of each
// walked dart under the involutions in list order, level by level; every
// dart of the orbit is yielded once. It holds a visited mask of one byte per
// dart of the map, so the map must outlive the walk and stay unchanged.
//
// Without the caller's marks a walk takes a cleared mask from those that
// finished walks of its thread left behind, and clears what it marked when
// it ends, so that it costs the size of its orbit rather than that of the
// map.
class OrbitIterator {
public:
    // Starts a walk at `seed`; a seed outside the map or an involution index
    // above 3 is an internal failure.
    OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions);
    // The same walk over the caller's `marks`, which begin a new walk here
    // and must outlive this one; no other walk may use them meanwhile.
    OrbitIterator(const GMap& map, Dart seed, std::span<const std::size_t> involutions, OrbitMarks& marks);
    // A copy walks on with a mask of its own.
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
    void start(Dart seed, std::span<const std::size_t> involutions);
    // Marks `dart` visited and tells whether it was not yet; a newly marked
    // dart joins the queue.
    bool visit(Dart dart);
    // Takes a cleared mask of at least the map's size from the thread's spares.
    void lease_mask();
    // Clears the marks of this walk and gives its own mask back to the spares.
    void release_mask();
    // Forgets everything of this walk but the map and the involutions.
    void forget();

    const GMap* map_;
    support::SmallVector<std::size_t, 4> involutions_;
    // The walk's own mask, unless it walks over the caller's marks.
    std::vector<std::uint8_t> visited_;
    OrbitMarks* marks_ = nullptr;
    // Every dart marked so far, in marking order; those from `next_` on are
    // still to be yielded. Vertex, edge and most face orbits fit inline, so
    // that a walk of one allocates nothing.
    support::SmallVector<Dart, 16> marked_;
    std::size_t next_ = 0;
};

}  // namespace vorel::topology
