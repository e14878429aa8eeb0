#include "geometry/dim3/ellipse.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "geometry/angle.h"
#include "geometry/dim3/conics.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {

namespace {

// Samples of the turn that seed the Newton iteration.
constexpr int inversion_samples = 64;
constexpr int inversion_steps = 16;
// A derivative of the distance function at most this large ends the iteration.
constexpr double flat_tolerance = 1e-14;
// A step at most this long ends the iteration.
constexpr double step_tolerance = 1e-13;

// A stationary point farther than the nearest point by at most this much,
// relative to the ellipse's size and the point's distance from its centre,
// is taken as the nearest point.
constexpr double nearest_slack = 1e-12;
// Bisection steps at most: more than the halvings from any bracket to the
// width at which they stop.
constexpr int bisection_steps = 1100;

// Whether (px, py) lies on or outside the evolute of the ellipse with
// semi-axes a along x and b along y: |a px|^(2/3) + |b py|^(2/3) >=
// |a^2 - b^2|^(2/3).
bool is_outside_evolute(double a, double b, double px, double py) {
    return std::cbrt(a * px * a * px) + std::cbrt(b * py * b * py) >= std::cbrt((a * a - b * b) * (a * a - b * b));
}

// The root of g(s) = (r n0 / (s + r))^2 + (n1 / (s + 1))^2 - 1 for s > -1,
// n0, n1 > 0 and r >= 1, by bisection: g decreases there.
double bisected_root(double r, double n0, double n1, double g) {
    const double scaled = r * n0;
    double lo = n1 - 1.0;
    double hi = g < 0.0 ? 0.0 : std::hypot(scaled, n1) - 1.0;
    double s = 0.0;
    for (int step = 0; step < bisection_steps; ++step) {
        s = 0.5 * (lo + hi);
        // s enters as s + 1 >= n1 and s + r: halving further changes neither.
        if (hi - lo <= std::numeric_limits<double>::epsilon() * (lo + 1.0)) break;
        const double first = scaled / (s + r);
        const double second = n1 / (s + 1.0);
        const double value = first * first + second * second - 1.0;
        if (value > 0.0) {
            lo = s;
        } else if (value < 0.0) {
            hi = s;
        } else {
            break;
        }
    }
    return s;
}

// The point of the ellipse (x/a)^2 + (y/b)^2 = 1 nearest to (px, py), in the
// same plane coordinates: reflected into the first quadrant, where the
// nearest point lies in the same quadrant as the point and the Lagrange
// condition has one root, found by bisection. None for a degenerate ellipse.
std::optional<std::pair<double, double>> nearest_in_frame(double a, double b, double px, double py) {
    if (!(a > 0.0) || !(b > 0.0)) return std::nullopt;
    // The larger semi-axis first.
    const bool swapped = b > a;
    const double e0 = swapped ? b : a;
    const double e1 = swapped ? a : b;
    const double y0 = std::fabs(swapped ? py : px);
    const double y1 = std::fabs(swapped ? px : py);
    double x0 = 0.0;
    double x1 = 0.0;
    if (y1 > 0.0) {
        if (y0 > 0.0) {
            const double z0 = y0 / e0;
            const double z1 = y1 / e1;
            const double g = z0 * z0 + z1 * z1 - 1.0;
            if (g != 0.0) {
                const double r = (e0 / e1) * (e0 / e1);
                const double s = bisected_root(r, z0, z1, g);
                x0 = r * y0 / (s + r);
                x1 = y1 / (s + 1.0);
            } else {
                x0 = y0;
                x1 = y1;
            }
        } else {
            x1 = e1;
        }
    } else {
        const double numerator = e0 * y0;
        const double denominator = e0 * e0 - e1 * e1;
        if (numerator < denominator) {
            const double along = numerator / denominator;
            x0 = e0 * along;
            x1 = e1 * std::sqrt(std::fmax(0.0, 1.0 - along * along));
        } else {
            x0 = e0;
        }
    }
    const double u = std::copysign(swapped ? x1 : x0, px);
    const double v = std::copysign(swapped ? x0 : x1, py);
    return std::pair{u, v};
}

}  // namespace

Point3 Ellipse::point_at(double t) const {
    return frame.origin + (major_radius * std::cos(t)) * frame.x_dir + (minor_radius * std::sin(t)) * frame.y_dir;
}

Vector3 Ellipse::derivative_at(double t, std::size_t order) const {
    const double b = t + static_cast<double>(order) * std::numbers::pi / 2.0;
    return (major_radius * std::cos(b)) * frame.x_dir + (minor_radius * std::sin(b)) * frame.y_dir;
}

double Ellipse::parameter_at(const Point3& p) const {
    double t = 0.0;
    double nearest = distance_squared(point_at(t), p);
    for (int k = 1; k < inversion_samples; ++k) {
        const double sample = static_cast<double>(k) * full_turn / inversion_samples;
        const double d = distance_squared(point_at(sample), p);
        if (d < nearest) {
            t = sample;
            nearest = d;
        }
    }

    // f(t) = (P(t) - p) . P'(t) in the frame's coordinates.
    const Vector3 d = p - frame.origin;
    const double a = major_radius;
    const double b = minor_radius;
    const double dx = dot(d, frame.x_dir);
    const double dy = dot(d, frame.y_dir);
    const double spread = a * a - b * b;
    bool converged = false;
    for (int step = 0; step < inversion_steps && !converged; ++step) {
        const double s = std::sin(t);
        const double c = std::cos(t);
        const double f = -spread * s * c + a * dx * s - b * dy * c;
        const double df = -spread * (c * c - s * s) + a * dx * c + b * dy * s;
        if (std::fabs(df) <= flat_tolerance) break;
        const double next = t - f / df;
        converged = std::fabs(next - t) <= step_tolerance;
        t = next;
    }
    // Outside the evolute the distance has one minimum and one maximum, so a
    // converged step that ends no farther than the sample found the nearest
    // point. Near a vertex of a thin ellipse the steps may wander without
    // converging, and inside the evolute they may settle on another of up
    // to four stationary points: the nearest point is then found by
    // bisection, and taken where it is nearer.
    if (converged && is_outside_evolute(a, b, dx, dy) && distance_squared(point_at(t), p) <= nearest) {
        return normalized_angle(t);
    }
    const auto nearest_point = nearest_in_frame(a, b, dx, dy);
    if (!nearest_point) return normalized_angle(t);
    const double found = std::atan2(nearest_point->second / b, nearest_point->first / a);
    const double slack = nearest_slack * (a + d.length());
    if (distance(point_at(t), p) <= distance(point_at(found), p) + slack) return normalized_angle(t);
    return normalized_angle(found);
}

Ellipse Ellipse::moved(const Rigid& motion) const { return {frame.moved(motion), major_radius, minor_radius}; }

Ellipse Ellipse::reversed() const {
    return {Frame::from_xy(frame.origin, UnitVector3::assume_unit(frame.x_dir), -frame.y_dir), major_radius,
            minor_radius};
}

std::expected<nurbs::NurbsCurve, NurbsError> Ellipse::arc_nurbs(double a, double b) const {
    return conic_arc_nurbs([this](double t) { return point_at(t); }, [this](double t) { return derivative_at(t, 1); },
                           a, b);
}

}  // namespace vorel::geometry::dim3
