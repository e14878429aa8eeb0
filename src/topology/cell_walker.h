#pragma once

#include <cstdint>
#include <vector>

#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::topology {

class GMap;

// Breadth-first walks of many cells of one unchanged map, in the order of
// `GMap::cell`, sharing one visited mask that each walk clears behind it:
// a walk costs the size of its cell rather than of the map, so visiting
// every record of a model stays linear in the model's size. The map must
// outlive the walker and stay unchanged while it is used.
class CellWalker {
public:
    explicit CellWalker(const GMap& map);

    // The darts of the dim-cell of `dart`, the seed first. A seed outside
    // the map is an internal failure.
    [[nodiscard]] std::vector<Dart> cell(Dart dart, Dim dim);
    // The smallest dart of the dim-cell of `dart`.
    [[nodiscard]] Dart representative(Dart dart, Dim dim);

private:
    const GMap* map_;
    std::vector<std::uint8_t> visited_;
};

}  // namespace vorel::topology
