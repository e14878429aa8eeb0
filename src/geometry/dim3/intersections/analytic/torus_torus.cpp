#include "geometry/dim3/intersections/analytic/torus_torus.h"

#include <cmath>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/analytic/plane_torus.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

using Answer = std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError>;

// A point of the half plane through the axis: `rho` (mm) from the axis and
// `height` (mm) along it from the first torus's centre.
struct MeridianPoint {
    double rho = 0.0;
    double height = 0.0;
};

bool is_ring(const Torus& torus, double linear_tolerance) {
    return torus.major_radius > torus.minor_radius + linear_tolerance;
}

// Whether `b`'s axis is `a`'s line, either way round.
bool shares_axis(const Torus& a, const Torus& b, const IntersectionOptions& options) {
    const Vector3& axis = a.frame.z_dir;
    if (cross(axis, b.frame.z_dir).length() > options.angular_tolerance) return false;
    const Vector3 offset = b.frame.origin - a.frame.origin;
    return (offset - dot(offset, axis) * axis).length() <= options.linear_tolerance;
}

}  // namespace

Answer torus_torus(const Torus& a, const Torus& b, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    if (!is_ring(a, lin) || !is_ring(b, lin) || !shares_axis(a, b, options)) return std::nullopt;

    // The tube circles in the half plane: a's about (Ra, 0), b's about
    // (Rb, h), as two circles in the plane meet (the sphere case's lens).
    const Vector3& axis = a.frame.z_dir;
    const MeridianPoint ca{a.major_radius, 0.0};
    const MeridianPoint cb{b.major_radius, dot(b.frame.origin - a.frame.origin, axis)};
    const double ra = a.minor_radius;
    const double rb = b.minor_radius;
    const double d = std::hypot(cb.rho - ca.rho, cb.height - ca.height);
    if (d <= lin) {
        if (std::fabs(ra - rb) <= lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Coincident{}};
        return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    }
    if (d > ra + rb + lin || std::fabs(ra - rb) - lin > d) {
        return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    }
    // Unit vectors along the line of centres and across it.
    const double along_rho = (cb.rho - ca.rho) / d;
    const double along_height = (cb.height - ca.height) / d;
    // The distance from a's tube centre to the chord through both points.
    const double along = (d * d + ra * ra - rb * rb) / (2.0 * d);
    const double reach = ra - std::fabs(along);
    if (reach < -lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    const MeridianPoint foot{ca.rho + along * along_rho, ca.height + along * along_height};
    std::vector<MeridianPoint> points;
    const bool tangential = reach <= lin;
    if (tangential) {
        points.push_back(foot);
    } else {
        const double half_chord = std::sqrt(ra * ra - along * along);
        points.push_back({foot.rho - half_chord * along_height, foot.height + half_chord * along_rho});
        points.push_back({foot.rho + half_chord * along_height, foot.height - half_chord * along_rho});
    }
    std::vector<CircleSpec> circles;
    for (const MeridianPoint& p : points) {
        circles.push_back({Frame::from_xz(a.frame.origin + p.height * axis, a.frame.x_dir, axis), p.rho});
    }
    return circle_sections(circles, tangential, a, b, options);
}

}  // namespace vorel::geometry::dim3::intersections::analytic
