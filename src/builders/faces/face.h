#pragma once

#include <expected>

#include "builders/builder_errors.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

namespace vorel::builders::faces {

// The face on the support plane of the closed planar profile `profile`
// (a stale key is an internal failure), with the profile's dart as the seed
// of its one outer loop and the pcurve of every edge use in the plane's
// coordinates; its origin names the profile. Errors, before the face is
// registered: OpenProfile with the profile's dart, NonPlanarProfile with the
// planarity error, ProfileCreationFailed for an edge with no planar pcurve.
[[nodiscard]] std::expected<topology::FaceKey, FaceCreationError> add_face_edit(model::edit::ModelEdit& edit,
                                                                                topology::ProfileKey profile);

}  // namespace vorel::builders::faces
