#pragma once

#include <optional>
#include <span>

#include "builders/faces/imprint_records.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"

// Whether a closed imprint can be cut out of a face as an island, and which
// way its samples wind.
namespace vorel::builders::faces {

// The samples that decide an island: `adaptive_samples` at this depth and
// the imprint tolerance.
inline constexpr std::size_t island_sample_depth = 16;

// The sign (+1 or -1) of the signed area of the pcurve's island samples,
// half the sum of the cross products of consecutive samples from -0.0; none
// when there are fewer than four samples or a sample snaps to one of the
// corners (`snap_boundary_corner_on`), in which case the imprint is not cut.
[[nodiscard]] std::optional<double> sampled_island_orientation(const geometry::dim3::Surface& surface,
                                                               std::span<const BoundaryCorner> corners,
                                                               const geometry::dim2::TrimmedCurve2& pcurve);

// The same answer, without the samples where it is known beforehand: a
// circle or ellipse whose box no corner can reach, running whole turns in
// steps under a quarter turn, winds as its turn direction times the
// handedness of its axes. Other pcurves are sampled.
[[nodiscard]] std::optional<double> island_orientation(const geometry::dim3::Surface& surface,
                                                       std::span<const BoundaryCorner> corners,
                                                       const geometry::dim2::TrimmedCurve2& pcurve);

}  // namespace vorel::builders::faces
