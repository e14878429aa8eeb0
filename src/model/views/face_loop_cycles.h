#pragma once

#include <vector>

#include "model/views/loop_kind.h"
#include "topology/dart.h"

namespace vorel::model::views {

// The boundary cycles of a face as its unreversed view lists them (outer
// loops first) with their kinds, kept so that repeated loop queries of one
// model state trace the face's region once. Immutable once cached.
struct FaceLoopCycles {
    std::vector<std::vector<topology::Dart>> darts;
    std::vector<LoopKind> kinds;
};

}  // namespace vorel::model::views
