#pragma once

#include <cmath>
#include <numbers>
#include <optional>

#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "geometry/interval.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "tessellate/detail/sin_cos.h"

// The points that the boundary sampling's nearest-point search compares.
namespace vorel::tessellate::detail {

// A pcurve's points at the normalised parameter, as `TrimmedCurve2::point_at`
// gives them, with the curve's kind chosen once.
template <class Kind>
struct PcurvePoints {
    const Kind& kind;
    double start;
    double width;

    PcurvePoints(const Kind& curve, const geometry::Interval& interval)
        : kind(curve), start(interval.start.value), width(interval.end.value - interval.start.value) {}

    [[nodiscard]] geometry::Point2 at(double s) const { return kind.point_at(start + width * s); }
};

// The nearest-point search compares distances only, so its points of a
// circle, and of the supports below, take their sines and cosines from
// `sin_cos`: a few units in the last place off the exact formula,
// far below the search's own resolution. The samples themselves are the
// pcurve's exact points at the parameters found.
template <>
struct PcurvePoints<geometry::dim2::Circle2> {
    const geometry::dim2::Circle2& kind;
    double start;
    double width;

    PcurvePoints(const geometry::dim2::Circle2& curve, const geometry::Interval& interval)
        : kind(curve), start(interval.start.value), width(interval.end.value - interval.start.value) {}

    [[nodiscard]] geometry::Point2 at(double s) const {
        const SinCos angle = sin_cos(start + width * s);
        return kind.center + kind.radius * (angle.cos * kind.x_dir + angle.sin * kind.y_dir);
    }
};

// A support's points for the search, by `Surface::point_at`.
template <class Kind>
struct SearchSurface {
    const Kind& kind;

    explicit SearchSurface(const Kind& surface) : kind(surface) {}

    [[nodiscard]] geometry::Point3 at(double u, double v) const { return kind.point_at(u, v); }
};

// The turned supports by their radial direction e(u) = cos u X + sin u Y
// (Y = Z x X, the direction a cylinder turns X towards).
template <>
struct SearchSurface<geometry::dim3::Cylinder> {
    const geometry::dim3::Cylinder& kind;
    geometry::Vector3 turned;

    explicit SearchSurface(const geometry::dim3::Cylinder& surface)
        : kind(surface), turned(geometry::cross(surface.frame.z_dir, surface.frame.x_dir)) {}

    [[nodiscard]] geometry::Point3 at(double u, double v) const {
        const SinCos angle = sin_cos(u);
        return kind.frame.origin + kind.radius * (angle.cos * kind.frame.x_dir + angle.sin * turned) +
               v * kind.frame.z_dir;
    }
};

template <>
struct SearchSurface<geometry::dim3::Sphere> {
    const geometry::dim3::Sphere& kind;

    explicit SearchSurface(const geometry::dim3::Sphere& surface) : kind(surface) {}

    [[nodiscard]] geometry::Point3 at(double u, double v) const {
        const SinCos around = sin_cos(u);
        const SinCos up = sin_cos(v);
        const geometry::Vector3 radial = around.cos * kind.frame.x_dir + around.sin * kind.frame.y_dir;
        return kind.frame.origin + (kind.radius * up.cos) * radial + (kind.radius * up.sin) * kind.frame.z_dir;
    }
};

template <>
struct SearchSurface<geometry::dim3::Cone> {
    const geometry::dim3::Cone& kind;
    double sin_half;
    double cos_half;

    explicit SearchSurface(const geometry::dim3::Cone& surface)
        : kind(surface), sin_half(std::sin(surface.half_angle)), cos_half(std::cos(surface.half_angle)) {}

    [[nodiscard]] geometry::Point3 at(double u, double v) const {
        const SinCos around = sin_cos(u);
        const geometry::Vector3 radial = around.cos * kind.frame.x_dir + around.sin * kind.frame.y_dir;
        return kind.frame.origin + (kind.reference_radius + v * sin_half) * radial + (v * cos_half) * kind.frame.z_dir;
    }
};

template <>
struct SearchSurface<geometry::dim3::Torus> {
    const geometry::dim3::Torus& kind;

    explicit SearchSurface(const geometry::dim3::Torus& surface) : kind(surface) {}

