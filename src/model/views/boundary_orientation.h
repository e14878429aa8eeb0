#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geometry/point2.h"
#include "geometry/vector3.h"

namespace vorel::model::views {

// Half the cyclic shoelace sum of a closed polyline in a parameter chart,
// the last point pairing with the first: positive when it runs
// counter-clockwise. Fewer than three points enclose nothing and give 0.
[[nodiscard]] double closed_polyline_signed_area(std::span<const geometry::Point2> points);

// The signed area of a face boundary from the polylines of its chart loops,
// the outer chain first: the outer chain's area; when the chain is empty,
// the negated area of the first hole (a face bounded only by holes runs the
// other way round), -0 for a hole of fewer than three points. None without
// loops, or when neither the chain nor a following hole has points.
[[nodiscard]] std::optional<double> boundary_signed_area_of_loops(
    std::span<const std::vector<geometry::Point2>> loop_polylines);

// The squared diagonal of the box of the polyline whose area
// `boundary_signed_area_of_loops` reads (the outer chain, else the first
// hole); 0 without one.
[[nodiscard]] double boundary_extent_squared(std::span<const std::vector<geometry::Point2>> loop_polylines);

// How a face view turns its surface's normal `normal`: against it when the
// boundary area is below -1e-9 times the smaller of 1 and
// `extent_squared`, the squared size of the boundary in the chart (so that
// a boundary a few micrometres across still tells its sense); without an
// area, against it only for a reversed view of a face that has no boundary
// loop to read.
[[nodiscard]] geometry::Vector3 oriented_normal(const geometry::Vector3& normal, std::optional<double> boundary_area,
                                                bool is_loopless, bool is_reversed, double extent_squared = 1.0);

}  // namespace vorel::model::views
