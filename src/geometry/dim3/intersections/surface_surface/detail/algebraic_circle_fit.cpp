/*
 * Finds a circle's centre in the plane with one pass of sums and a 3 by 3 linear solve.
 */
#include "geometry/dim3/intersections/surface_surface/detail/algebraic_circle_fit.h"

#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::surface_surface::detail {

std::optional<Point2> algebraic_circle_center(std::span<const Point2> points) {
    double xx = 0.0, xy = 0.0, yy = 0.0, sx = 0.0, sy = 0.0;
    double xr = 0.0, yr = 0.0, sr = 0.0;
    for (const Point2& p : points) {
        const double r2 = p.x * p.x + p.y * p.y;
        xx += p.x * p.x;
        xy += p.x * p.y;
        yy += p.y * p.y;
        sx += p.x;
        sy += p.y;
        xr += p.x * r2;
        yr += p.y * r2;
        sr += r2;
    }
    const auto n = static_cast<double>(points.size());
    // Each point contributes the equation row (2x, 2y, 1) with right side x^2 + y^2; summing the
    // products of these rows gives the factors 4 and 2 and the count n in the corner.
    const support::SquareArray<3> a{
        {{4.0 * xx, 4.0 * xy, 2.0 * sx}, {4.0 * xy, 4.0 * yy, 2.0 * sy}, {2.0 * sx, 2.0 * sy, n}}};
    const auto solved = support::solve3(a, {2.0 * xr, 2.0 * yr, sr});
    if (!solved) return std::nullopt;
    // The third unknown, k, is solved for but not returned.
    return Point2{(*solved)[0], (*solved)[1]};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::detail
