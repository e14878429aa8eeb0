#include "model/views/profile.h"

#include "model/model.h"
#include "model/profile_iterator.h"
#include "model/views/cell_lookup.h"
#include "model/views/closeable.h"
#include "model/views/edge.h"
#include "model/views/planarity.h"
#include "model/views/vertex.h"
#include "topology/embedding/walk.h"
#include "topology/planar/planarity_check.h"
#include "topology/planar/support_plane.h"

namespace vorel::model::views {

static_assert(Closeable<Profile>);
namespace {

// The turn at the vertex from `dart` over the cut edges, as the walk takes it.
std::optional<topology::Dart> turn_at_vertex(const Model& model, topology::Dart dart) { return model.turn_where(dart); }

}  // namespace

static_assert(topology::planar::PlanarityCheck<Profile>);

std::optional<topology::ProfileKey> Profile::key() const { return model_->profile_key(dart_); }

std::vector<Edge> Profile::edges() const {
    const auto darts = ProfileIterator(*model_, dart_).collect();
    std::vector<Edge> edges;
    // The darts alternate between the start and the far end of each edge.
    for (std::size_t i = 0; i < darts.size(); i += 2) {
        if (const auto key = edge_at(*model_, darts[i])) edges.push_back(EdgeCore(*model_, *key, darts[i]).classify());
    }
    return edges;
}

std::vector<Vertex> Profile::vertices() const {
    const auto darts = ProfileIterator(*model_, dart_).collect();
    std::vector<Vertex> vertices;
    const auto add_vertex_at = [&](topology::Dart dart) {
        if (const auto key = vertex_at(*model_, dart)) vertices.emplace_back(*model_, *key, dart);
    };
    for (std::size_t i = 0; i < darts.size(); i += 2) add_vertex_at(darts[i]);
    // A walk that stops after the far end of an edge either met an open end
    // (no turn there) or came back to a dart it had produced (closed).
    if (!darts.empty() && darts.size() % 2 == 0 && !turn_at_vertex(*model_, darts.back())) {
        add_vertex_at(darts.back());
    }
    return vertices;
}

std::expected<geometry::dim3::Frame, topology::planar::PlanarityError> Profile::support_plane() const {
    return topology::planar::plane_of_points(profile_points(*this));
}

bool Profile::is_closed() const {
    const auto& map = model_->topology();
    ProfileIterator walk(*model_, dart_);
    while (const auto dart = walk.next()) {
        if (map.is_free(0, *dart) || !turn_at_vertex(*model_, *dart)) return false;
    }
    return true;
}

}  // namespace vorel::model::views
