#include "geometry/dim3/intersections/analytic/revolved_torus.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "support/check.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

// How far the stored axis direction's length may be from 1: the
// revolution turns about it as stored.
constexpr double unit_slack = 1e-12;

}  // namespace

Point2 RevolvedTorus::revolution_uv(const Point2& torus_uv) const { return {sense * (torus_uv.y - phase), torus_uv.x}; }

dim2::TrimmedCurve2 RevolvedTorus::revolution_pcurve(const dim2::TrimmedCurve2& torus_pcurve) const {
    // The linear part swaps the coordinates and scales the new first one by
    // the sense: (x, y) -> (sense y, x).
    const auto turned = [&](const Vector2& d) { return Vector2{sense * d.y, d.x}; };
    const dim2::Curve2& curve = torus_pcurve.curve;
    if (const auto* line = curve.get_if<dim2::Line2>()) {
        return {dim2::Line2{revolution_uv(line->origin), turned(line->direction), line->scale}, torus_pcurve.interval};
    }
    if (const auto* circle = curve.get_if<dim2::Circle2>()) {
        return {dim2::Circle2{revolution_uv(circle->center), turned(circle->x_dir), turned(circle->y_dir),
                              circle->radius},
                torus_pcurve.interval};
    }
    if (const auto* ellipse = curve.get_if<dim2::Ellipse2>()) {
        return {dim2::Ellipse2{revolution_uv(ellipse->center), turned(ellipse->x_dir), turned(ellipse->y_dir),
                               ellipse->major_radius, ellipse->minor_radius},
                torus_pcurve.interval};
    }
    const auto& spline = std::get<dim2::NurbsCurve2>(curve.value);
    // In homogeneous form the map is (X, Y, W) -> (sense (Y - phase W), X, W).
    std::vector<nurbs::HPoint2> points;
    points.reserve(spline.control_points().size());
    for (const auto& h : spline.control_points()) points.push_back({sense * (h.y - phase * h.w), h.x, h.w});
    auto polygon = nurbs::ControlPolygon2::from_homogeneous(std::move(points));
    VOREL_CHECK(polygon.has_value(), "a mapped control polygon keeps its points");
    const auto& parameters = spline.interpolation_parameters();
    auto mapped = dim2::NurbsCurve2::create(spline.degree(), std::move(*polygon), spline.knots(),
                                            std::vector<double>(parameters.begin(), parameters.end()));
    VOREL_CHECK(mapped.has_value(), "a mapped NURBS pcurve keeps its knots");
    return {std::move(*mapped), torus_pcurve.interval};
}

void RevolvedTorus::onto_revolution(AnalyticSurfaceIntersection& answer, bool revolution_first) const {
    auto* sections = std::get_if<AnalyticSurfaceIntersection::Sections>(&answer.value);
    if (sections == nullptr) return;
    for (auto& section : sections->sections) {
        auto& pcurve = revolution_first ? section.pcurve_a : section.pcurve_b;
        pcurve = revolution_pcurve(pcurve);
    }
}

std::optional<RevolvedTorus> revolved_torus(const SurfaceOfRevolution& surface, const IntersectionOptions& options) {
    const auto* circle = surface.curve.get_if<Circle>();
    if (circle == nullptr) return std::nullopt;
    const double tol = options.linear_tolerance;
    const Vector3& k = surface.axis.direction;
    if (!(std::fabs(k.length() - 1.0) <= unit_slack)) return std::nullopt;
    const double r = circle->radius;
    const Frame& frame = circle->plane.frame;
    const Vector3& n = frame.z_dir;
    const Point3& centre = frame.origin;
    // A tilt of the circle's plane by an angle moves its points off the
    // axis's plane by up to the radius times that angle.
    if (!(std::fabs(dot(n, k)) * r <= tol)) return std::nullopt;
    if (!(std::fabs(dot(centre - surface.axis.origin, n)) <= tol)) return std::nullopt;
    const Point3 foot = surface.axis.project(centre);
    const Vector3 radial = centre - foot;
    const double major = radial.length();
    if (!(major > r + tol)) return std::nullopt;
    // The revolution measures its angle from its meridian direction, which
    // for such a circle points at the centre's side of the axis.
    Vector3 m = surface.meridian_direction();
    m = m - dot(m, k) * k;
    const double m_length = m.length();
    if (!(m_length > tol) || !(dot(m, radial) > 0.5 * m_length * major)) return std::nullopt;
    m = m / m_length;
    const Torus torus{Frame{foot, m, cross(k, m), k}, major, r};
    // In the (m, k) plane the circle's x direction lies at the angle alpha
    // and its y direction, n x x, a quarter turn on either way.
    const Vector3& x = frame.x_dir;
    const double phase = std::atan2(dot(x, k), dot(x, m));
    const double sense = dot(n, cross(m, k)) >= 0.0 ? 1.0 : -1.0;
    return RevolvedTorus{torus, phase, sense};
}

std::optional<RevolvedTorus> revolved_torus(const Surface& surface, const IntersectionOptions& options) {
    const auto* revolution = surface.get_if<SurfaceOfRevolution>();
    if (revolution == nullptr) return std::nullopt;
    return revolved_torus(*revolution, options);
}

}  // namespace vorel::geometry::dim3::intersections::analytic
