#pragma once

#include <cmath>

#include "geometry/dim2/circle2.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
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

}  // namespace vorel::tessellate::detail
