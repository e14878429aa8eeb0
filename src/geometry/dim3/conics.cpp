#include "geometry/dim3/conics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/float_order.h"

namespace vorel::geometry::dim3 {

namespace {

// cos(pi/4) as the weight of the square's corners.
constexpr double corner_weight = 0.7071067811865476;

}  // namespace

CircleControlPoints circle_nurbs_control_points(const Frame& frame, double radius) {
    CircleControlPoints result;
    for (std::size_t i = 0; i < 9; ++i) {
        const double theta = static_cast<double>(i) * std::numbers::pi / 4.0;
        const bool corner = i % 2 == 1;
        const double rho = corner ? radius / corner_weight : radius;
        const double weight = corner ? corner_weight : 1.0;
        const Point3 p = frame.origin + rho * (std::cos(theta) * frame.x_dir + std::sin(theta) * frame.y_dir);
        result.points[i] = nurbs::HPoint::from_cartesian(p, weight);
        result.weights[i] = weight;
    }
    return result;
}

std::vector<double> conic_extrema_parameters(double a, double b) {
    const double lo = support::min_ignoring_nan(a, b);
    const double hi = support::max_ignoring_nan(a, b);
    std::vector<double> angles{lo, hi};
    constexpr double quarter = std::numbers::pi / 2.0;
    const double first = std::ceil(lo / quarter);
    const double last = std::floor(hi / quarter);
    // Also false for a NaN range.
    if (!(first <= last)) return angles;
    const auto count = std::min(max_conic_extrema, support::saturating_cast<std::size_t>(last - first + 1.0));
    angles.reserve(2 + count);
    for (std::size_t j = 0; j < count; ++j) angles.push_back((first + static_cast<double>(j)) * std::numbers::pi / 2.0);
    return angles;
}

}  // namespace vorel::geometry::dim3
