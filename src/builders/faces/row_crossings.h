#pragma once

#include <expected>

#include "builders/faces/imprint_graph.h"
#include "builders/faces/imprint_records.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"
#include "model/model.h"
#include "topology/dart.h"
#include "topology/face_attr.h"

// Loops that pass through a collapsed row of their face's surface (a ball's
// pole). The row is one point in space, so a loop goes on from it anywhere
// along the row in the chart: a great circle through a pole leaves it half
// a turn away from where it came in, and no nearest image tells which way
// round the step along the row goes. The way is told by the region the
// loop bounds: the step covers that region's angle at the point, run the
// way the loop runs round the region.
namespace vorel::builders::faces {

// Whether `a` and `b` lie on one collapsed row of `rows`, within 1e-9.
[[nodiscard]] bool is_on_one_row(const CollapsedRows& rows, geometry::Point2 a, geometry::Point2 b);

// The whole periods by which to move `to` so that the step along the
// collapsed row from `from` runs counter-clockwise round the region beside
// the row on the side of `beside` (where `counter_clockwise`, else
// clockwise): counter-clockwise, a row above the region runs towards
// decreasing u and one on its left towards decreasing v, and the step
// covers less than a period. Zero when `from` and `to` do not lie on one
// collapsed row of `rows` or the surface has no period along it, or when
// they lie on the same point of the row.
[[nodiscard]] geometry::Vector2 step_along_row_shift(const geometry::dim3::Surface& surface, const CollapsedRows& rows,
                                                     geometry::Point2 from, geometry::Point2 to,
                                                     geometry::Point2 beside, bool counter_clockwise);

// Moves by whole periods the pcurves in `pcurves` (one per edge use) of the
// loop walked from `seed`, so that each step along a collapsed row of
// `surface` that the loop passes once follows `step_along_row_shift`, every
// use after the step moved with the use that starts it. The loop bounds the
// face (`encloses_face`) or a hole of it, and the face lies left of its
// loops where `face_left`: the outer loop runs counter-clockwise round the
// face then, a hole's loop clockwise round the hole. The steps of a row
// passed more than once, and a loop whose every use starts on a row, are
// left as they are. Errors: MissingPcurve (`face`, the use) for a use
// without pcurve, Nurbs when a pcurve cannot be moved.
[[nodiscard]] std::expected<void, FaceImprintSplitError> lay_loop_across_collapsed_rows(
    const model::Model& model, topology::FaceKey face, topology::Dart seed, const geometry::dim3::Surface& surface,
    bool encloses_face, bool face_left, topology::PcurveMap& pcurves);

}  // namespace vorel::builders::faces
