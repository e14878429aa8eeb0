#pragma once

#include <span>
#include <vector>

#include "geometry/dim3/intersections/branch_sample.h"
#include "geometry/dim3/intersections/surface_surface_intersections.h"
#include "geometry/dim3/trimmed_curve.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// The least distance (mm) from `p` to `curve` over the fractions [lo, hi]
// of its interval, by ternary search: the distance has one minimum there
// when `p` lies next to that stretch.
[[nodiscard]] double distance_near_fraction(const TrimmedCurve& curve, const Point3& p, double lo, double hi);

// The distance (mm) from `p` to the branch's 3D curve next to the sample
// nearest to `p`: the least over the curve's stretch between the samples
// three before and three after it, taken at their fractions of the
// samples' chord length (the parameters that the fits run on). Next to a
// tight turn of the curve (where a section nearly crosses itself) the
// nearest parameter sought from even samples of the curve may lie on the
// other side of the turn, while the samples are graded to the turn.
// Infinite for fewer than two samples or no chord length.
[[nodiscard]] double distance_beside_samples(const SurfaceIntersectionBranch& branch, const Point3& p);

// Whether a branch with these `samples` repeats a branch among `items`: with
// three samples or more, every sample lies within 10 `tolerance` (mm) plus
// that branch's deviation of its 3D curve over its interval; else its first
// and last sample points lie within 10 `tolerance` (mm) of the first
// and last, or of the last and first, sample points of a branch there, and,
// with three samples or more, its middle sample (index n/2) lies within 10
// `tolerance` plus that branch's deviation of its 3D curve over its
// interval. Points and coincident regions are passed over; a new branch
// without samples repeats nothing, and NaN points match nothing.
[[nodiscard]] bool contains_equivalent_branch(std::span<const SurfaceSurfaceIntersection> items,
                                              std::span<const BranchSample> samples, double tolerance);

// Whether every sample lies within 10 `tolerance` (mm) plus a branch's
// deviation of the 3D curve of some branch among `items`, not necessarily
// the same one for all: the pieces of a section already kept cover it even
// where they were cut at other points. False without samples.
[[nodiscard]] bool lies_on_branches(std::span<const SurfaceSurfaceIntersection> items,
                                    std::span<const BranchSample> samples, double tolerance);

// Removes from `items` the branches of three samples or more that `branch`
// repeats: every sample within 10 `tolerance` (mm) plus its deviation of
// its 3D curve.
void drop_branches_along(std::vector<SurfaceSurfaceIntersection>& items, const SurfaceIntersectionBranch& branch,
                         double tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
