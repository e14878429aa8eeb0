/*
 * Resolves a dart to a vertex key and then to that vertex's point, handing a failed key lookup on
 * to the caller unchanged.
 */
#include "builders/profiles/profile_points.h"

#include "model/views/cell_lookup.h"

namespace vorel::builders::profiles {

std::expected<topology::VertexKey, PolylineError> vertex_key(const model::Model& model, topology::Dart dart) {
    if (const auto key = model::views::vertex_at(model, dart)) return *key;
    return std::unexpected(PolylineError::MissingVertexPoint{dart});
}

std::expected<geometry::Point3, PolylineError> vertex_point(const model::Model& model, topology::Dart dart) {
    const auto key = vertex_key(model, dart);
    if (!key) return std::unexpected(key.error());
    const auto* vertex = model.vertices().get(*key);
    // A key without a record in the vertex store gives the same error as a dart without a key.
    if (vertex == nullptr) return std::unexpected(PolylineError::MissingVertexPoint{dart});
    return vertex->point;
}

}  // namespace vorel::builders::profiles
