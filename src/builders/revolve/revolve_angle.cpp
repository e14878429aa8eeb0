/*
 * Normalises the turn angle and measures points against the axis line. Distances and the on-axis
 * test both go through `axis_foot`, so they agree on what a degenerate direction means.
 */
#include "builders/revolve/revolve_angle.h"

#include <cmath>
#include <numbers>

#include "geometry/tolerance.h"

namespace vorel::builders::revolve {

namespace tolerance = geometry::tolerance;

std::expected<RevolveTurn, RevolveError> revolve_turn(double angle) {
    constexpr double whole = 2.0 * std::numbers::pi;
    // Must precede the clamping: +infinity would pass `angle > whole` and become a full turn.
    if (!std::isfinite(angle)) return std::unexpected(RevolveError::InvalidAngle{angle});
    double clamped = angle;
    if (std::signbit(angle)) {
        // -0 stays as it is; every other negative angle turns by nothing.
        if (angle != 0.0) clamped = 0.0;
    } else if (angle > whole) {
        clamped = whole;
    }
    // Compares the clamped value, so 7.0 becomes 2pi and counts as full, while -0.5 becomes 0 and
    // does not.
    return RevolveTurn{clamped, std::fabs(clamped - whole) <= tolerance::length};
}

geometry::Point3 axis_foot(const geometry::Axis& axis, const geometry::Point3& point) {
    const auto& d = axis.direction;
    const double squared = d.length_squared();
    if (squared < tolerance::squared_length) return axis.origin;
    // Dividing by the squared length lets the direction be of any length: with d = (0,0,2), an
    // offset (3,0,4) gives 8 / 4 = 2, foot (0,0,4).
    return axis.origin + (dot(point - axis.origin, d) / squared) * d;
}

double axis_distance(const geometry::Axis& axis, const geometry::Point3& point) {
    return (point - axis_foot(axis, point)).length();
}

bool is_on_axis(const geometry::Axis& axis, const geometry::Point3& point) {
    return axis_distance(axis, point) <= tolerance::length;
}

geometry::Rigid turn_motion(const geometry::Axis& axis, double angle) {
    return geometry::Rigid::rotation_about(axis, angle);
}

}  // namespace vorel::builders::revolve
