#include "geometry/dim3/surface_speed.h"

#include <cmath>
#include <limits>
#include <utility>

namespace vorel::geometry::dim3 {
namespace {

// Speeds more than this far apart over one rectangle mark a row that
// collapses (a sphere's parallels near its pole), where a reach by the
// smallest would span the whole row.
constexpr double least_speed_ratio = 1e-3;

// The smallest and the largest speed |dP/du| or |dP/dv| sampled on a 3 x 3
// grid over the rectangle from `min` to `max`.
std::pair<double, double> speeds_over(const Surface& surface, Point2 min, Point2 max) {
    double smallest = std::numeric_limits<double>::infinity();
    double largest = 0.0;
    for (const double s : {0.0, 0.5, 1.0}) {
        for (const double t : {0.0, 0.5, 1.0}) {
            const auto d = surface.point_and_derivative_at(min.x + s * (max.x - min.x), min.y + t * (max.y - min.y));
            const double u_speed = d.d_u.length();
            const double v_speed = d.d_v.length();
            smallest = std::fmin(smallest, std::fmin(u_speed, v_speed));
            largest = std::fmax(largest, std::fmax(u_speed, v_speed));
        }
    }
    return {smallest, largest};
}

}  // namespace

double length_in_parameters(const Surface& surface, Point2 min, Point2 max, double length) {
    const double speed = speeds_over(surface, min, max).second;
    if (!(speed > 0.0) || !std::isfinite(speed)) return length;
    return length / speed;
}

double widest_length_in_parameters(const Surface& surface, Point2 min, Point2 max, double length) {
    const auto [smallest, largest] = speeds_over(surface, min, max);
    if (!(smallest >= least_speed_ratio * largest) || !std::isfinite(largest) || !(smallest > 0.0)) {
        return length_in_parameters(surface, min, max, length);
    }
    return length / smallest;
}

}  // namespace vorel::geometry::dim3
