#pragma once

#include <expected>

#include "builders/builder_errors.h"
#include "builders/edges/edge_split.h"
#include "geometry/axis.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "model/views/shape.h"

namespace vorel::modeling {

// The arc of `radius` (mm) about the frame's origin in its x-y plane from
// the angle `start` to `end` (rad), alone in a fresh model: counter-clockwise
// about z when start < end, else on the reversed circle, clockwise. Errors,
// in this order: InvalidRadius unless the radius is positive and finite;
// InvalidAngle "start", then "end", for an angle that is not finite;
// InvalidAngle when the arc would turn by more than 2pi + 1e-9, naming the
// angle of the larger magnitude ("end" on a tie);
// CoincidentPoints for equal angles or a whole turn; ModelEditFailed for a
// refused commit.
[[nodiscard]] std::expected<model::views::Shape<model::views::EdgeTag>, builders::EdgeCreationError> arc_with(
    const geometry::dim3::Frame& frame, double radius, double start, double end);

// The straight edge from `start` to `end` alone in a fresh model, its line
// running from parameter 0 at start to 1 at end. Errors: CoincidentPoints
// within squared distance 1e-18; ModelEditFailed for a refused commit.
[[nodiscard]] std::expected<model::views::Shape<model::views::EdgeTag>, builders::EdgeCreationError> line_with(
    const geometry::Point3& start, const geometry::Point3& end);

// The checks of a helix's numbers, in this order: InvalidRadius unless the
// radius is positive and finite; InvalidPitch unless the pitch is finite
// and |pitch| > 1e-9 mm per turn; InvalidAngle "start", then "end", for an
// angle that is not finite.
[[nodiscard]] std::expected<void, builders::EdgeCreationError> check_helix_numbers(double radius, double pitch,
                                                                                   double start, double end);

// The helix edge about `axis` (a unit, finite direction) from the angle
// `start` to `end` (rad), alone in a fresh model: its ends at P(start) and
// P(end) of `Helix::from_axis`, the curve reversed when end < start so that
// it runs from start to end. Errors: those of `check_helix_numbers`, then
// CoincidentPoints for equal angles and ModelEditFailed for a refused commit.
[[nodiscard]] std::expected<model::views::Shape<model::views::EdgeTag>, builders::EdgeCreationError> helix_with(
    const geometry::Axis& axis, double radius, double pitch, double start, double end);

// The full circle of `radius` (mm) about the frame's origin in its x-y
// plane as one closed edge without vertex, alone in a fresh model. Errors:
// InvalidRadius unless the radius is positive and finite; ModelEditFailed.
[[nodiscard]] std::expected<model::views::Shape<model::views::EdgeTag>, builders::EdgeCreationError> circle_edge_with(
    const geometry::dim3::Frame& frame, double radius);

// A model after an edge split, with the split's outcome.
struct SplitEdgeShape {
    model::Model model;
    builders::edges::EdgeSplit split;
};

// The shape's edge cut at `fraction` of its parameter range in one
// committed transaction on the shape's own model. Errors those of
// `split_edge_edit`, and TooCloseToBoundary for a cut that would leave a
// piece whose ends lie within the 1e-9 mm length tolerance; a refused
// commit is ModelEditFailed. On failure the model is dropped.
[[nodiscard]] std::expected<SplitEdgeShape, builders::edges::EdgeSplitError> split_with(
    model::views::Shape<model::views::EdgeTag> edge, double fraction);

}  // namespace vorel::modeling
