#include "geometry/dim3/intersections/analytic/curve_surface.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/intersections/analytic/revolved_torus.h"
#include "geometry/dim3/intersections/analytic/roots.h"
#include "support/check.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

constexpr double full_turn = 2.0 * std::numbers::pi;

// The circle lies on the surface: every angle is a hit.
struct WholeCircle {};

using LineRoots = std::variant<RootList, NoClosedForm>;
// A circle lying on a cylinder or a torus is left to the general search, as
// a line is.
using CircleCylinderRoots = std::variant<std::vector<double>, NoClosedForm>;
using CircleRoots = std::variant<RootList, WholeCircle>;

struct Tolerances {
    double linear = 0.0;
    double angular = 0.0;
};

// The scaled direction of a line, so that the roots are native parameters.
Vector3 scaled_direction(const Line& line) { return line.scale * line.axis.direction; }

// `roots` moved by `shift` in parameter.
RootList shifted(const RootList& roots, double shift) {
    RootList moved;
    for (const double root : roots) moved.insert(root + shift);
    return moved;
}

// The distance (mm) of `p` from the double cone, through the cone's own
// nearest point, which covers both nappes.
double distance_to_cone(const Cone& cone, const Point3& p) {
    const Point2 uv = cone.param_at(p);
    return distance(p, cone.point_at(uv.x, uv.y));
}

LineRoots line_plane(const Line& line, const Plane& plane, Tolerances tol) {
    const Vector3& n = plane.frame.z_dir;
    const double i = dot(line.axis.origin - plane.frame.origin, n);
    // The scaled direction, not the unit one: a long parameter unit turns a
    // slight inclination into a crossing within reach.
    const double j = dot(scaled_direction(line), n);
    if (std::fabs(j) <= tol.angular) {
        if (std::fabs(i) <= tol.linear) return NoClosedForm{};
        return RootList{};
    }
    return RootList{-i / j};
}

// Whether the line touching the wall stays within `tolerance` (mm) of it
// over its unit range (an edge's): offset and direction across the axis,
// the distance from the axis sqrt(closest^2 + |direction|^2 (t - foot)^2)
// within the tolerance of the radius at the foot and at the end farther
// from it. An edge a few microradians off a ruling, tangent to the wall at
// one end, lies on the wall so within 1e-10 mm over its length; it touches
// at one point only in exact arithmetic.
bool lies_on_wall_over_unit(const Vector3& offset, const Vector3& direction, double radius, double tolerance) {
    const double dd = direction.length_squared();
    const double foot = -dot(offset, direction) / dd;
    const double closest = (offset + foot * direction).length();
    if (!(std::fabs(closest - radius) <= tolerance)) return false;
    const double reach = std::max(std::fabs(foot), std::fabs(1.0 - foot));
    const double squared = closest * closest + dd * reach * reach;
    return std::fabs((squared - radius * radius) / (std::sqrt(squared) + radius)) <= tolerance;
}

LineRoots line_cylinder(const Line& line, const Cylinder& cylinder, Tolerances tol) {
    const Vector3& z = cylinder.frame.z_dir;
    const Vector3 u = scaled_direction(line);
    const Vector3 d = line.axis.origin - cylinder.frame.origin;
    const Vector3 u_radial = u - dot(u, z) * z;
    const Vector3 d_radial = d - dot(d, z) * z;
    if (u_radial.length() <= tol.angular) {
        if (std::fabs(d_radial.length() - cylinder.radius) <= tol.linear) return NoClosedForm{};
        return RootList{};
    }
    if (lies_on_wall_over_unit(d_radial, u_radial, cylinder.radius, tol.linear)) return NoClosedForm{};
    return line_radius_roots(d_radial, u_radial, cylinder.radius, tol.linear);
}

