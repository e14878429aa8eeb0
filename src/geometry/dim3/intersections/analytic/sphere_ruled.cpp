/*
 * Builds the two circles by finding the single candidate circle of the ruled surface, testing it
 * against the sphere, and reflecting it to get the other. Each geometric test that fails returns
 * nullopt before any section is made; after that only `sections_for` can fail.
 */
#include "geometry/dim3/intersections/analytic/sphere_ruled.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

constexpr double full_turn = 2.0 * std::numbers::pi;

// `v` mirrored in the plane square to the unit vector `unit`.
Vector3 mirrored(const Vector3& v, const Vector3& unit) { return v - 2.0 * dot(v, unit) * unit; }

}  // namespace

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_ruled(
    const Sphere& sphere, const RuledSurface& ruled, bool ruled_first, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const auto* circle = ruled.curve.get_if<Circle>();
    const double length = ruled.direction.length();
    // The length is divided by further down, and the negated comparison turns away a NaN length as
    // well as zero.
    if (circle == nullptr || !(length > 0.0)) return std::nullopt;
    const double lin = options.linear_tolerance;
    const Frame& frame = circle->plane.frame;
    const Vector3& normal = frame.z_dir;
    // The circles of the surface have their centres on the line c + v D;
    // the one about the foot of the sphere's centre, seen along the
    // profile's normal, is the only one that can lie on the sphere.
    const Vector3 across = ruled.direction - dot(ruled.direction, normal) * normal;
    if (!(across.length() > options.angular_tolerance * length)) return std::nullopt;
    const Vector3 to_centre = sphere.frame.origin - frame.origin;
    const Vector3 to_centre_across = to_centre - dot(to_centre, normal) * normal;
    // The v whose circle centre comes nearest the sphere's centre, seen along the normal: with
    // `across` (2, 0) and `to_centre_across` (3, 0) it is 1.5. The angle test above keeps the
    // divisor from zero.
    const double level = dot(to_centre_across, across) / dot(across, across);
    if (!((to_centre_across - level * across).length() <= lin)) return std::nullopt;
    const Point3 centre = frame.origin + level * ruled.direction;
    const Vector3 from_sphere = centre - sphere.frame.origin;
    // `from_sphere` now runs along the normal to within the tolerance, so it is square to the
    // circle's radii and one distance serves the whole circle: 3 off the centre with radius 4
    // gives 5.
    const double reach = std::sqrt(from_sphere.length_squared() + circle->radius * circle->radius);
    if (!(std::fabs(reach - sphere.radius) <= lin)) return std::nullopt;

    const Vector3 unit = ruled.direction / length;
    // A reflection reverses handedness, so the mirror circle's normal is taken as cross(x, y) of
    // the mirrored axes, not as the mirrored normal. An angle on either circle then falls on the
    // same ruling.
    const Vector3 x = mirrored(frame.x_dir, unit);
    const Vector3 y = mirrored(cross(normal, frame.x_dir), unit);
    const Curve on_profile = Circle{Plane{Frame::from_xz(centre, frame.x_dir, normal)}, circle->radius};
    const Curve mirror = Circle{Plane{
                                    Frame::from_xz(sphere.frame.origin + mirrored(from_sphere, unit), x, cross(x, y))},
                                circle->radius};
    const Surface first = ruled_first ? Surface{ruled} : Surface{sphere};
    const Surface second = ruled_first ? Surface{sphere} : Surface{ruled};
    std::vector<AnalyticSection> all;
    for (const Curve* curve : {&on_profile, &mirror}) {
        auto sections = sections_for(*curve, first, second, options, full_turn);
        if (!sections) return std::unexpected(std::move(sections.error()));
        for (AnalyticSection& section : *sections) all.push_back(std::move(section));
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
