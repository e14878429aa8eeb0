/*
 * Evaluates a helix as a turn in the frame's x-y plane plus a rise along z proportional to the
 * angle, and inverts it by Newton iteration. parameter_at takes its starting angle from the
 * point's height and direction, then refines it using point_at.
 */
#include "geometry/dim3/helix.h"

#include <cmath>
#include <numbers>

#include "geometry/angle.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3 {

namespace {

constexpr int inversion_steps = 16;
// A derivative of the distance function at most this large ends the iteration.
constexpr double flat_tolerance = 1e-14;
// A step at most this long ends the iteration.
constexpr double step_tolerance = 1e-12;

}  // namespace

Helix Helix::from_axis(const Axis& axis, double radius, double pitch) {
    const Vector3& d = axis.direction;
    const Vector3 world_z{0.0, 0.0, 1.0};
    // A cross product with a parallel vector vanishes, so an axis along world z uses world y
    // instead: d = (0, 0, 1) gives x = (-1, 0, 0), and d = (1, 0, 0) gives x = (0, -1, 0).
    const Vector3 reference = cross(d, world_z).length_squared() > tolerance::squared_length ? world_z
                                                                                             : Vector3{0.0, 1.0, 0.0};
    const Vector3 across = cross(d, reference);
    const Vector3 x = across / across.length();
    return {Frame::from_xz(axis.origin, x, UnitVector3::assume_unit(d)), radius, pitch};
}

Point3 Helix::point_at(double t) const {
    const double rise = t * pitch / full_turn;
    return frame.origin + radius * (std::cos(t) * frame.x_dir + std::sin(t) * frame.y_dir) + rise * frame.z_dir;
}

Vector3 Helix::derivative_at(double t, std::size_t order) const {
    // Each differentiation advances cosine and sine by a quarter turn. The rise is linear in t, so
    // it adds a constant to the first derivative and nothing to higher ones; order 0 gives just
    // the radial vector.
    const double b = t + static_cast<double>(order) * std::numbers::pi / 2.0;
    const Vector3 turning = radius * (std::cos(b) * frame.x_dir + std::sin(b) * frame.y_dir);
    if (order == 1) return turning + (pitch / full_turn) * frame.z_dir;
    return turning;
}

double Helix::parameter_at(const Point3& p) const {
    const Vector3 d = p - frame.origin;
    const double c = pitch / full_turn;
    const double theta = std::atan2(dot(d, frame.y_dir), dot(d, frame.x_dir));
    // The direction fixes the angle only up to whole turns; the height divided by c tells which
    // turn is meant. A nearly flat helix has no usable height and would divide by almost zero, so
    // theta alone is the seed.
    double t = std::fabs(c) <= tolerance::parameter ? theta : angle_near(theta, dot(d, frame.z_dir) / c);

    for (int step = 0; step < inversion_steps; ++step) {
        const Vector3 offset = point_at(t) - p;
        const Vector3 first = radius * (-std::sin(t) * frame.x_dir + std::cos(t) * frame.y_dir) + c * frame.z_dir;
        const Vector3 second = -radius * (std::cos(t) * frame.x_dir + std::sin(t) * frame.y_dir);
        const double f = dot(offset, first);
        // f is half the derivative of the squared distance, and df is the derivative of f. With
        // pitch 0 and a point on the axis, df is r^2 - r^2 = 0, so the loop stops at the seed.
        const double df = first.length_squared() + dot(offset, second);
        if (std::fabs(df) <= flat_tolerance) break;
        const double next = t - f / df;
        const bool converged = std::fabs(next - t) <= step_tolerance;
        t = next;
        if (converged) break;
    }
    // Not wrapped into one turn, because angles 2pi apart lie one pitch apart in height.
    return t;
}

Helix Helix::moved(const Rigid& motion) const { return {frame.moved(motion), radius, pitch}; }

Helix Helix::reversed() const {
    // Negating z makes from_xz derive -Y as well, so with the same radius and pitch the point at t
    // is this helix's point at -t.
    return {Frame::from_xz(frame.origin, UnitVector3::assume_unit(frame.x_dir), -frame.z_dir), radius, pitch};
}

}  // namespace vorel::geometry::dim3
