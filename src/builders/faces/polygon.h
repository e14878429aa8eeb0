#pragma once

#include <expected>
#include <span>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

namespace vorel::builders::faces {

// The closed polygon profile through `corners` (at least three; fewer is an
// internal failure), one straight edge per side from corner k (parameter 0)
// to corner k + 1 (parameter 1), the last side back to the first corner.
// Vertices, edges and the profile are fresh; the profile is registered at
// the first dart and walks the corners in order. A side whose corners lie
// within squared distance 1e-18, or that has a corner with a non-finite
// coordinate, is refused before any dart is made: EdgeCreationFailed
// holding CoincidentPoints with the side's two corners.
[[nodiscard]] std::expected<topology::ProfileKey, PolylineError> add_polygon_edit(
    model::edit::ModelEdit& edit, std::span<const geometry::Point3> corners);

// The signed area (mm^2) of the closed loop through `points` in the frame's
// x-y coordinates, the last point joined to the first: positive when the
// loop turns counter-clockwise about the frame's z direction, 0 for fewer
// than three points.
[[nodiscard]] double signed_loop_area(const geometry::dim3::Frame& frame, std::span<const geometry::Point3> points);

// Turns the live face `face` around in place: every loop seed and every
// pcurve of a boundary dart moves to its alpha_0 partner, the pcurve's
// interval swapped, so that the loops run the other way and the normal
// flips. The face keeps its key and no event is logged; the model's derived
// data is dropped. A face without boundary keeps its boundary, and a key
// that is not live changes nothing.
void reverse_face_winding_edit(model::edit::ModelEdit& edit, topology::FaceKey face);

}  // namespace vorel::builders::faces
