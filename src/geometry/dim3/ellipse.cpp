#include "geometry/dim3/ellipse.h"

#include <cmath>
#include <numbers>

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
    for (int step = 0; step < inversion_steps; ++step) {
        const double s = std::sin(t);
        const double c = std::cos(t);
        const double f = -spread * s * c + a * dx * s - b * dy * c;
        const double df = -spread * (c * c - s * s) + a * dx * c + b * dy * s;
        if (std::fabs(df) <= flat_tolerance) break;
        const double next = t - f / df;
        const bool converged = std::fabs(next - t) <= step_tolerance;
        t = next;
        if (converged) break;
    }
    return normalized_angle(t);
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
