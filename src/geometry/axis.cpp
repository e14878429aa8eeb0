/*
 * Builds axes, drops points onto them and carries them through rigid motions.
 */
#include "geometry/axis.h"

#include "geometry/rigid.h"
#include "geometry/tolerance.h"

namespace vorel::geometry {

Axis Axis::from_points(const Point3& start, const Point3& end) {
    const Vector3 d = end - start;
    return {start, d / d.length()};
}

Point3 Axis::project(const Point3& p) const {
    const double h = direction.length_squared();
    if (h < tolerance::squared_length) return origin;
    // Dividing by h keeps the foot right for a direction of any length: with direction (0, 0, 2)
    // and p - origin = (0, 0, 3), 6 / 4 * 2 gives 3.
    return origin + (dot(p - origin, direction) / h) * direction;
}

Axis Axis::moved(const Rigid& motion) const { return {motion.apply(origin), motion.apply_vector(direction)}; }

}  // namespace vorel::geometry
