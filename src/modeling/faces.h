#pragma once

#include <expected>
#include <span>
#include <vector>

#include "builders/builder_errors.h"
#include "builders/faces/face_edge_split_error.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "model/views/shape.h"
#include "modeling/edges.h"

// Planar faces, each alone in a fresh model built in one transaction; any
// failure rolls back and returns only the error, and a refused commit comes
// back as ModelEditFailed. Lengths in mm.
namespace vorel::modeling {

using FaceShape = model::views::Shape<model::views::FaceTag>;

// The rectangle with a corner at the frame's origin and sides `x` and `y`
// along its x and y directions. A size that is not positive and finite
// fails with ProfileCreationFailed.
[[nodiscard]] std::expected<FaceShape, builders::FaceCreationError> rectangle_with(const geometry::dim3::Frame& frame,
                                                                                   double x, double y);

// The face on the closed polygon through `points`, in the plane the polygon
// spans. Errors: InvalidPolygon below three points, before any model is
// made; then those of the polygon and face builders; then InvalidRegion
// when the loop crosses or touches itself (`check_polygon_region`).
[[nodiscard]] std::expected<FaceShape, builders::FaceCreationError> polygon_with(
    std::span<const geometry::Point3> points);

// The polygon through `outer` on the frame's plane with one hole per
// polygon of `holes`; see `builders::faces::add_polygon_with_holes_edit`.
// After that builder's errors, InvalidRegion for loops that do not bound
// the region they describe (`check_polygon_region`).
[[nodiscard]] std::expected<FaceShape, builders::FaceCreationError> polygon_with_holes_with(
    const geometry::dim3::Frame& frame, std::span<const geometry::Point3> outer,
    std::span<const std::vector<geometry::Point3>> holes);

// The disc of `radius` about the frame's origin in its x-y plane.
[[nodiscard]] std::expected<FaceShape, builders::FaceCreationError> circle_with(const geometry::dim3::Frame& frame,
                                                                                double radius);

// The ring between the circles of `outer` and `inner` radius about the
// frame's origin in its x-y plane, facing the frame's z direction. Errors
// as `builders::faces::add_annulus_edit` gives them.
[[nodiscard]] std::expected<FaceShape, builders::FaceCreationError> annulus_with(const geometry::dim3::Frame& frame,
                                                                                 double outer, double inner);

// The face bounded by a copy of the profile, which is alone in its model,
// in a fresh model of its own. Errors: those of the face builder
// (OpenProfile for a profile that does not close).
[[nodiscard]] std::expected<FaceShape, builders::FaceCreationError> from_profile_with(
    const model::views::Shape<model::views::ProfileTag>& profile);

// `model` cloned, and the boundary edge `edge` of `face` cut there at
// `fraction` of its parameter range in one committed transaction, with the
// pcurve of every face on the edge; see
// `builders::faces::split_face_edge_edit`. The keys are taken as they stand.
// A refused commit is ModelEditFailed.
[[nodiscard]] std::expected<SplitEdgeShape, builders::faces::FaceEdgeSplitError> split_boundary_edge_with(
    const model::Model& model, topology::FaceKey face, topology::EdgeKey edge, double fraction);

}  // namespace vorel::modeling