// The line against a ruled surface over a circle (an oblique cylinder), as
// `line_cylinder` on the line slid along the rulings into the circle's
// plane: p -> p - ((p - c) . k / (D . k)) D maps the wall onto the circle
// and the line onto a line with the same parameter. A point's distance from
// the circle in that plane is never less than its distance from the wall
// (the circle lies on the wall), so a touch within the tolerance there is
// one on the wall. No closed form for another profile, or rulings that run
// nearly in the circle's plane.
LineRoots line_ruled(const Line& line, const RuledSurface& ruled, Tolerances tol) {
    const auto* circle = ruled.curve.get_if<Circle>();
    if (circle == nullptr) return NoClosedForm{};
    const Frame& frame = circle->plane.frame;
    const Vector3& k = frame.z_dir;
    const double rise = dot(ruled.direction, k);
    if (!(std::fabs(rise) > tol.angular * ruled.direction.length())) return NoClosedForm{};
    const auto slid = [&](const Vector3& w) { return w - (dot(w, k) / rise) * ruled.direction; };
    const Vector3 u = slid(scaled_direction(line));
    const Vector3 d = slid(line.axis.origin - frame.origin);
    if (u.length() <= tol.angular) {
        if (std::fabs(d.length() - circle->radius) <= tol.linear) return NoClosedForm{};
        return RootList{};
    }
    if (lies_on_wall_over_unit(d, u, circle->radius, tol.linear)) return NoClosedForm{};
    return line_radius_roots(d, u, circle->radius, tol.linear);
}

RootList line_sphere(const Line& line, const Sphere& sphere, Tolerances tol) {
    return line_radius_roots(line.axis.origin - sphere.frame.origin, scaled_direction(line), sphere.radius, tol.linear);
}

// The line against the double cone x² + y² = (R0 + k z)², k = tan(half
// angle), in the cone's frame. The coefficients are taken about the foot of
// the perpendicular from the cone's origin, where they are of the size of the
// geometry rather than of the line origin's distance, and the roots are
// shifted back. A touching root stands only when its point lies within the
// linear tolerance of the cone; two crossings closer than the root finder's
// merge limit but farther from touching stay two.
LineRoots line_cone(const Line& line, const Cone& cone, Tolerances tol) {
    const double k = std::tan(cone.half_angle);
    if (!std::isfinite(k)) return NoClosedForm{};
    const Vector3 u = scaled_direction(line);
    const double uu = u.length_squared();
    if (uu == 0.0) return RootList{};

    const Frame& frame = cone.frame;
    const double t0 = -dot(line.axis.origin - frame.origin, u) / uu;
    const Point3 foot = line.axis.origin + t0 * u;
    const Vector3 d = foot - frame.origin;
    const double ux = dot(u, frame.x_dir);
    const double uy = dot(u, frame.y_dir);
    const double uz = dot(u, frame.z_dir);
    const double dx = dot(d, frame.x_dir);
    const double dy = dot(d, frame.y_dir);
    const double radius_at_foot = cone.reference_radius + k * dot(d, frame.z_dir);

    const double a = ux * ux + uy * uy - k * k * uz * uz;
    const double b = 2.0 * (dx * ux + dy * uy - k * uz * radius_at_foot);
    const double c = dx * dx + dy * dy - radius_at_foot * radius_at_foot;

    // Nearly linear (the line runs almost along a generator): the root
    // finder keeps the near root and drops the far, unreliable one.
    const double discriminant = b * b - 4.0 * a * c;
    if (std::fabs(a) <= tol.angular * std::sqrt(std::max(discriminant, 0.0))) {
        return shifted(quadratic_roots(a, b, c, tol.angular), t0);
    }

    const double vertex = -b / (2.0 * a);
    if (distance_to_cone(cone, foot + vertex * u) <= tol.linear) return RootList{t0 + vertex};
    return shifted(vertex_quadratic_roots(a, vertex, -discriminant / (4.0 * a), 0.0), t0);
}

