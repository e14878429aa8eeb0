#pragma once

#include <array>
#include <expected>
#include <utility>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "model/edit/model_edit_error.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// The wall faces of a sweep, each built free with its own darts, vertices,
// edges, profile and pcurves, every cell descending from the section edge
// it was swept from. The sewing joins them afterwards.
namespace vorel::builders::sweep {

// The handles of one built wall. A side dart whose flag is false is unused.
struct WallFace {
    // The side swept by the section edge's start point, its dart at that
    // point on the wall's first section.
    bool has_start_side = false;
    topology::Dart start_side;
    // The side swept by the section edge's end point, its dart at that
    // point on the wall's first section.
    bool has_end_side = false;
    topology::Dart end_side;
    topology::FaceKey face;
    // The wall's edge on its first section, at the section edge's start.
    topology::Dart bottom;
    // The wall's edge on its last section, at the section edge's start.
    topology::Dart top;

    friend bool operator==(const WallFace&, const WallFace&) = default;
};

// A quadrilateral wall: `curves` in loop order (the first section, the end
// point's side, the last section reversed, the start point's side
// reversed), vertex i at `points`[i] starting curve i, and pcurve i the
// straight line from `params`[i] to `params`[i + 1] (the last back to the
// first). Returns {true, d7, true, d2, face, d0, d5} of its darts d0 ... d7.
[[nodiscard]] std::expected<WallFace, model::edit::ModelEditError> add_quad_wall(
    model::edit::ModelEdit& edit, topology::EdgeKey edge, geometry::dim3::Surface surface,
    std::array<geometry::dim3::Curve, 4> curves, const std::array<geometry::Point3, 4>& points,
    const std::array<geometry::Point2, 4>& params);

// A triangular wall whose apex stands for a whole side that collapsed onto
// the corner axis: the section edge's start point when `apex_at_start`,
// else its end point. Pcurve i runs from the first to the second point of
// `params`[i].
[[nodiscard]] std::expected<WallFace, model::edit::ModelEditError> add_triangle_wall(
    model::edit::ModelEdit& edit, topology::EdgeKey edge, geometry::dim3::Surface surface,
    std::array<geometry::dim3::Curve, 3> curves, const std::array<geometry::Point3, 3>& points,
    const std::array<std::pair<geometry::Point2, geometry::Point2>, 3>& params, bool apex_at_start);

}  // namespace vorel::builders::sweep
