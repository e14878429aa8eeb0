#pragma once

#include <cstddef>
#include <optional>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/trimmed_curve.h"

namespace vorel::tessellate::detail {

// The even samples of a curve's first pass; later passes have four times
// as many.
inline constexpr std::size_t first_sample_count = 256;

// The segment count for a tangent turn of `total` (rad): ceil(total / (2pi /
// per turn) - 1e-9), at least 1 (also for NaN), at most 8192. It never
// falls as `total` grows.
[[nodiscard]] std::size_t count_for_turn(double total, std::size_t segments_per_turn);

// The count of `segments_for` found by sampling the tangent turn, for any
// curve kind.
[[nodiscard]] std::size_t sampled_segments(const geometry::dim3::TrimmedCurve& curve, std::size_t segments_per_turn);

// The count that the sampling gives for the arc of `circle` over [a, a +
// delta], found from the arc's span |delta| without sampling; nothing where
// the sampling's rounding could decide the count (the arc's span lies
// within that rounding of a count's border) or where the bound on that
// rounding does not hold.
[[nodiscard]] std::optional<std::size_t> circle_segments(const geometry::dim3::Circle& circle, double a, double delta,
                                                         std::size_t segments_per_turn);

}  // namespace vorel::tessellate::detail
