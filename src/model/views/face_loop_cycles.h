#pragma once

#include <array>
#include <optional>
#include <vector>

#include "model/views/loop_kind.h"
#include "topology/dart.h"
#include "topology/embedding/entity_owner.h"
#include "topology/face_boundary.h"

namespace vorel::model::views {

// What a trace of a face's cycles reads from its model: the face's boundary
// record, and per dart of the edges around the face's region and its loop
// seeds (the region's own darts among them) its four involution images and
// the owners the embedding index gives its edge and its face cell. Every
// dart the trace steps over or asks the owner of lies on those edges, and
// with their darts keeping their images the edges keep their darts, so a
// model state that gives every read the same value traces the same cycles.
struct FaceLoopReads {
    struct DartRead {
        topology::Dart dart;
        std::array<topology::Dart, 4> images;
        std::optional<topology::embedding::EntityOwner> edge_owner;
        std::optional<topology::embedding::EntityOwner> face_owner;
    };

    topology::FaceBoundary boundary;
    std::vector<DartRead> darts;
};

// The boundary cycles of a face as its unreversed view lists them (outer
// loops first) with their kinds, kept so that repeated loop queries trace
// the face's region once, with what the trace read, so that they serve
// later model states that read alike. Immutable once cached.
struct FaceLoopCycles {
    std::vector<std::vector<topology::Dart>> darts;
    std::vector<LoopKind> kinds;
    FaceLoopReads reads;
};

}  // namespace vorel::model::views