    [[nodiscard]] geometry::Point3 at(double u, double v) const {
        const SinCos around = sin_cos(u);
        const SinCos tube = sin_cos(v);
        const geometry::Vector3 radial = around.cos * kind.frame.x_dir + around.sin * kind.frame.y_dir;
        return kind.frame.origin + (kind.major_radius + kind.minor_radius * tube.cos) * radial +
               (kind.minor_radius * tube.sin) * kind.frame.z_dir;
    }
};

// Where a piece's surface points run round one circle at a constant
// height, at an angle affine in the normalised parameter s, the squared
// distance from a target is h^2 + r^2 + rho^2 - 2 r rho cos(angle - psi),
// with rho the target's distance from the circle's axis and psi its
// direction about it; for r, rho > 0 the distances order as the angles'
// distances to psi (within a turn) do, which the search then compares
// without evaluating a point.
struct AngularForm {
    double start = 0.0;
    double rate = 0.0;
    double psi = 0.0;

    [[nodiscard]] double angle_at(double s) const { return start + rate * s; }

    // |angle - psi| within a turn, for angles less than two turns from
    // `near_psi`, psi's image nearest the window searched.
    [[nodiscard]] static double distance(double angle, double near_psi) {
        constexpr double turn = 2.0 * std::numbers::pi;
        const double d = std::fabs(angle - near_psi);
        return d > std::numbers::pi ? turn - d : d;
    }
};

// Frames and circle axes farther than this from orthonormal keep the
// distance comparison.
inline constexpr double angular_form_slack = 1e-12;

[[nodiscard]] inline bool is_orthonormal(const geometry::Vector3& x, const geometry::Vector3& y) {
    return std::fabs(dot(x, x) - 1.0) <= angular_form_slack && std::fabs(dot(y, y) - 1.0) <= angular_form_slack &&
           std::fabs(dot(x, y)) <= angular_form_slack;
}

[[nodiscard]] inline bool is_orthonormal(const geometry::Vector2& x, const geometry::Vector2& y) {
    return std::fabs(dot(x, x) - 1.0) <= angular_form_slack && std::fabs(dot(y, y) - 1.0) <= angular_form_slack &&
           std::fabs(dot(x, y)) <= angular_form_slack;
}

// None where the surface and pcurve kinds have no such form.
template <class Kind, class Curve>
[[nodiscard]] std::optional<AngularForm> angular_form(const SearchSurface<Kind>&, const PcurvePoints<Curve>&,
                                                      const geometry::Point3&) {
    return std::nullopt;
}

// A circle pcurve on a plane: the plane maps its chart isometrically.
[[nodiscard]] inline std::optional<AngularForm> angular_form(const SearchSurface<geometry::dim3::Plane>& surface,
                                                             const PcurvePoints<geometry::dim2::Circle2>& pcurve,
                                                             const geometry::Point3& target) {
    const auto& frame = surface.kind.frame;
    const auto& circle = pcurve.kind;
    if (!is_orthonormal(frame.x_dir, frame.y_dir) || !is_orthonormal(circle.x_dir, circle.y_dir)) return std::nullopt;
    const geometry::Vector3 d = target - frame.origin;
    const geometry::Vector2 foot = geometry::Point2{dot(d, frame.x_dir), dot(d, frame.y_dir)} - circle.center;
    const double along_x = dot(foot, circle.x_dir);
    const double along_y = dot(foot, circle.y_dir);
    if (!(circle.radius > 0.0) || !(std::hypot(along_x, along_y) > 0.0)) return std::nullopt;
    return AngularForm{pcurve.start, pcurve.width, std::atan2(along_y, along_x)};
}

// A line pcurve of constant v on a cylinder: a circle about its axis.
[[nodiscard]] inline std::optional<AngularForm> angular_form(const SearchSurface<geometry::dim3::Cylinder>& surface,
                                                             const PcurvePoints<geometry::dim2::Line2>& pcurve,
                                                             const geometry::Point3& target) {
    const auto& frame = surface.kind.frame;
    const auto& line = pcurve.kind;
    if (line.direction.y * line.scale != 0.0 || !is_orthonormal(frame.x_dir, surface.turned)) return std::nullopt;
    const geometry::Vector3 d = target - frame.origin;
    const double along_x = dot(d, frame.x_dir);
    const double along_y = dot(d, surface.turned);
    if (!(surface.kind.radius > 0.0) || !(std::hypot(along_x, along_y) > 0.0)) return std::nullopt;
    // u = origin.x + t scale direction.x at t = start + width s.
    const double rate = line.scale * line.direction.x;
    return AngularForm{line.origin.x + pcurve.start * rate, pcurve.width * rate, std::atan2(along_y, along_x)};
}

}  // namespace vorel::tessellate::detail
