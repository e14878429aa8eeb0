#include "geometry/dim3/nurbs/bezier.h"

#include <array>
#include <vector>

#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/bezier_operations.h"

namespace vorel::geometry::dim3::nurbs {

std::expected<NurbsCurve, NurbsError> Bezier::to_nurbs() const { return geometry::nurbs::span_to_nurbs(*this); }

Point3 Bezier::point_at(double t) const { return geometry::nurbs::span_point_at(*this, t); }

std::array<Vector3, 3> Bezier::derivatives_at(double t) const {
    return geometry::nurbs::span_derivatives_up_to_2(*this, t);
}

Vector3 Bezier::derivative_at(double t, std::size_t order) const {
    return geometry::nurbs::span_derivative_at(*this, t, order);
}

BBox Bezier::bbox(std::span<const HPoint> points) {
    // Searches box every piece they make: the points of a span up to degree
    // 7 stay on the stack.
    constexpr std::size_t inline_points = 8;
    if (points.size() <= inline_points) {
        std::array<Point3, inline_points> cartesian;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // One division per point instead of three: the box only has to
            // hold the points up to rounding.
            const HPoint& h = points[i];
            const double inverse = 1.0 / h.w;
            cartesian[i] = {h.x * inverse, h.y * inverse, h.z * inverse};
        }
        return BBox::fit_points(std::span<const Point3>(cartesian.data(), points.size()));
    }
    std::vector<Point3> cartesian;
    cartesian.reserve(points.size());
    for (const HPoint& point : points) cartesian.push_back(point.cartesian());
    return BBox::fit_points(cartesian);
}

std::expected<std::pair<Bezier, Bezier>, NurbsError> Bezier::subdivide(double t) const {
    return geometry::nurbs::subdivide_span(*this, t);
}

}  // namespace vorel::geometry::dim3::nurbs
