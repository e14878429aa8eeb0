/*
 * Collects the darts of a cell breadth first, using a mask that all calls on one walker share.
 * Each call needs the mask all zero on entry and resets the entries it set before returning, so
 * calls on one walker must not overlap.
 */
#include "topology/cell_walker.h"

#include <algorithm>
#include <string>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology {

CellWalker::CellWalker(const GMap& map) : map_(&map), visited_(map.dart_count(), 0) {}

std::vector<Dart> CellWalker::cell(Dart dart, Dim dim) {
    VOREL_CHECK(dart.value < visited_.size(), "index out of range: cell seed " + dart.debug() + " in a map of " +
                                                  std::to_string(visited_.size()) + " darts");
    std::vector<Dart> walked{dart};
    visited_[dart.value] = 1;
    const auto involutions = orbit_indices(dim);
    // `walked` is the queue as well as the result; it is read by index because appending may move
    // its storage.
    for (std::size_t next = 0; next < walked.size(); ++next) {
        for (const std::size_t i : involutions) {
            const Dart image = map_->alpha(i, walked[next]);
            VOREL_CHECK(image.value < visited_.size(), "index out of range: image " + image.debug() + " of " +
                                                           walked[next].debug() + " outside the cell mask");
            if (visited_[image.value] != 0) continue;
            visited_[image.value] = 1;
            walked.push_back(image);
        }
    }
    for (const Dart walked_dart : walked) visited_[walked_dart.value] = 0;
    return walked;
}

// The cell holds at least its seed, so the minimum exists.
Dart CellWalker::representative(Dart dart, Dim dim) { return std::ranges::min(cell(dart, dim)); }

}  // namespace vorel::topology
