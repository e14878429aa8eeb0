#pragma once

#include <numbers>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::exchange::step::convert::testing {

// The circle about `centre` in the plane of `normal`, of `radius`, from
// the angle `from` to `to` (rad) measured from `x`: the edges whose pcurves
// the fit tests follow over spheres, cylinders and tori.
inline geometry::dim3::TrimmedCurve circle_on(const geometry::Point3& centre, const geometry::Vector3& x,
                                              const geometry::Vector3& normal, double radius, double from = 0.0,
                                              double to = 2 * std::numbers::pi) {
    using namespace geometry::dim3;
    return {Circle{Plane{Frame::from_xz(centre, x, normal)}, radius}, geometry::Interval{{from}, {to}}};
}

}  // namespace vorel::exchange::step::convert::testing