CircleRoots circle_plane(const Circle& circle, const Plane& plane, Tolerances tol) {
    const Frame& frame = circle.plane.frame;
    const Vector3& n = plane.frame.z_dir;
    const double offset = dot(frame.origin - plane.frame.origin, n);
    // The circle's plane is parallel to the plane when its axis is within
    // the angular tolerance of the normal, or near enough parallel that no
    // point of the circle strays beyond the linear tolerance. The harmonic
    // equation cannot tell this alone: both of its sides are then rounding
    // noise, and their ratio places crossings anywhere.
    const double tilt = std::hypot(dot(frame.x_dir, n), dot(frame.y_dir, n));
    if (tilt <= tol.angular || std::fabs(offset) + std::fabs(circle.radius) * tilt <= tol.linear) {
        if (std::fabs(offset) <= tol.linear) return WholeCircle{};
        return RootList{};
    }
    // The circle's height over the plane is offset + a cos t + b sin t, so
    // its extreme nearest the plane lies ||offset| - hypot(a, b)| (mm) off
    // it: a touch exactly where that is within the linear tolerance, as a
    // wall through the circle touches the plane along one line. A wide
    // circle whose top stands just past the tolerance crosses the plane
    // twice some 1e-4 mm apart, where the two lines that the wall cuts in
    // the plane end; a narrow one whose top dips into the plane by more
    // than its radius times the angular tolerance but within the linear
    // one touches it, as the wall's one tangent line does.
    const double a = circle.radius * dot(frame.x_dir, n);
    const double b = circle.radius * dot(frame.y_dir, n);
    const HarmonicRoots roots = harmonic_roots(a, b, -offset, tol.linear / std::hypot(a, b));
    if (const RootList* list = std::get_if<RootList>(&roots)) return *list;
    // The circle's plane is parallel to the plane: all of it or none lies there.
    if (std::fabs(offset) <= tol.linear) return WholeCircle{};
    return RootList{};
}

CircleRoots circle_sphere(const Circle& circle, const Sphere& sphere, Tolerances tol) {
    const Frame& frame = circle.plane.frame;
    const Vector3 offset = frame.origin - sphere.frame.origin;
    const double r = circle.radius;
    const double big_r = sphere.radius;
    const HarmonicRoots roots = harmonic_roots(2.0 * r * dot(frame.x_dir, offset), 2.0 * r * dot(frame.y_dir, offset),
                                               big_r * big_r - offset.length_squared() - r * r, tol.angular);
    if (const RootList* list = std::get_if<RootList>(&roots)) return *list;
    // The sphere's centre lies on the circle's axis, so every circle point is
    // sqrt(|offset|² + r²) from it: compare that distance with the radius as
    // a length, not the difference of squares, which would make the test
    // depend on the sphere's size. A NaN distance is not within.
    const double from_centre = std::sqrt(offset.length_squared() + r * r);
    if (std::fabs(from_centre - std::fabs(big_r)) <= tol.linear) return WholeCircle{};
    return RootList{};
}

// A circle tilted against the cylinder's axis z: with w the part across z
// of the way from the axis to the circle's centre and x, y the circle's
// axes, the squared distance from the axis of the circle's point X(t) less
// R² is |w|² + r² - R² - r² (xz² + yz²) / 2 + 2r (w·x) cos t + 2r (w·y) sin t
// + r² (yz² - xz²) / 2 cos 2t - r² xz yz sin 2t (xz = x·z, yz = y·z). It
// changes sign where the circle crosses the wall and touches zero where the
// circle touches it, within 2R times the linear tolerance; a circle that
// lies on the wall throughout is left to the general search.
CircleCylinderRoots tilted_circle_cylinder(const Circle& circle, const Cylinder& cylinder, const Vector3& w,
                                           Tolerances tol) {
    const Frame& frame = circle.plane.frame;
    const Vector3& z = cylinder.frame.z_dir;
    const double r = circle.radius;
    const double big_r = cylinder.radius;
    const double xz = dot(frame.x_dir, z);
    const double yz = dot(frame.y_dir, z);
    const DoubleHarmonic f{w.length_squared() + (r - big_r) * (r + big_r) - r * r * (xz * xz + yz * yz) / 2.0,
                           2.0 * r * dot(w, frame.x_dir), 2.0 * r * dot(w, frame.y_dir),
                           r * r * (yz * yz - xz * xz) / 2.0, -r * r * xz * yz};
    auto roots = double_harmonic_roots(f, 2.0 * std::fabs(big_r) * tol.linear);
    if (!roots) return NoClosedForm{};
    return std::move(*roots);
}

