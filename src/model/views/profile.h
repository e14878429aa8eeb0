#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "geometry/dim3/frame.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/planar/planarity_error.h"

namespace vorel::model {
class Model;
}

namespace vorel::model::views {

struct Edge;
class Vertex;

// A wire (a chain of edges joined at vertices, open or closed) read by the
// profile walk from one of its darts: from the dart at an open end of the
// chain, or any corner dart of a closed one, the walk covers the whole
// chain; from any other dart only the part ahead of it. A copyable value
// that borrows the model: meaningful only while the model stays unchanged.
class Profile {
public:
    Profile(const Model& model, topology::Dart dart) : model_(&model), dart_(dart) {}

    [[nodiscard]] const Model& model() const { return *model_; }
    [[nodiscard]] topology::Dart dart() const { return dart_; }
    // The profile registered on the wire through the dart, or none.
    [[nodiscard]] std::optional<topology::ProfileKey> key() const;

    // One classified view per registered edge crossed, in walk order and
    // direction.
    [[nodiscard]] std::vector<Edge> edges() const;
    // The registered vertices met along the walk: the start corner of every
    // edge, and the far corner of the last one when the walk stops at an
    // open end. An open chain of n edges walked from an end gives n + 1, a
    // closed one n.
    [[nodiscard]] std::vector<Vertex> vertices() const;
    // Whether the walk comes back to its start without meeting a dart free
    // along alpha_0 or a vertex with no edge to turn to.
    [[nodiscard]] bool is_closed() const;

    // The plane the profile lies in, from its corner points and the samples
    // of its edges' curves (see `profile_points`): origin at the first point,
    // x towards the first point distinct from it, z the plane's normal. Fails
    // with TooFewDistinctPoints, or NonPlanarPoint at the first point farther
    // than 1e-9 mm from the plane. Nothing in the model changes.
    [[nodiscard]] std::expected<geometry::dim3::Frame, topology::planar::PlanarityError> support_plane() const;

    friend bool operator==(const Profile&, const Profile&) = default;

private:
    const Model* model_;
    topology::Dart dart_;
};

}  // namespace vorel::model::views
