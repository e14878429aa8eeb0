/*
 * Measures which way a trace turns about a centre.
 */
#include "geometry/dim3/intersections/surface_surface/detail/turning_sum.h"

namespace vorel::geometry::dim3::intersections::surface_surface::detail {

double turning_sum(std::span<const Point3> points, const Point3& center, const Vector3& normal) {
    double sum = 0.0;
    // Comparing i + 1 avoids unsigned wrap-around on an empty list, and no term joins the last
    // point to the first.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        sum += dot(cross(points[i] - center, points[i + 1] - center), normal);
    }
    return sum;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::detail