// A circle in a plane across the cylinder's axis meets the cylinder where
// it meets the cylinder's cross-section in that plane: two coplanar
// circles, R about the axis's foot F and r about the circle's centre O.
// With w = O - F, |X - F|² = R² at the circle's point X(t) reads
// 2r (x·w) cos t + 2r (y·w) sin t = R² - |w|² - r². A tilted circle is
// solved by `tilted_circle_cylinder`.
CircleCylinderRoots circle_cylinder(const Circle& circle, const Cylinder& cylinder, Tolerances tol) {
    const Frame& frame = circle.plane.frame;
    const Vector3& z = cylinder.frame.z_dir;
    const double r = circle.radius;
    const double tilt = std::hypot(dot(frame.x_dir, z), dot(frame.y_dir, z));
    const Vector3 from_axis = frame.origin - cylinder.frame.origin;
    const Vector3 w = from_axis - dot(from_axis, z) * z;
    if (!(tilt <= tol.angular || std::fabs(r) * tilt <= tol.linear)) {
        return tilted_circle_cylinder(circle, cylinder, w, tol);
    }
    const double big_r = cylinder.radius;
    if (w.length() <= tol.linear) {
        // Coaxial: every point of the circle lies r from the axis.
        if (std::fabs(r - big_r) <= tol.linear) return NoClosedForm{};
        return std::vector<double>{};
    }
    const HarmonicRoots roots = harmonic_roots(2.0 * r * dot(frame.x_dir, w), 2.0 * r * dot(frame.y_dir, w),
                                               big_r * big_r - w.length_squared() - r * r, tol.angular);
    if (const RootList* list = std::get_if<RootList>(&roots)) return std::vector<double>(list->begin(), list->end());
    return NoClosedForm{};
}

// A circle of the tube's radius whose axis is tangent to the tube's centre
// circle at P, s along that tangent from P: a section of the cylinder that
// continues the tube straight past P. That cylinder meets the torus in the
// meridian circle through P and in the loop x = R - y^2 / 4R (on the frame
// at the torus's centre, x towards P, y along the tangent, z along the
// axis), so the circle meets the torus where the loop passes y = s: at x =
// R - q, z = +-sqrt(r^2 - q^2), q = s^2 / 4R, two points that merge into one
// at the circle's innermost point where q is r. None for a circle placed
// otherwise, or at P itself (the meridian circle, lying on the torus); the
// circle's radius and its centre's place within the linear tolerance, its
// axis square to the torus's within the angular one.
std::optional<std::vector<double>> tube_section_circle_torus(const Circle& circle, const Torus& torus, Tolerances tol) {
    const Frame& frame = circle.plane.frame;
    const Vector3& z = torus.frame.z_dir;
    const Vector3& n = frame.z_dir;
    const double big_r = torus.major_radius;
    const double tube = std::fabs(torus.minor_radius);
    if (!(big_r > tube) || !(std::fabs(circle.radius - tube) <= tol.linear) || !(std::fabs(dot(n, z)) <= tol.angular))
        return std::nullopt;
    const Vector3 from_centre = frame.origin - torus.frame.origin;
    const double s = dot(from_centre, n);
    const Vector3 foot = from_centre - s * n;
    const Vector3 level = foot - dot(foot, z) * z;
    if (!(std::fabs(dot(foot, z)) <= tol.linear) || !(std::fabs(level.length() - big_r) <= tol.linear) ||
        !(std::fabs(s) > tol.linear)) {
        return std::nullopt;
    }
    const Vector3 outward = level / level.length();
    const double q = s * s / (4.0 * big_r);
    if (q > tube + tol.linear) return std::vector<double>{};
    const double rise = std::sqrt(std::fmax((tube - q) * (tube + q), 0.0));
    const auto angle_of = [&](double height) {
        const Vector3 offset = -q * outward + height * z;
        return normalized_angle(std::atan2(dot(offset, frame.y_dir), dot(offset, frame.x_dir)));
    };
    if (q >= tube - tol.linear) return std::vector<double>{angle_of(0.0)};
    std::vector<double> roots{angle_of(rise), angle_of(-rise)};
    std::ranges::sort(roots);
    return roots;
}

