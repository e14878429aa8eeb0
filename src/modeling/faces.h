#pragma once

#include <expected>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "model/views/shape.h"

// Planar faces, each alone in a fresh model built in one transaction; any
// failure rolls back and returns only the error, and a refused commit comes
// back as ModelEditFailed. Lengths in mm.
namespace vorel::modeling {

using FaceShape = model::views::Shape<model::views::FaceTag>;

// The ring between the circles of `outer` and `inner` radius about the
// frame's origin in its x-y plane, facing the frame's z direction. Errors
// as `builders::faces::add_annulus_edit` gives them.
[[nodiscard]] std::expected<FaceShape, builders::FaceCreationError> annulus_with(const geometry::dim3::Frame& frame,
                                                                                 double outer, double inner);

}  // namespace vorel::modeling
