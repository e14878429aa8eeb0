#pragma once

#include <cmath>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"

// Cylinders placed by axis, and a distance from their walls measured from
// the axis alone, for the tests of cylinder sections.
namespace vorel::geometry::dim3::intersections::fixtures {

// A cylinder about the axis through `origin` along `axis`.
inline Cylinder cylinder_about(const Point3& origin, const Vector3& axis, double radius) {
    const Vector3 z = axis.normalized();
    const Vector3 helper = std::fabs(z.x) < 0.9 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    return {Frame::from_xz(origin, cross(helper, z), z), radius};
}

// The distance of `p` from the cylinder's wall, from its axis and radius.
inline double off_wall(const Cylinder& c, const Point3& p) {
    const Vector3 w = p - c.frame.origin;
    const Vector3 across = w - dot(w, c.frame.z_dir) * c.frame.z_dir;
    return std::fabs(across.length() - c.radius);
}

}  // namespace vorel::geometry::dim3::intersections::fixtures
