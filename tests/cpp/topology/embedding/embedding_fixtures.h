#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/check.h"
#include "topology/embedding/embedding_index.h"
#include "topology/embedding/entity_owner.h"
#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"

// Small maps whose cells entities own: a face with a hole joined by a cut
// edge, triangles joined through a cut face, and the owners and indexes the
// embedding tests build on them.
namespace vorel::topology::fixtures {

using embedding::EmbeddedCell;
using embedding::Embedding;
using embedding::EmbeddingIndex;
using embedding::EntityOwner;

inline EntityOwner vertex(std::uint32_t i) { return EntityOwner::vertex({i, 1}); }
inline EntityOwner edge(std::uint32_t i) { return EntityOwner::edge({i, 1}); }
inline EntityOwner face(std::uint32_t i) { return EntityOwner::face({i, 1}); }
inline EntityOwner solid(std::uint32_t i) { return EntityOwner::solid({i, 1}); }

// The index of `map` with `embedding` and `anchors`; a build error is an
// internal failure, since the fixtures are meant to be consistent.
inline EmbeddingIndex index_of_map(const GMap& map, const Embedding& embedding,
                                   const std::vector<EmbeddedCell>& anchors) {
    auto index = EmbeddingIndex::build_with_anchors(map, embedding, anchors);
    if (!index) support::fail(index.error().debug());
    return *index;
}

// One face with a square hole as a single 2-cell of twenty darts: side k
// holds darts 2k and 2k + 1 (alpha_0), alpha_1 joins side k to side k + 1.
// Sides 0-3 run round the outside, side 4 is the cut from the outer corner
// in, sides 5-8 run round the hole and side 9 is the cut back out; the two
// cut sides are sewn along alpha_2 (8-19, 9-18). The face that holds it owns
// the cut through a record at dart 8.
inline GMap square_with_hole() {
    GMap map = polygon(10);
    map.link(Dim::Two, Dart{8}, Dart{19});
    map.link(Dim::Two, Dart{9}, Dart{18});
    return map;
}

// Four triangles: T1 (darts 0-5) sewn along alpha_2 to T2 (6-11), which is
// joined along alpha_3 dart for dart to T3 (12-17), itself sewn along alpha_2
// to T4 (18-23). The 2-cell T2/T3 is a cut face when a solid owns it.
inline GMap triangles_through_a_cut_face() {
    GMap map = triangle(triangle(triangle(triangle())));
    map.link(Dim::Two, Dart{0}, Dart{6});
    map.link(Dim::Two, Dart{1}, Dart{7});
    for (std::size_t k = 0; k < 6; ++k) map.link(Dim::Three, Dart{6 + k}, Dart{12 + k});
    map.link(Dim::Two, Dart{12}, Dart{18});
    map.link(Dim::Two, Dart{13}, Dart{19});
    return map;
}

}  // namespace vorel::topology::fixtures
