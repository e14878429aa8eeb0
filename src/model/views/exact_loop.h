#pragma once

#include <optional>

#include "geometry/point2.h"
#include "model/views/unwrapped_face_domain.h"

// Where a chart point lies against a closed chain of boundary pieces, told
// by the pieces themselves rather than by a polyline through them: lines
// and circular arcs have exact turning angles and nearest points, so a point
// between an arc and the chord that samples it is placed on its true side
// at its true distance.
namespace vorel::model::views {

// Whether every piece of `loop` is a line, a circle, a straight NURBS
// segment or a quadratic NURBS whose Bezier spans each trace a circular arc
// (a section circle carried into a plane's chart), so that the functions
// below answer for it.
[[nodiscard]] bool has_exact_pieces(const UnwrappedFaceDomainLoop& loop);

// Whether `point` lies inside the closed chain of `loop` (its bridges and
// pieces in order, back to the first piece's start), by the number of turns
// the direction from `point` to the chain makes along it: odd is inside, as
// by the even-odd rule. None when a piece is not exact (see
// `has_exact_pieces`). A point on the chain gets an arbitrary answer.
[[nodiscard]] std::optional<bool> is_inside_exact_loop(geometry::Point2 point, const UnwrappedFaceDomainLoop& loop);

// The distance (chart units) from `point` to the chain of `loop`, its
// bridges included; none when a piece is not exact, +infinity for a loop
// without pieces.
[[nodiscard]] std::optional<double> exact_loop_distance(geometry::Point2 point, const UnwrappedFaceDomainLoop& loop);

}  // namespace vorel::model::views