// A circle in a plane across the torus's axis, at height h from its centre,
// meets the torus where it meets the torus's section in that plane: the
// circles of radii R ± sqrt(r² - h²) about the axis, which merge into the
// circle of radius R where the plane touches the torus (|h| = r within the
// linear tolerance). Each is met as a coplanar circle is in
// `circle_cylinder`. A section of a cylinder continuing the tube is met as
// in `tube_section_circle_torus`. Any other tilted circle, a circle about the axis that lies on
// the torus and a torus that passes through its own axis are left to the
// general search.
CircleCylinderRoots circle_torus(const Circle& circle, const Torus& torus, Tolerances tol) {
    const Frame& frame = circle.plane.frame;
    const Vector3& z = torus.frame.z_dir;
    const double r = circle.radius;
    const double big_r = torus.major_radius;
    const double tube = std::fabs(torus.minor_radius);
    if (auto section = tube_section_circle_torus(circle, torus, tol)) return std::move(*section);
    const double tilt = std::hypot(dot(frame.x_dir, z), dot(frame.y_dir, z));
    if (!(tilt <= tol.angular || std::fabs(r) * tilt <= tol.linear) || !(big_r > tube)) return NoClosedForm{};
    const Vector3 from_centre = frame.origin - torus.frame.origin;
    const double h = std::fabs(dot(from_centre, z));
    if (h > tube + tol.linear) return std::vector<double>{};
    const double half_width = std::sqrt(std::max((tube - h) * (tube + h), 0.0));
    std::vector<double> section{big_r};
    if (h < tube - tol.linear) section = {big_r - half_width, big_r + half_width};
    const Vector3 w = from_centre - dot(from_centre, z) * z;
    std::vector<double> roots;
    for (const double rho : section) {
        if (w.length() <= tol.linear) {
            // About the axis: every point of the circle lies r from it.
            if (std::fabs(r - rho) <= tol.linear) return NoClosedForm{};
            continue;
        }
        const HarmonicRoots across = harmonic_roots(2.0 * r * dot(frame.x_dir, w), 2.0 * r * dot(frame.y_dir, w),
                                                    rho * rho - w.length_squared() - r * r, tol.angular);
        const RootList* list = std::get_if<RootList>(&across);
        if (list == nullptr) return NoClosedForm{};
        roots.insert(roots.end(), list->begin(), list->end());
    }
    std::ranges::sort(roots);
    return roots;
}

// One point hit per finite parameter, in the order given; circle angles are
// wrapped into [0, 2pi).
CurveSurfaceIntersections point_hits(const Curve& curve, const Surface& surface, std::span<const double> parameters,
                                     bool is_angle) {
    CurveSurfaceIntersections result;
    for (double t : parameters) {
        if (!std::isfinite(t)) continue;
        if (is_angle) t = normalized_angle(t);
        const Point3 point = curve.point_at(t);
        const auto uv = surface.param_at(point);
        VOREL_CHECK(uv.has_value(), "the inversion of an analytic surface does not fail");
        result.intersections.emplace_back(CurveSurfaceIntersection::Point{point, t, uv->x, uv->y});
    }
    return result;
}

