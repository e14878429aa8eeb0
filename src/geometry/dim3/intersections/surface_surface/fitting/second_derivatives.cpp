#include "geometry/dim3/intersections/surface_surface/fitting/second_derivatives.h"

#include <cmath>

#include "geometry/dim3/rodrigues.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

namespace {

// The radial direction at angle u about the frame's z axis, and its
// derivative, turning x towards `towards` (the frame's y, or z x x where a
// kind turns that way).
struct Radial {
    Vector3 e;
    Vector3 de;
};

Radial radial(const Frame& frame, const Vector3& towards, double u) {
    const double c = std::cos(u);
    const double s = std::sin(u);
    return {c * frame.x_dir + s * towards, -s * frame.x_dir + c * towards};
}

}  // namespace

std::optional<SecondDerivatives> second_derivatives_at(const Surface& surface, double u, double v) {
    if (surface.is<Plane>()) return SecondDerivatives{};
    if (const auto* cylinder = surface.get_if<Cylinder>()) {
        // r e(u) + v Z, e turning X towards Z x X as the cylinder's points do.
        const Frame& f = cylinder->frame;
        const Radial r = radial(f, cross(f.z_dir, f.x_dir), u);
        return SecondDerivatives{-cylinder->radius * r.e, {}, {}};
    }
    if (const auto* cone = surface.get_if<Cone>()) {
        // (R + v sin a) e(u) + v cos a Z.
        const Radial r = radial(cone->frame, cone->frame.y_dir, u);
        const double s = std::sin(cone->half_angle);
        return SecondDerivatives{-(cone->reference_radius + v * s) * r.e, s * r.de, {}};
    }
    if (const auto* sphere = surface.get_if<Sphere>()) {
        // R cos v e(u) + R sin v Z.
        const Radial r = radial(sphere->frame, sphere->frame.y_dir, u);
        const double c = std::cos(v);
        const double s = std::sin(v);
        const double radius = sphere->radius;
        return SecondDerivatives{-(radius * c) * r.e, -(radius * s) * r.de,
                                 -(radius * c) * r.e - (radius * s) * sphere->frame.z_dir};
    }
    if (const auto* torus = surface.get_if<Torus>()) {
        // (R + r cos v) e(u) + r sin v Z.
        const Radial r = radial(torus->frame, torus->frame.y_dir, u);
        const double c = std::cos(v);
        const double s = std::sin(v);
        const double minor = torus->minor_radius;
        return SecondDerivatives{-(torus->major_radius + minor * c) * r.e, -(minor * s) * r.de,
                                 -(minor * c) * r.e - (minor * s) * torus->frame.z_dir};
    }
    if (const auto* turned = surface.get_if<SurfaceOfRevolution>()) {
        // The profile C turned by v about the axis (unit k): S_u = Rot(v) C'(u)
        // and S_v = k x (S - foot), the foot moving along k alone.
        if (!is_smooth_profile(turned->curve)) return std::nullopt;
        const Vector3& k = turned->axis.direction;
        const Vector3 d_u = rodrigues_rotate(k, v, turned->curve.derivative_at(u, 1));
        const Vector3 d_v = turned->point_and_derivative_at(u, v).d_v;
        return SecondDerivatives{rodrigues_rotate(k, v, turned->curve.derivative_at(u, 2)), cross(k, d_u),
                                 cross(k, d_v)};
    }
    if (const auto* ruled = surface.get_if<RuledSurface>()) {
        // C(u) + v D: only the profile bends. A NURBS profile's second
        // derivative jumps at its knots, so only the smooth ones answer.
        if (!is_smooth_profile(ruled->curve)) return std::nullopt;
        return SecondDerivatives{ruled->curve.derivative_at(u, 2), {}, {}};
    }
    return std::nullopt;
}

bool is_smooth_profile(const Curve& profile) {
    return profile.is<Line>() || profile.is<Circle>() || profile.is<Ellipse>();
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
