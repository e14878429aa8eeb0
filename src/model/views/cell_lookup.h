#pragma once

#include <optional>

#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::model::views {

// The keys registered on the cells through a dart: the derived index entry
// of the representative of the dart's 0-, 1- or 2-cell. Each call walks the
// cell once and builds the model's indexes on first use.

[[nodiscard]] inline std::optional<topology::VertexKey> vertex_at(const Model& model, topology::Dart dart) {
    return model.get_key<Cell0>(model.cell_representative(dart, topology::Dim::Zero));
}

[[nodiscard]] inline std::optional<topology::EdgeKey> edge_at(const Model& model, topology::Dart dart) {
    return model.get_key<Cell1>(model.cell_representative(dart, topology::Dim::One));
}

[[nodiscard]] inline std::optional<topology::FaceKey> face_at(const Model& model, topology::Dart dart) {
    return model.get_key<Cell2>(model.cell_representative(dart, topology::Dim::Two));
}

}  // namespace vorel::model::views
