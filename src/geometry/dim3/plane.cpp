#include "geometry/dim3/plane.h"

#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {

Plane Plane::create(const Point3& origin, const Vector3& x, const Vector3& normal) {
    return {Frame::from_xz(origin, x, normal)};
}

Plane Plane::moved(const Rigid& motion) const { return {frame.moved(motion)}; }

}  // namespace vorel::geometry::dim3
