#pragma once

#include <cstddef>
#include <vector>

#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"

namespace vorel::tessellate {

// The most segments any curve polyline gets.
inline constexpr std::size_t max_curve_segments = 8192;

// The number of straight segments (1 to 8192) that stand for `curve`: the
// total turn of its tangent over the interval, sampled at 256 even
// parameters and refined fourfold (up to 16384 samples) while one sample
// step turns by more than pi/8, divided by one segment's share of a full
// turn, 2pi / `segments_per_turn` (0 counts as 1). A sample whose
// derivative times the interval's width is shorter than the rounding of the
// curve's coordinates has no tangent and adds no turn. The interval's
// direction does not change the count. Never fails.
[[nodiscard]] std::size_t segments_for(const geometry::dim3::TrimmedCurve& curve, std::size_t segments_per_turn);

// The polyline of `curve`: `segments_for` + 1 points evenly spaced in the
// native parameter, from the start of the interval to its end.
[[nodiscard]] std::vector<geometry::Point3> tessellate_span(const geometry::dim3::TrimmedCurve& curve,
                                                            std::size_t segments_per_turn);

// The same polyline for a count already known (at least 1).
[[nodiscard]] std::vector<geometry::Point3> polyline_of(const geometry::dim3::TrimmedCurve& curve,
                                                        std::size_t segments);

}  // namespace vorel::tessellate
