#pragma once

#include <unordered_map>

#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {

class Model;

// For each kind, which key is registered on which cell: the vertex, edge,
// face and solid maps are keyed by cell representatives, the profile map by
// the smallest dart of a wire component, the sheet map by every dart of a
// shell. No iteration order is defined.
struct DerivedCellIndexes {
    std::unordered_map<topology::Dart, topology::VertexKey> vertices;
    std::unordered_map<topology::Dart, topology::EdgeKey> edges;
    std::unordered_map<topology::Dart, topology::ProfileKey> profiles;
    std::unordered_map<topology::Dart, topology::FaceKey> faces;
    std::unordered_map<topology::Dart, topology::SheetKey> sheets;
    std::unordered_map<topology::Dart, topology::SolidKey> solids;

    // The indexes of `model`'s live records, kind by kind in slot order; where
    // two records of one kind name one cell, `Model::prefer_transaction_key`
    // decides, except for sheets, where the later record holds a shared dart.
    [[nodiscard]] static DerivedCellIndexes build(const Model& model);
};

}  // namespace vorel::model
