#pragma once

#include <optional>
#include <span>

#include "geometry/point3.h"
#include "geometry/vector3.h"

// The small solvers of corner treatments where three faces meet.
namespace vorel::builders::blend::vertex::trihedral {

// The point X with normals[k] . X = offsets[k] for k = 0, 1, 2, by the
// inverse of the matrix of the three normals (rows) through its cofactors;
// none only when that matrix's determinant is exactly 0. Fewer than three
// entries in either list is an internal failure.
[[nodiscard]] std::optional<geometry::Point3> solve_planes(std::span<const geometry::Vector3> normals,
                                                           std::span<const double> offsets);

// A unit vector square to `v` (not zero): the x axis, or the y axis when
// `v` lies within about 25 degrees of x, with its part along `v` removed.
[[nodiscard]] geometry::Vector3 any_perpendicular(const geometry::Vector3& v);

}  // namespace vorel::builders::blend::vertex::trihedral
