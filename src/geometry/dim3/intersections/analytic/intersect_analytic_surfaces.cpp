/*
 * Picks a closed form by the kinds of two surfaces and solves the case of two spheres itself. A
 * surface that traces a torus is first swapped for that torus and the pair is sent through the
 * same choice again; pairs with a plane come next, then the remaining kinds. Three outcomes must
 * be kept apart: an error, an empty optional (no closed form decided the pair) and a filled
 * optional, whose value may itself say that the surfaces do not meet. Mixed pairs reach their
 * solver in one fixed argument order, and a flag records how the caller had them.
 */
#include "geometry/dim3/intersections/analytic/intersect_analytic_surfaces.h"

#include <cmath>

#include "geometry/angle.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/analytic/cone_sections.h"
#include "geometry/dim3/intersections/analytic/cylinder_cylinder.h"
#include "geometry/dim3/intersections/analytic/cylinder_torus.h"
#include "geometry/dim3/intersections/analytic/plane_torus.h"
#include "geometry/dim3/intersections/analytic/revolved_torus.h"
#include "geometry/dim3/intersections/analytic/sphere_cylinder.h"
#include "geometry/dim3/intersections/analytic/sphere_ruled.h"
#include "geometry/dim3/intersections/analytic/sphere_torus.h"
#include "geometry/dim3/intersections/analytic/torus_torus.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

using Answer = std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError>;

// A closed-form answer as the dispatch hands it on.
Answer handed_on(std::expected<AnalyticSurfaceIntersection, IntersectionError> answer) {
    // Used for forms that decide every placement, so success always gives a filled optional, even
    // when the value inside is Empty.
    if (!answer) return std::unexpected(std::move(answer.error()));
    return std::optional<AnalyticSurfaceIntersection>(std::move(*answer));
}

// A direction across `n`: the world axis least aligned with it, crossed
// with it.
Vector3 across(const Vector3& n) {
    // Below 0.9 the x axis is far enough from a unit n; from 0.9 up, |n.y| is at most about 0.44,
    // so the y axis is. The cross product therefore never comes near zero, though its length is
    // generally not 1.
    const Vector3 helper = std::fabs(n.x) < 0.9 ? Vector3{1.0, 0.0, 0.0} : Vector3{0.0, 1.0, 0.0};
    return cross(n, helper);
}

}  // namespace

std::expected<AnalyticSurfaceIntersection, IntersectionError> sphere_sphere(const Sphere& a, const Sphere& b,
                                                                            const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double tol = options.linear_tolerance;
    const Point3& ca = a.frame.origin;
    const double ra = a.radius;
    const double rb = b.radius;
    const Vector3 between = b.frame.origin - ca;
    const double d = between.length();
    // Must come before the divisions by d below: with the centres this close the line of centres
    // has no usable direction, and only the radii can tell the spheres apart.
    if (d <= tol) {
        if (std::fabs(ra - rb) <= tol) return AnalyticSurfaceIntersection::Coincident{};
        return AnalyticSurfaceIntersection::Empty{};
    }
    // The first test is for spheres lying apart, the second for one lying inside the other; both
    // let a gap within the tolerance through as a possible touch.
    if (d > ra + rb + tol || std::fabs(ra - rb) - tol > d) return AnalyticSurfaceIntersection::Empty{};
    const Vector3 n = between / d;
    // The signed distance from A's centre to the plane of the section.
    const double along = (d * d + ra * ra - rb * rb) / (2.0 * d);
    // How far the section plane lies inside sphere A. With ra = 5, rb = 4 and d = 3, along is 18 /
    // 6 = 3, reach is 2 and the circle's radius is sqrt(25 - 9) = 4. When B is the larger sphere,
    // along can be negative, putting the plane on the side of A away from B; hence the absolute
    // value.
    const double reach = ra - std::fabs(along);
    // Still needed after the distance test, since a small d magnifies a small gap: ra = 5, rb =
    // 4.9975, d = 0.002 and a tolerance of 0.001 pass that test, yet along comes to about 6.25,
    // beyond the sphere.
    if (reach < -tol) return AnalyticSurfaceIntersection::Empty{};
    const Point3 centre = ca + along * n;
    // Past this return |along| is below ra, so the square root for the radius is real.
    if (reach <= tol) return AnalyticSurfaceIntersection::Point{centre};
    const Frame frame = Frame::from_xz(centre, across(n), n);
    const Curve circle = Circle{Plane{frame}, std::sqrt(ra * ra - along * along)};
    auto sections = sections_for(circle, a, b, options, full_turn);
    if (!sections) return std::unexpected(std::move(sections.error()));
    return AnalyticSurfaceIntersection::Sections{std::move(*sections)};
}

