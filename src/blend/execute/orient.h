#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <utility>
#include <vector>

#include "blend/errors.h"
#include "blend/execute/directions.h"
#include "blend/surgery/surgery.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::builders::blend::execute {

using errors::BlendError;

// Per new face, in order, per bound: the two new darts of the bound's edge
// in the order they were added. A face of state 0 uses the first of every
// pair, state 1 the second.
using FaceDartPairs = std::vector<std::vector<std::pair<topology::Dart, topology::Dart>>>;
// Per joint with an insertion: the dart of the inserted edge on the
// insertion's face side.
using InsertionFaceDarts = std::map<std::size_t, topology::Dart>;

// The dart side (0 or 1) on which each new face lies, decided from the
// neighbours each bound is sewn to: cut sides and insertions first, then
// new faces already decided, in passes until nothing changes, and checked
// against every neighbour at the end. InconsistentSurgery when a face
// borders nothing oriented, is not sewn to the neighbour it names, or
// cannot agree with all of them.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, BlendError> orient_faces(
    const model::Model& model, const surgery::Surgery& surgery, const FaceDartPairs& pairs,
    const Directions& directions, const InsertionFaceDarts& insertion_darts);

}  // namespace vorel::builders::blend::execute
