#include "geometry/dim3/conics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/float_order.h"

namespace vorel::geometry::dim3 {

namespace {

// cos(pi/4) as the weight of the square's corners.
constexpr double corner_weight = 0.7071067811865476;

// Appends the multiples k pi/2 within [lo, hi] in ascending order, at most
// `limit` of them; nothing for a range without one or with a NaN end.
void append_quarter_angles(double lo, double hi, std::size_t limit, std::vector<double>& angles) {
    constexpr double quarter = std::numbers::pi / 2.0;
    const double first = std::ceil(lo / quarter);
    const double last = std::floor(hi / quarter);
    // Also false for a NaN range.
    if (!(first <= last)) return;
    const auto count = std::min(limit, support::saturating_cast<std::size_t>(last - first + 1.0));
    angles.reserve(angles.size() + count);
    for (std::size_t j = 0; j < count; ++j) angles.push_back((first + static_cast<double>(j)) * std::numbers::pi / 2.0);
}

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
    append_quarter_angles(lo, hi, max_conic_extrema, angles);
    return angles;
}

std::vector<double> angular_extrema(double t0, double t1) {
    std::vector<double> angles;
    // A NaN end leaves no range.
    if (std::isnan(t0) || std::isnan(t1)) return angles;
    append_quarter_angles(std::min(t0, t1), std::max(t0, t1), max_angular_extrema, angles);
    return angles;
}

}  // namespace vorel::geometry::dim3
