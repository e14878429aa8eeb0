/*
 * Evaluates a scaled line, inverts it by projection, and carries it through rigid motion or
 * reversal.
 */
#include "geometry/dim3/line.h"

#include "geometry/rigid.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3 {

Vector3 Line::derivative_at(double /*t*/, std::size_t order) const {
    if (order == 1) return scale * axis.direction;
    return {};
}

double Line::parameter_at(const Point3& p) const {
    const double length_squared = axis.direction.length_squared();
    if (length_squared < tolerance::squared_length) return 0.0;
    // The squared length cancels a direction that is not unit: with D = (0, 0, 2), scale 3 and p 6
    // above the origin, 12 / (4 * 3) gives 1.
    return dot(p - axis.origin, axis.direction) / (length_squared * scale);
}

Line Line::moved(const Rigid& motion) const { return {axis.moved(motion), scale}; }

Line Line::reversed() const { return {{axis.origin, -axis.direction / axis.direction.length()}, scale}; }

}  // namespace vorel::geometry::dim3