AnalyticCurveSurfaceAnswer answer_line(const Curve& curve, const Line& line, const Surface& surface, Tolerances tol) {
    LineRoots roots = NoClosedForm{};
    if (const Plane* plane = surface.get_if<Plane>()) {
        roots = line_plane(line, *plane, tol);
    } else if (const Cylinder* cylinder = surface.get_if<Cylinder>()) {
        roots = line_cylinder(line, *cylinder, tol);
    } else if (const Sphere* sphere = surface.get_if<Sphere>()) {
        roots = line_sphere(line, *sphere, tol);
    } else if (const Cone* cone = surface.get_if<Cone>()) {
        roots = line_cone(line, *cone, tol);
    } else if (const RuledSurface* ruled = surface.get_if<RuledSurface>()) {
        roots = line_ruled(line, *ruled, tol);
    }
    if (const RootList* list = std::get_if<RootList>(&roots)) {
        return point_hits(curve, surface, std::span<const double>(list->begin(), list->end()), false);
    }
    return NoClosedForm{};
}

// A circle against a surface of revolution that traces a ring torus: met
// as that torus is, each hit's (u, v) the torus's mapped onto the
// revolution's own; no closed form where the torus has none.
AnalyticCurveSurfaceAnswer answer_circle_revolved(const Curve& curve, const Circle& circle,
                                                  const RevolvedTorus& revolved, Tolerances tol) {
    const CircleCylinderRoots across = circle_torus(circle, revolved.torus, tol);
    const auto* list = std::get_if<std::vector<double>>(&across);
    if (list == nullptr) return NoClosedForm{};
    CurveSurfaceIntersections hits = point_hits(curve, Surface{revolved.torus}, *list, true);
    for (auto& hit : hits.intersections) {
        auto* point = std::get_if<CurveSurfaceIntersection::Point>(&hit.value);
        VOREL_CHECK(point != nullptr, "a closed form of a circle and a torus gives point hits only");
        const Point2 uv = revolved.revolution_uv({point->u, point->v});
        point->u = uv.x;
        point->v = uv.y;
    }
    return hits;
}

AnalyticCurveSurfaceAnswer answer_circle(const Curve& curve, const Circle& circle, const Surface& surface,
                                         Tolerances tol) {
    IntersectionOptions recognition;
    recognition.linear_tolerance = tol.linear;
    if (const auto revolved = revolved_torus(surface, recognition)) {
        return answer_circle_revolved(curve, circle, *revolved, tol);
    }
    CircleRoots roots;
    if (const Plane* plane = surface.get_if<Plane>()) {
        roots = circle_plane(circle, *plane, tol);
    } else if (const Sphere* sphere = surface.get_if<Sphere>()) {
        roots = circle_sphere(circle, *sphere, tol);
    } else if (const Cylinder* cylinder = surface.get_if<Cylinder>()) {
        const CircleCylinderRoots across = circle_cylinder(circle, *cylinder, tol);
        if (const auto* list = std::get_if<std::vector<double>>(&across))
            return point_hits(curve, surface, *list, true);
        return NoClosedForm{};
    } else if (const Torus* torus = surface.get_if<Torus>()) {
        const CircleCylinderRoots across = circle_torus(circle, *torus, tol);
        if (const auto* list = std::get_if<std::vector<double>>(&across))
            return point_hits(curve, surface, *list, true);
        return NoClosedForm{};
    } else {
        return NoClosedForm{};
    }
    if (const RootList* list = std::get_if<RootList>(&roots)) {
        return point_hits(curve, surface, std::span<const double>(list->begin(), list->end()), true);
    }
    CurveSurfaceIntersections result;
    result.intersections.emplace_back(CurveSurfaceIntersection::Overlap{0.0, full_turn});
    return result;
}

}  // namespace

std::expected<AnalyticCurveSurfaceAnswer, IntersectionError> intersect_analytic_curve_surface(
    const Curve& curve, const Surface& surface, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const Tolerances tol{options.linear_tolerance, options.angular_tolerance};
    if (const Line* line = curve.get_if<Line>()) return answer_line(curve, *line, surface, tol);
    if (const Circle* circle = curve.get_if<Circle>()) return answer_circle(curve, *circle, surface, tol);
    return NoClosedForm{};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
