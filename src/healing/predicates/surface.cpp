/*
 * Decides whether two surfaces of the same kind coincide, by comparing their sizes and then their
 * frames within tolerances. Planes get a test of their own, which can also find one geometric
 * plane under two different frames. Cylinders, spheres and cones share a stricter test that
 * demands matching frames.
 */
#include "healing/predicates/surface.h"

#include <cmath>

namespace vorel::healing::predicates::surface {

namespace {

using geometry::dim3::Frame;

// The sine of the angle between unit directions, compared with the angular
// tolerance: one minus the cosine would let angles up to the square root of
// twice the tolerance through.
bool parallel(const geometry::Vector3& a, const geometry::Vector3& b, double angular_tolerance) {
    return geometry::cross(a, b).length() <= angular_tolerance;
}

// The dot product turns away opposite directions, which `parallel` accepts because their cross
// product is zero too.
bool agree(const geometry::Vector3& a, const geometry::Vector3& b, double angular_tolerance) {
    return geometry::dot(a, b) > 0.0 && parallel(a, b, angular_tolerance);
}

// A NaN distance compares false, so it counts as outside the tolerance.
bool within(double distance, double tolerance) { return distance <= tolerance; }

// Never answers SameSupport: two cylinders of equal radius on one axis, with origins 5 mm apart
// along it, are Different here at a tolerance of 0.01 mm, although they cover the same geometric
// surface.
SurfaceMatch frame_test(const Frame& a, const Frame& b, double linear_tolerance, double angular_tolerance) {
    const bool same = within((b.origin - a.origin).length(), linear_tolerance) &&
                      agree(a.x_dir, b.x_dir, angular_tolerance) && agree(a.y_dir, b.y_dir, angular_tolerance) &&
                      agree(a.z_dir, b.z_dir, angular_tolerance);
    return same ? SurfaceMatch::Identical : SurfaceMatch::Different;
}

SurfaceMatch planes_match(const Frame& a, const Frame& b, double linear_tolerance, double angular_tolerance) {
    if (!parallel(a.z_dir, b.z_dir, angular_tolerance)) return SurfaceMatch::Different;
    // With a unit normal this is the distance from b's origin to plane a. For a normal (0, 0, 1)
    // and an offset (3, 4, 0) it is 0, so the planes share a support even though their origins lie
    // 5 mm apart.
    if (!within(std::abs(geometry::dot(a.z_dir, b.origin - a.origin)), linear_tolerance)) {
        return SurfaceMatch::Different;
    }
    // The normals were only tested as parallel, so planes facing opposite ways can get this far;
    // they are one support, and the x and y axes decide whether the parametrisation matches as
    // well.
    const bool same_frame = within((b.origin - a.origin).length(), linear_tolerance) &&
                            agree(a.x_dir, b.x_dir, angular_tolerance) && agree(a.y_dir, b.y_dir, angular_tolerance);
    return same_frame ? SurfaceMatch::Identical : SurfaceMatch::SameSupport;
}

}  // namespace

SurfaceMatch surfaces_match(const geometry::dim3::Surface& a, const geometry::dim3::Surface& b, double linear_tolerance,
                            double angular_tolerance) {
    namespace d3 = geometry::dim3;
    // The kind of `a` picks the branch; `b` must hold the same kind, otherwise its pointer is null
    // and the answer is Different.
    if (const auto* pa = a.get_if<d3::Plane>()) {
        const auto* pb = b.get_if<d3::Plane>();
        return pb != nullptr ? planes_match(pa->frame, pb->frame, linear_tolerance, angular_tolerance)
                             : SurfaceMatch::Different;
    }
    if (const auto* ca = a.get_if<d3::Cylinder>()) {
        const auto* cb = b.get_if<d3::Cylinder>();
        if (cb == nullptr || !within(std::abs(ca->radius - cb->radius), linear_tolerance))
            return SurfaceMatch::Different;
        return frame_test(ca->frame, cb->frame, linear_tolerance, angular_tolerance);
    }
    if (const auto* sa = a.get_if<d3::Sphere>()) {
        const auto* sb = b.get_if<d3::Sphere>();
        if (sb == nullptr || !within(std::abs(sa->radius - sb->radius), linear_tolerance))
            return SurfaceMatch::Different;
        return frame_test(sa->frame, sb->frame, linear_tolerance, angular_tolerance);
    }
    if (const auto* ka = a.get_if<d3::Cone>()) {
        const auto* kb = b.get_if<d3::Cone>();
        if (kb == nullptr || !within(std::abs(ka->reference_radius - kb->reference_radius), linear_tolerance) ||
            !within(std::abs(ka->half_angle - kb->half_angle), angular_tolerance)) {
            return SurfaceMatch::Different;
        }
        return frame_test(ka->frame, kb->frame, linear_tolerance, angular_tolerance);
    }
    // A kind of surface without a branch above ends here, so a new kind needs its own comparison
    // before it can match.
    return SurfaceMatch::Different;
}

}  // namespace vorel::healing::predicates::surface
