#pragma once

#include <expected>
#include <span>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Profiles through points, inside an open transaction. On failure nothing
// made so far is undone: the caller rolls its transaction back.
namespace vorel::builders::profiles {

// A chain of straight edges through `points`, closed when the last point
// coincides with the first (the last point is then not registered, the
// first vertex serving both ends). Every vertex, edge and the profile are
// fresh; the profile is registered at the first dart. A segment between two
// equal points gets the line of direction (1, 0, 0) and scale 0. Errors:
// EmptyPolyline for fewer than two points, with nothing edited; a failed
// link or sew through `polyline_edit_error`.
[[nodiscard]] std::expected<topology::ProfileKey, PolylineError> add_polyline_edit(
    model::edit::ModelEdit& edit, std::span<const geometry::Point3> points);

// The closed rectangle with a corner at the frame's origin and sides of `x`
// and `y` (mm) along the frame's x and y directions, wound counter-clockwise
// about its z direction. Errors: InvalidRectangleSize for the first of x, y
// that is not finite and greater than the 1e-9 mm length tolerance, with
// nothing edited.
[[nodiscard]] std::expected<topology::ProfileKey, PolylineError> add_rectangle_edit(model::edit::ModelEdit& edit,
                                                                                    const geometry::dim3::Frame& frame,
                                                                                    double x, double y);

}  // namespace vorel::builders::profiles
