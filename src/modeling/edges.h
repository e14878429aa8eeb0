#pragma once

#include <expected>

#include "builders/builder_errors.h"
#include "geometry/dim3/frame.h"
#include "model/views/shape.h"

namespace vorel::modeling {

// The arc of `radius` (mm) about the frame's origin in its x-y plane from
// the angle `start` to `end` (rad), alone in a fresh model: counter-clockwise
// about z when start < end, else on the reversed circle, clockwise. Errors,
// in this order: InvalidRadius unless the radius is positive and finite;
// InvalidAngle "start", then "end", for an angle that is not finite;
// InvalidAngle "end" when the arc would turn by more than 2pi + 1e-9;
// CoincidentPoints for equal angles or a whole turn; ModelEditFailed for a
// refused commit.
[[nodiscard]] std::expected<model::views::Shape<model::views::EdgeTag>, builders::EdgeCreationError> arc_with(
    const geometry::dim3::Frame& frame, double radius, double start, double end);

}  // namespace vorel::modeling
