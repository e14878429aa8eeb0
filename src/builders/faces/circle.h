#pragma once

#include <expected>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

namespace vorel::builders::faces {

// The disc of `radius` (mm) about the frame's origin in its x-y plane,
// bounded by one circle edge without vertex that runs counter-clockwise, so
// that the face's normal is the frame's z direction. The profile is fresh;
// the face's origin names the circle's edge. Errors: EdgeCreationFailed for
// a radius the edge builder refuses, ProfileCreationFailed for a circle
// with no planar pcurve.
[[nodiscard]] std::expected<topology::FaceKey, FaceCreationError> add_circle_edit(model::edit::ModelEdit& edit,
                                                                                  const geometry::dim3::Frame& frame,
                                                                                  double radius);

}  // namespace vorel::builders::faces
