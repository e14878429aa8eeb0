/*
 * Turns a length in space into a chart step by dividing it by the largest partial derivative
 * length sampled over the window.
 */
#include "geometry/dim3/surface_speed.h"

#include <cmath>

namespace vorel::geometry::dim3 {
namespace {

double largest_speed_over(const Surface& surface, Point2 min, Point2 max) {
    double speed = 0.0;
    for (const double s : {0.0, 0.5, 1.0}) {
        for (const double t : {0.0, 0.5, 1.0}) {
            const auto d = surface.point_and_derivative_at(min.x + s * (max.x - min.x), min.y + t * (max.y - min.y));
            // std::fmax ignores a NaN operand, so a sample with undefined derivatives leaves the
            // largest speed unchanged.
            speed = std::fmax(speed, std::fmax(d.d_u.length(), d.d_v.length()));
        }
    }
    return speed;
}

}  // namespace

double length_in_parameters(const Surface& surface, Point2 min, Point2 max, double length) {
    const double speed = largest_speed_over(surface, min, max);
    if (!(speed > 0.0) || !std::isfinite(speed)) return length;
    return length / speed;
}

}  // namespace vorel::geometry::dim3
