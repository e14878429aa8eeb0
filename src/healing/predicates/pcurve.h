#pragma once

#include <span>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/point3.h"

namespace vorel::healing::predicates::pcurve {

// The number of pcurve samples `traces` maps onto the surface.
inline constexpr int pcurve_samples = 49;

// Whether every point lies within `tolerance` (mm) of the polyline. A
// polyline of fewer than two points holds only an empty point list, or any
// list under an infinite tolerance; NaN distances fail.
[[nodiscard]] bool polylines_agree(std::span<const geometry::Point3> points, std::span<const geometry::Point3> polyline,
                                   double tolerance);

// Whether `pcurve` mapped through `surface` follows the polyline `points`
// both ways within `tolerance` (mm): its 49 samples lie near the polyline
// and the polyline's points near the mapped samples.
[[nodiscard]] bool traces(const geometry::dim3::Surface& surface, const geometry::dim2::TrimmedCurve2& pcurve,
                          std::span<const geometry::Point3> points, double tolerance);

}  // namespace vorel::healing::predicates::pcurve
