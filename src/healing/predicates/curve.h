#pragma once

#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/point3.h"

namespace vorel::healing::predicates::curve {

// The number of points `sample_between` returns.
inline constexpr int curve_samples = 13;

// 13 points of `curve` evenly in parameter from the parameter of `start` to
// that of `end`. A circle or ellipse runs forwards from start to end, a full
// turn when they coincide; other curves run whichever way the two
// parameters go.
[[nodiscard]] std::vector<geometry::Point3> sample_between(const geometry::dim3::Curve& curve,
                                                           const geometry::Point3& start, const geometry::Point3& end);

}  // namespace vorel::healing::predicates::curve
