#pragma once

#include <expected>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

namespace vorel::builders::faces {

// The ring between the circles of `outer` and `inner` radius (mm) about the
// frame's origin in its x-y plane: one face of eight darts, with the outer
// circle counter-clockwise and the inner one clockwise about the frame's z
// direction, both edges without vertex, and the two loops joined by a
// two-sided cut that the face owns. On a fresh model the darts are 0 to 7:
// the outer edge at 6, the inner edge at 2, the cut at (0, 1) and (4, 5).
// Errors, before any dart is made: EdgeCreationFailed holding InvalidRadius
// for a radius that is not positive and finite, outer first; then
// InvalidAnnulusRadii unless outer > inner. ModelEditFailed for a refused
// link; ProfileCreationFailed for a circle with no planar pcurve.
[[nodiscard]] std::expected<topology::FaceKey, FaceCreationError> add_annulus_edit(model::edit::ModelEdit& edit,
                                                                                   const geometry::dim3::Frame& frame,
                                                                                   double outer, double inner);

}  // namespace vorel::builders::faces
