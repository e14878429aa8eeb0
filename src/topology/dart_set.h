#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "support/small_vector.h"
#include "topology/dart.h"

namespace vorel::topology {

// A set of darts for walks that mostly meet few: the first ones are searched
// in place, without allocating, and only a walk that goes past them hashes
// what it met. Membership is the same as that of an unordered set.
class DartSet {
public:
    [[nodiscard]] bool contains(Dart dart) const {
        if (many_.empty()) return std::ranges::find(few_, dart) != few_.end();
        return many_.contains(dart);
    }

    // Adds `dart`; true when it was not in the set yet.
    bool insert(Dart dart) {
        if (!many_.empty()) return many_.insert(dart).second;
        if (std::ranges::find(few_, dart) != few_.end()) return false;
        if (few_.size() < in_place) {
            few_.push_back(dart);
            return true;
        }
        many_.insert(few_.begin(), few_.end());
        many_.insert(dart);
        few_.clear();
        return true;
    }

    [[nodiscard]] bool empty() const { return few_.empty() && many_.empty(); }

private:
    // Past this many darts a linear search costs more than a hash lookup.
    static constexpr std::size_t in_place = 32;

    support::SmallVector<Dart, in_place> few_;
    std::unordered_set<Dart> many_;
};

}  // namespace vorel::topology
