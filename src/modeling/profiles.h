#pragma once

#include <expected>
#include <span>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "model/views/shape.h"

namespace vorel::modeling {

// The polyline through `points` alone in a fresh model, closed when the last
// point lies within squared distance 1e-18 of the first. Errors: those of
// the polyline builder (EmptyPolyline for fewer than two points); a refused
// commit as the builders map an edit error (NotSewable as SewFailed).
[[nodiscard]] std::expected<model::views::Shape<model::views::ProfileTag>, builders::PolylineError> polyline_with(
    std::span<const geometry::Point3> points);

// The closed rectangle with corners at the frame's origin, origin + x X,
// origin + x X + y Y and origin + y Y (mm), alone in a fresh model. Errors:
// InvalidRectangleSize for a size that is not positive and finite (x
// first); a refused commit as `polyline_edit_error` maps it.
[[nodiscard]] std::expected<model::views::Shape<model::views::ProfileTag>, builders::PolylineError>
rectangle_profile_with(const geometry::dim3::Frame& frame, double x, double y);

// The closed polyline through `points` and back to the first, alone in a
// fresh model: n points give n edges. InvalidPolygon for fewer than three
// points, before any model is made; else the errors of `polyline_with`.
[[nodiscard]] std::expected<model::views::Shape<model::views::ProfileTag>, builders::PolylineError>
polygon_profile_with(std::span<const geometry::Point3> points);

// One profile chaining the edges of `edges`, each copied into a new model
// in order, joined by their coincident ends. Errors those of
// `add_profile_from_edges_edit` (EmptyPolyline for none); a refused commit
// as `polyline_edit_error` maps it.
[[nodiscard]] std::expected<model::views::Shape<model::views::ProfileTag>, builders::PolylineError>
profile_from_edges_with(std::span<const model::views::Shape<model::views::EdgeTag>> edges);

// The profile with `edge` copied into its model and appended at its open
// end, either way round. ClosedProfile for a closed profile before any
// change; else the errors of `append_edge_edit` and of the commit.
[[nodiscard]] std::expected<model::views::Shape<model::views::ProfileTag>, builders::PolylineError> appended_with(
    model::views::Shape<model::views::ProfileTag> profile, const model::views::Shape<model::views::EdgeTag>& edge);

// The edge of `edge` made a profile of one edge on the same model, in a
// transaction of its own. Errors those of `add_profile_from_edges_edit`:
// MissingVertexPoint for an edge without vertex, such as a full circle.
[[nodiscard]] std::expected<model::views::Shape<model::views::ProfileTag>, builders::PolylineError> edge_into_profile(
    model::views::Shape<model::views::EdgeTag> edge);

// The edge of `edge` made a profile of one edge on the same model, in a
// transaction of its own. A profile that cannot be added or committed is an
// internal failure "valid edge can always be converted in a profile",
// raised after the model is rolled back.
[[nodiscard]] model::views::Shape<model::views::ProfileTag> into_profile(
    model::views::Shape<model::views::EdgeTag> edge);

}  // namespace vorel::modeling
