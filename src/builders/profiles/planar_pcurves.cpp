/*
 * Drops 3D curves onto a plane by taking dot products with the frame's x and y directions, which
 * gives 2D curves that run over the same parameter. A profile's edges are visited in walk order,
 * and the trimmed curve of each is converted according to its type, with the original interval put
 * back on the result. Lines, circles and ellipses are rebuilt from a projected origin and
 * projected axes, while NURBS curves are rebuilt from projected control points. An error ends the
 * work at once and is handed up to the caller.
 */
#include "builders/profiles/planar_pcurves.h"

#include <vector>

#include "geometry/tolerance.h"
#include "model/views/edge.h"

namespace vorel::builders::profiles {
namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector2;
using geometry::Vector3;
using geometry::dim3::Frame;
namespace dim2 = geometry::dim2;
namespace dim3 = geometry::dim3;

Point2 plane_point(const Frame& frame, const Point3& p) {
    const Vector3 d = p - frame.origin;
    return {dot(d, frame.x_dir), dot(d, frame.y_dir)};
}

// A vector has no position, so the frame's origin is not subtracted here as it is for a point.
Vector2 plane_vector(const Frame& frame, const Vector3& v) { return {dot(v, frame.x_dir), dot(v, frame.y_dir)}; }

// The projected chord's length becomes the new scale, which keeps the parameter. On the world
// axes, direction (0.6, 0, 0.8) with scale 10 gives the chord (6, 0), so direction (1, 0) and
// scale 6: at parameter 0.5 both lines are 3 along x from their origins.
dim2::Line2 line_pcurve(const dim3::Line& line, const Frame& frame) {
    const Point2 origin = plane_point(frame, line.point_at(0.0));
    const Vector2 chord = plane_vector(frame, line.scale * line.axis.direction);
    // Measured as a space vector, whose length scales by the largest
    // component: the squares of a chord beyond about 1e154 mm overflow.
    const double length = Vector3{chord.x, chord.y, 0.0}.length();
    // Dividing by a zero length would leave a direction of NaN, so a line seen end-on stays at its
    // projected origin for every parameter.
    if (length > geometry::tolerance::length) return {origin, chord / length, length};
    return {origin, {1.0, 0.0}, 0.0};
}

// The 2D axes of a conic whose 3D axes are x3 and y3: x projected and
// normalised, y a right angle from it, clockwise when the projected axes
// turn clockwise.
std::pair<Vector2, Vector2> conic_axes(const Vector3& x3, const Vector3& y3, const Frame& frame) {
    const Vector2 px = plane_vector(frame, x3);
    const Vector2 py = plane_vector(frame, y3);
    const Vector2 x2 = px.normalized();
    // The sign of this 2D cross product gives the turn. On the world axes, x3 = (1, 0, 0) and y3 =
    // (0, -1, 0) give -1, so the second axis becomes (0, -1).
    const double sense = px.x * py.y - px.y * py.x;
    if (sense < 0.0) return {x2, {x2.y, -x2.x}};
    return {x2, {-x2.y, x2.x}};
}

}  // namespace

std::expected<dim2::NurbsCurve2, NurbsError> planar_nurbs_pcurve(dim3::nurbs::Degree degree,
                                                                 std::span<const dim3::nurbs::HPoint> control_points,
                                                                 const dim3::nurbs::KnotVector& knots,
                                                                 const Frame& frame) {
    if (control_points.empty()) return std::unexpected(NurbsError::EmptyControlPolygon{});
    std::vector<dim3::nurbs::HPoint2> projected;
    projected.reserve(control_points.size());
    for (const auto& point : control_points) {
        // The weight is divided out before projecting because subtracting the frame's origin is an
        // offset that holds for Cartesian coordinates, not for weighted ones.
        projected.push_back(dim3::nurbs::HPoint2::from_cartesian(plane_point(frame, point.cartesian()), point.w));
    }
    auto polygon = dim2::ControlPolygon2::from_homogeneous(std::move(projected));
    if (!polygon) return std::unexpected(polygon.error());
    return dim2::NurbsCurve2::create(degree, std::move(*polygon), knots);
}

std::expected<dim2::TrimmedCurve2, NurbsError> curve_pcurve(const dim3::TrimmedCurve& curve, const Frame& frame) {
    struct Visitor {
        const Frame& frame;
        std::expected<dim2::Curve2, NurbsError> operator()(const dim3::Line& line) const {
            return line_pcurve(line, frame);
        }
        std::expected<dim2::Curve2, NurbsError> operator()(const dim3::Circle& circle) const {
            const auto& placement = circle.plane.frame;
            const auto [x2, y2] = conic_axes(placement.x_dir, placement.y_dir, frame);
            return dim2::Circle2{plane_point(frame, placement.origin), x2, y2, circle.radius};
        }
        std::expected<dim2::Curve2, NurbsError> operator()(const dim3::Ellipse& ellipse) const {
            const auto [x2, y2] = conic_axes(ellipse.frame.x_dir, ellipse.frame.y_dir, frame);
            return dim2::Ellipse2{plane_point(frame, ellipse.frame.origin), x2, y2, ellipse.major_radius,
                                  ellipse.minor_radius};
        }
        std::expected<dim2::Curve2, NurbsError> operator()(const dim3::Helix&) const {
            return std::unexpected(NurbsError::UnsupportedCurveRepresentation{"Helix"});
        }
        std::expected<dim2::Curve2, NurbsError> operator()(const dim3::nurbs::NurbsCurve& nurbs) const {
            return planar_nurbs_pcurve(nurbs.degree(), nurbs.control_points().points(), nurbs.knots(), frame);
        }
    };
    auto pcurve = std::visit(Visitor{frame}, curve.curve.value);
    if (!pcurve) return std::unexpected(pcurve.error());
    return dim2::TrimmedCurve2{std::move(*pcurve), curve.interval};
}

std::expected<topology::PcurveMap, PolylineError> profile_pcurves(const model::views::Profile& profile,
                                                                  const Frame& frame) {
    const auto edges = profile.edges();
    topology::PcurveMap pcurves;
    pcurves.reserve(edges.size());
    for (const auto& edge : edges) {
        auto pcurve = curve_pcurve(edge.core().trimmed_curve(), frame);
        if (!pcurve) return std::unexpected(PolylineError::Nurbs{pcurve.error()});
        // Were a dart to come up twice, the later pcurve would replace the earlier one.
        pcurves.insert_or_assign(edge.core().dart(), std::move(*pcurve));
    }
    return pcurves;
}

}  // namespace vorel::builders::profiles
