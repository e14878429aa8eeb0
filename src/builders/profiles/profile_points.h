#pragma once

#include <expected>

#include "builders/builder_errors.h"
#include "geometry/point3.h"
#include "geometry/tolerance.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// The point lookups and the one tolerance of the profile builders.
namespace vorel::builders::profiles {

// Whether two points coincide: squared distance at most 1e-18.
[[nodiscard]] inline bool coincide(const geometry::Point3& a, const geometry::Point3& b) {
    return geometry::distance_squared(a, b) <= geometry::tolerance::squared_length;
}

// The vertex registered on the 0-cell of `dart`, through the model's
// derived vertex index (built on first use); MissingVertexPoint with the
// dart when there is none.
[[nodiscard]] std::expected<topology::VertexKey, PolylineError> vertex_key(const model::Model& model,
                                                                           topology::Dart dart);
// The point of the vertex registered on the 0-cell of `dart`;
// MissingVertexPoint with the dart when there is none.
[[nodiscard]] std::expected<geometry::Point3, PolylineError> vertex_point(const model::Model& model,
                                                                          topology::Dart dart);

}  // namespace vorel::builders::profiles
