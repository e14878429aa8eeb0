#pragma once

#include <expected>
#include <span>

#include "builders/builder_errors.h"
#include "geometry/point3.h"
#include "model/views/shape.h"

namespace vorel::modeling {

// The polyline through `points` alone in a fresh model, closed when the last
// point lies within squared distance 1e-18 of the first. Errors: those of
// the polyline builder (EmptyPolyline for fewer than two points); a refused
// commit as the builders map an edit error (NotSewable as SewFailed).
[[nodiscard]] std::expected<model::views::Shape<model::views::ProfileTag>, builders::PolylineError> polyline_with(
    std::span<const geometry::Point3> points);

// The edge of `edge` made a profile of one edge on the same model, in a
// transaction of its own. A profile that cannot be added or committed is an
// internal failure "valid edge can always be converted in a profile",
// raised after the model is rolled back.
[[nodiscard]] model::views::Shape<model::views::ProfileTag> into_profile(model::views::Shape<model::views::EdgeTag> edge);

}  // namespace vorel::modeling
