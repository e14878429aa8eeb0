#pragma once

#include <expected>
#include <span>
#include <vector>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

namespace vorel::builders::faces {

// The face on the frame's plane bounded by the polygon through `outer` and
// one inner loop per polygon of `holes`, in order, each hole joined to the
// outer loop by a two-sided cut. Every point is first projected onto the
// plane along its normal. A hole that winds the same way as the outer
// polygon in the frame's x-y coordinates is used in reverse, so that every
// hole winds against the outer loop. Nothing requires the holes to lie
// inside the outer polygon or apart from each other. Errors, before any
// dart is made: InvalidPolygon with the count of the outer polygon, then of
// each hole, below three points; then ProfileCreationFailed for a side or a
// pcurve the polygon builders refuse, and ModelEditFailed for a refused cut.
[[nodiscard]] std::expected<topology::FaceKey, FaceCreationError> add_polygon_with_holes_edit(
    model::edit::ModelEdit& edit, const geometry::dim3::Frame& frame, std::span<const geometry::Point3> outer,
    std::span<const std::vector<geometry::Point3>> holes);

}  // namespace vorel::builders::faces
