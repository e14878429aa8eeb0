#pragma once

#include <utility>

#include "model/model.h"
#include "model/views/face.h"
#include "topology/cell_key.h"

namespace vorel::model::views {

// Marker types naming the kind of cell a shape carries.
struct EdgeTag {
    using Key = topology::EdgeKey;
};
struct ProfileTag {
    using Key = topology::ProfileKey;
};
struct FaceTag {
    using Key = topology::FaceKey;
};
struct SolidTag {
    using Key = topology::SolidKey;
};

template <class Tag>
concept ShapeTag = std::same_as<Tag, EdgeTag> || std::same_as<Tag, ProfileTag> || std::same_as<Tag, FaceTag> ||
                   std::same_as<Tag, SolidTag>;

// A model owned together with the key of one of its cells, as builders that
// make a fresh model hand it back. Unlike a view, a shape owns its model;
// the tag fixes which operations it offers.
template <ShapeTag Tag>
struct Shape {
    Model model;
    typename Tag::Key key;

    Shape(Model model_in, typename Tag::Key key_in) : model(std::move(model_in)), key(key_in) {}

    // The view of the face, not reversed. A key that is not live, or a seed
    // whose 2-cell carries no registered face, is an internal failure.
    [[nodiscard]] Face face() const
        requires std::same_as<Tag, FaceTag>;
};

// The face view of a face shape; see `Shape::face`.
[[nodiscard]] Face face_of_shape(const Model& model, topology::FaceKey key);

template <ShapeTag Tag>
Face Shape<Tag>::face() const
    requires std::same_as<Tag, FaceTag>
{
    return face_of_shape(model, key);
}

}  // namespace vorel::model::views
