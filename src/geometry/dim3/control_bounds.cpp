/*
 * Drops each control point from homogeneous to cartesian form and boxes the results, giving up at
 * the first unusable weight.
 */
#include "geometry/dim3/control_bounds.h"

#include <cmath>
#include <vector>

#include "geometry/point3.h"

namespace vorel::geometry::dim3 {

std::optional<BBox> positive_surface_control_bounds(std::span<const nurbs::HPoint> control_points) {
    std::vector<Point3> points;
    points.reserve(control_points.size());
    for (const nurbs::HPoint& h : control_points) {
        // Tested before cartesian(), so projection never meets a bad weight.
        if (!(std::isfinite(h.w) && h.w > 0.0)) return std::nullopt;
        points.push_back(h.cartesian());
    }
    return BBox::fit_points(points);
}

}  // namespace vorel::geometry::dim3
