#pragma once

#include <concepts>
#include <expected>

#include "geometry/dim3/frame.h"
#include "topology/planar/planarity_error.h"

namespace vorel::topology::planar {

// An entity that can name the plane it lies in: `support_plane()` gives a
// frame whose z axis is the plane's normal, or why there is no such plane.
template <class Entity>
concept PlanarityCheck = requires(const Entity& entity) {
    { entity.support_plane() } -> std::same_as<std::expected<geometry::dim3::Frame, PlanarityError>>;
};

}  // namespace vorel::topology::planar
