#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "topology/dart.h"

namespace vorel::builders::blend::execute {

// What applying a surgery derives from the plan and the unedited model
// before its first edit.
struct Directions {
    // Per cut, per side: the side's dart when it lies on a loop of the
    // side's face, else its alpha_0 image.
    std::vector<std::array<topology::Dart, 2>> cut_darts;
    // Per joint whose insertion has a face: true when alpha_0 of the
    // insertion's corner lies on a loop of that face, false when the corner
    // itself does.
    std::map<std::size_t, bool> insertion_flips;
};

}  // namespace vorel::builders::blend::execute
