#pragma once

#include <expected>
#include <span>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "geometry/dim3/surface.h"

// Imprint ends that a caller's length tolerance joins. The stages that cut a
// face along imprints join points within 1e-9 in the face's parameters;
// imprints computed for a pair of solids end at their meeting points only
// within the pair's own tolerance, which at a large scale is many times
// that. Moving such ends onto one point first lets those stages see them
// meet.
namespace vorel::builders::faces {

// The length `join` (mm) as a distance in the parameters of `surface` near
// `imprints`' ends: divided by the largest speed of the surface over the
// box of those ends, so that points within it are within `join` in space;
// never less than 1e-9. The length itself when the surface has no finite
// positive speed there or there is no imprint.
[[nodiscard]] double parameter_join(const geometry::dim3::Surface& surface, std::span<const FaceImprint> imprints,
                                    double join);

// `pcurve` with its start (or its end, when `at_end`) at `target` and the
// other end where it was: a line stays a line, any other pcurve becomes its
// NURBS form with the end control point moved. Error: Nurbs when that form
// cannot be had.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, FaceImprintSplitError> pcurve_with_end_at(
    const geometry::dim2::TrimmedCurve2& pcurve, bool at_end, geometry::Point2 target);

// `imprints` with their ends joined within `join_uv` in the parameter plane
// of `surface`, or off its collapsed rows within `join` (mm) between their
// points on it: an end near a boundary corner (up to whole periods) is moved
// onto the nearest such corner; otherwise an end near an end already seen
// (in imprint order, starts before ends) is moved onto that end; otherwise
// an end near a row of the surface that collapses to a point (a sphere's
// pole) is moved across onto that row. Ends that
// already coincide stay as they are, and so does each closed imprint and
// each imprint whose pcurve stays within `join_uv` of its start. A moved
// line stays a line; any other pcurve becomes its NURBS form with the end
// control point moved. Error: Nurbs when that form cannot be had.
[[nodiscard]] std::expected<std::vector<FaceImprint>, FaceImprintSplitError> imprints_with_joined_ends(
    const geometry::dim3::Surface& surface, std::span<const BoundaryCorner> corners,
    std::span<const FaceImprint> imprints, double join_uv, double join = 0.0);

}  // namespace vorel::builders::faces
