#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "topology/dart.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::model {

class Model;

// Why an entity's seeds do not lie in one cell.
struct CellOccupancyError {
    enum class Kind : std::uint8_t {
        // Two seeds lie in different cells: `first` is the first seed inside
        // the map, `second` the first whose cell differs from it.
        SpansSeveralCells,
        // None of the entity's seeds is a dart of the map.
        OccupiesNoCell,
    };

    Kind kind = Kind::OccupiesNoCell;
    topology::embedding::EntityOwner entity;
    topology::Dart first;
    topology::Dart second;

    // "SpansSeveralCells { entity: Face(FaceKey(2v1)), first: Dart(3), second: Dart(9) }"
    // or "OccupiesNoCell { entity: Face(FaceKey(2v1)) }".
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const CellOccupancyError&, const CellOccupancyError&) = default;
};

// Whether every face's seeds (its seed, its outer loop, its other loops, its
// pcurve darts) lie in one 2-cell and every solid's shells in one 3-cell;
// seeds outside the map are passed over. Faces in slot order, then solids;
// the first failing entity gives the error.
[[nodiscard]] std::expected<void, CellOccupancyError> validate_cell_occupancy(const Model& model);

}  // namespace vorel::model