namespace {

// A cylinder about the torus's axis, one continuing its tube, then the
// placements `cylinder_torus` tells apart.
Answer cylinder_with_torus(const Cylinder& cylinder, const Torus& torus, bool torus_first,
                           const IntersectionOptions& options) {
    // Each step returns at once on an error or a decided answer; only an empty optional lets the
    // next one try.
    auto coaxial = coaxial_cylinder_torus(cylinder, torus, torus_first, options);
    if (!coaxial || *coaxial) return coaxial;
    auto continuing = continuing_cylinder_torus(cylinder, torus, torus_first, options);
    if (!continuing || *continuing) return continuing;
    // Takes no `torus_first`, because what it decides is either empty or a single point, with no
    // pcurves to put in order.
    return cylinder_torus(cylinder, torus, options);
}

}  // namespace

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> intersect_analytic_surfaces(
    const Surface& a, const Surface& b, const IntersectionOptions& options) {
    // A revolved circle answers as the torus it traces, its pcurves mapped
    // back onto its own parameters.
    if (const auto revolved = revolved_torus(a, options)) {
        // If b is revolved as well, the inner call swaps it and maps the second pcurves before
        // this level maps the first. Errors and undecided answers pass through unmapped.
        auto answer = intersect_analytic_surfaces(Surface{revolved->torus}, b, options);
        if (answer && *answer) revolved->onto_revolution(**answer, true);
        return answer;
    }
    if (const auto revolved = revolved_torus(b, options)) {
        auto answer = intersect_analytic_surfaces(a, Surface{revolved->torus}, options);
        if (answer && *answer) revolved->onto_revolution(**answer, false);
        return answer;
    }
    if (const auto* plane = a.get_if<Plane>()) {
        if (const auto* sphere = b.get_if<Sphere>()) return handed_on(plane_sphere(*plane, *sphere, false, options));
        if (const auto* cylinder = b.get_if<Cylinder>()) {
            return handed_on(plane_cylinder(*plane, *cylinder, false, options));
        }
        if (const auto* cone = b.get_if<Cone>()) return plane_cone(*plane, *cone, false, options);
        if (const auto* torus = b.get_if<Torus>()) return plane_torus(*plane, *torus, false, options);
        if (const auto* ruled = b.get_if<RuledSurface>()) return plane_ruled(*plane, *ruled, false, options);
        // Ends the search for any partner not listed above, a second plane included, so the code
        // below never sees a plane as a.
        return std::nullopt;
    }
    if (const auto* plane = b.get_if<Plane>()) {
        // From here the operands may be swapped to suit the solver; true tells it that its second
        // argument was the caller's a, which keeps the pcurves in the caller's order.
        if (const auto* sphere = a.get_if<Sphere>()) return handed_on(plane_sphere(*plane, *sphere, true, options));
        if (const auto* cylinder = a.get_if<Cylinder>()) {
            return handed_on(plane_cylinder(*plane, *cylinder, true, options));
        }
        if (const auto* cone = a.get_if<Cone>()) return plane_cone(*plane, *cone, true, options);
        if (const auto* torus = a.get_if<Torus>()) return plane_torus(*plane, *torus, true, options);
        if (const auto* ruled = a.get_if<RuledSurface>()) return plane_ruled(*plane, *ruled, true, options);
        return std::nullopt;
    }
    const auto* sphere_a = a.get_if<Sphere>();
    const auto* sphere_b = b.get_if<Sphere>();
    if (sphere_a != nullptr && sphere_b != nullptr) return handed_on(sphere_sphere(*sphere_a, *sphere_b, options));
    const auto* cylinder_a = a.get_if<Cylinder>();
    const auto* cylinder_b = b.get_if<Cylinder>();
    // Two surfaces of one kind go in as the caller gave them, so no order flag is needed.
    if (cylinder_a != nullptr && cylinder_b != nullptr) return cylinder_cylinder(*cylinder_a, *cylinder_b, options);
    if (sphere_a != nullptr && cylinder_b != nullptr) return sphere_cylinder(*sphere_a, *cylinder_b, false, options);
    if (cylinder_a != nullptr && sphere_b != nullptr) return sphere_cylinder(*sphere_b, *cylinder_a, true, options);
    if (const auto* ruled = b.get_if<RuledSurface>(); sphere_a != nullptr && ruled != nullptr) {
        return sphere_ruled(*sphere_a, *ruled, false, options);
    }
    if (const auto* ruled = a.get_if<RuledSurface>(); ruled != nullptr && sphere_b != nullptr) {
        return sphere_ruled(*sphere_b, *ruled, true, options);
    }
    const auto* cone_a = a.get_if<Cone>();
    const auto* cone_b = b.get_if<Cone>();
    // The flag runs the other way here: true means that the cone, the first argument, is the
    // caller's a.
    if (cone_a != nullptr && cylinder_b != nullptr) return cone_cylinder(*cone_a, *cylinder_b, true, options);
    if (cylinder_a != nullptr && cone_b != nullptr) return cone_cylinder(*cone_b, *cylinder_a, false, options);
    const auto* torus_a = a.get_if<Torus>();
    const auto* torus_b = b.get_if<Torus>();
    if (torus_a != nullptr && torus_b != nullptr) return torus_torus(*torus_a, *torus_b, options);
    if (cylinder_a != nullptr && torus_b != nullptr) return cylinder_with_torus(*cylinder_a, *torus_b, false, options);
    if (torus_a != nullptr && cylinder_b != nullptr) return cylinder_with_torus(*cylinder_b, *torus_a, true, options);
    if (sphere_a != nullptr && torus_b != nullptr) return sphere_torus(*sphere_a, *torus_b, false, options);
    if (torus_a != nullptr && sphere_b != nullptr) return sphere_torus(*sphere_b, *torus_a, true, options);
    // Reached by pairs such as two cones or a cone with a sphere. It means undecided, not that the
    // surfaces miss each other.
    return std::nullopt;
}

}  // namespace vorel::geometry::dim3::intersections::analytic
