#include "healing/predicates/surface.h"

#include <cmath>

namespace vorel::healing::predicates::surface {

namespace {

using geometry::dim3::Frame;

bool agree(const geometry::Vector3& a, const geometry::Vector3& b, double cos) { return geometry::dot(a, b) >= cos; }

bool within(double distance, double tolerance) { return distance <= tolerance; }

SurfaceMatch frame_test(const Frame& a, const Frame& b, double linear_tolerance, double cos) {
    const bool same = within((b.origin - a.origin).length(), linear_tolerance) && agree(a.x_dir, b.x_dir, cos) &&
                      agree(a.y_dir, b.y_dir, cos) && agree(a.z_dir, b.z_dir, cos);
    return same ? SurfaceMatch::Identical : SurfaceMatch::Different;
}

SurfaceMatch planes_match(const Frame& a, const Frame& b, double linear_tolerance, double cos) {
    if (!(std::abs(geometry::dot(a.z_dir, b.z_dir)) >= cos)) return SurfaceMatch::Different;
    if (!within(std::abs(geometry::dot(a.z_dir, b.origin - a.origin)), linear_tolerance)) {
        return SurfaceMatch::Different;
    }
    const bool same_frame = within((b.origin - a.origin).length(), linear_tolerance) && agree(a.x_dir, b.x_dir, cos) &&
                            agree(a.y_dir, b.y_dir, cos);
    return same_frame ? SurfaceMatch::Identical : SurfaceMatch::SameSupport;
}

}  // namespace

SurfaceMatch surfaces_match(const geometry::dim3::Surface& a, const geometry::dim3::Surface& b, double linear_tolerance,
                            double angular_tolerance) {
    namespace d3 = geometry::dim3;
    const double cos = 1.0 - angular_tolerance;
    if (const auto* pa = a.get_if<d3::Plane>()) {
        const auto* pb = b.get_if<d3::Plane>();
        return pb != nullptr ? planes_match(pa->frame, pb->frame, linear_tolerance, cos) : SurfaceMatch::Different;
    }
    if (const auto* ca = a.get_if<d3::Cylinder>()) {
        const auto* cb = b.get_if<d3::Cylinder>();
        if (cb == nullptr || !within(std::abs(ca->radius - cb->radius), linear_tolerance))
            return SurfaceMatch::Different;
        return frame_test(ca->frame, cb->frame, linear_tolerance, cos);
    }
    if (const auto* sa = a.get_if<d3::Sphere>()) {
        const auto* sb = b.get_if<d3::Sphere>();
        if (sb == nullptr || !within(std::abs(sa->radius - sb->radius), linear_tolerance))
            return SurfaceMatch::Different;
        return frame_test(sa->frame, sb->frame, linear_tolerance, cos);
    }
    if (const auto* ka = a.get_if<d3::Cone>()) {
        const auto* kb = b.get_if<d3::Cone>();
        if (kb == nullptr || !within(std::abs(ka->reference_radius - kb->reference_radius), linear_tolerance) ||
            !within(std::abs(ka->half_angle - kb->half_angle), angular_tolerance)) {
            return SurfaceMatch::Different;
        }
        return frame_test(ka->frame, kb->frame, linear_tolerance, cos);
    }
    return SurfaceMatch::Different;
}

}  // namespace vorel::healing::predicates::surface
