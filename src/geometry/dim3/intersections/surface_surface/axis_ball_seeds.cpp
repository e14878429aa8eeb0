#include "geometry/dim3/intersections/surface_surface/axis_ball_seeds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;

// How far the radii may part, as a share of the profile's. The pair search
// ran out of visits where the curves pass each other up to 1e-2 of it (a
// ball about the middle of a wall slanted 0.36 across 1.5 along), not at
// 5e-2; the seeds hold for any radius, but past this share the search is
// left to find them as before.
constexpr double near_share = 0.1;

// Angles between the special ones at which seeds are placed too.
constexpr int spread_angles = 8;

// The section's frame: the profile's centre, its unit radii along x and y
// and radius, the sweep direction D, and rho^2 - R^2.
struct Section {
    Point3 centre;
    Vector3 x;
    Vector3 y;
    double rho = 0.0;
    Vector3 direction;
    double constant = 0.0;

    [[nodiscard]] Vector3 radius_at(double u) const { return std::cos(u) * x + std::sin(u) * y; }
    [[nodiscard]] Point3 point_at(double u, double offset) const {
        return centre + rho * radius_at(u) + offset * direction;
    }
    // The roots V of |D|^2 V^2 + 2 rho (e(u) . D) V + rho^2 - R^2 at `u`,
    // the offsets along D from the circle about the sphere's centre; a
    // slightly negative discriminant (a turning angle, rounded) counts as a
    // double root.
    [[nodiscard]] std::vector<double> offsets_at(double u) const {
        const double a = direction.length_squared();
        const double b = rho * dot(radius_at(u), direction);
        const double discriminant = b * b - a * constant;
        if (discriminant < -1e-12 * a * std::fabs(constant)) return {};
        const double q = -(b + std::copysign(std::sqrt(std::max(discriminant, 0.0)), b));
        if (q == 0.0) return {0.0};
        return {q / a, constant / q};
    }
};

// The angles u where e(u) . D = dx cos u + dy sin u equals `value`, (dx,
// dy) being D's part in the profile's plane.
std::vector<double> angles_where(double dx, double dy, double value) {
    const double across = std::hypot(dx, dy);
    if (!(std::fabs(value) <= across)) return {};
    const double phi = std::atan2(dy, dx);
    const double spread = std::acos(std::clamp(value / across, -1.0, 1.0));
    return {phi + spread, phi - spread};
}

// The seed at the section's point `p` on both prepared surfaces; none where
// it lies off either window.
std::optional<TraceState> seed_at(const PreparedSurface& a, const PreparedSurface& b, const Point3& p,
                                  double tolerance) {
    const Point2 on_a = a.nurbs().closest_parameter(p);
    const Point2 on_b = b.nurbs().closest_parameter(p);
    if (!(distance(a.nurbs().point_at(on_a.x, on_a.y), p) <= tolerance &&
          distance(b.nurbs().point_at(on_b.x, on_b.y), p) <= tolerance)) {
        return std::nullopt;
    }
    return seed_between(a.nurbs(), on_a, b.nurbs(), on_b, true);
}

// Whether the sphere's NURBS form covers all of it.
bool is_whole_sphere(const nurbs::NurbsSurface& surface) {
    const auto [u0, u1] = surface.domain_u();
    const auto [v0, v1] = surface.domain_v();
    constexpr double slack = 1e-12;
    return u1 - u0 >= 2.0 * pi - slack && v0 <= -pi / 2.0 + slack && v1 >= pi / 2.0 - slack;
}

}  // namespace

std::optional<SurfaceSeeds> axis_ball_seeds(const PreparedSurface& a, const PreparedSurface& b,
                                            const IntersectionOptions& options) {
    const bool sphere_first = a.surface().is<Sphere>();
    const PreparedSurface& round = sphere_first ? a : b;
    const PreparedSurface& swept = sphere_first ? b : a;
    const auto* sphere = round.surface().get_if<Sphere>();
    const auto* ruled = swept.surface().get_if<RuledSurface>();
    if (sphere == nullptr || ruled == nullptr || !is_whole_sphere(round.nurbs())) return std::nullopt;
    const auto* circle = ruled->curve.get_if<Circle>();
    const double length = ruled->direction.length();
    if (circle == nullptr || !(length > 0.0)) return std::nullopt;
    const double lin = options.linear_tolerance;
    const double rho = circle->radius;
    if (!(std::fabs(sphere->radius - rho) > lin && std::fabs(sphere->radius - rho) <= near_share * rho)) {
        return std::nullopt;
    }
    const Frame& frame = circle->plane.frame;
    const Vector3 normal = frame.z_dir;
    const double along_normal = dot(ruled->direction, normal);
    const double angle = options.angular_tolerance * length;
    if (!(std::fabs(along_normal) > angle && (ruled->direction - along_normal * normal).length() > angle)) {
        return std::nullopt;
    }
    const Vector3 to_centre = sphere->frame.origin - frame.origin;
    const double level = dot(to_centre, ruled->direction) / (length * length);
    if (!((to_centre - level * ruled->direction).length() <= lin)) return std::nullopt;

    const Section section{frame.origin, frame.x_dir,      cross(normal, frame.x_dir),
                          rho,          ruled->direction, rho * rho - sphere->radius * sphere->radius};
    const double dx = dot(ruled->direction, section.x);
    const double dy = dot(ruled->direction, section.y);

    std::vector<double> angles = angles_where(dx, dy, 0.0);
    if (section.constant > 0.0) {
        for (const double sign : {1.0, -1.0}) {
            const auto turning = angles_where(dx, dy, sign * length * std::sqrt(section.constant) / rho);
            angles.insert(angles.end(), turning.begin(), turning.end());
        }
    }
    const auto [u0, u1] = swept.nurbs().domain_u();
    const auto [v0, v1] = swept.nurbs().domain_v();
    for (int k = 0; k <= spread_angles; ++k) angles.push_back(u0 + (u1 - u0) * k / spread_angles);

    std::vector<Point3> points;
    for (const double u : angles) {
        for (const double offset : section.offsets_at(u)) points.push_back(section.point_at(u, level + offset));
    }
    // Where a curve crosses the window's end v: the quadratic with V fixed
    // is linear in e(u) . D.
    for (const double v : {v0, v1}) {
        const double offset = v - level;
        if (offset == 0.0) continue;
        const double value = -(length * length * offset * offset + section.constant) / (2.0 * rho * offset);
        for (const double u : angles_where(dx, dy, value)) points.push_back(section.point_at(u, v));
    }

    SurfaceSeeds seeds;
    for (const Point3& p : points) {
        auto seed = seed_at(a, b, p, lin);
        if (seed) seeds.seeds.push_back(*seed);
    }
    dedup_seeds(seeds.seeds, options.linear_tolerance, options.step_tolerance);
    return seeds;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
