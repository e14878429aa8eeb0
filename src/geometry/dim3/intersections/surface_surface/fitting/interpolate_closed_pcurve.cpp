/*
 * Fits a curve to points that may end a whole period away from where they began. A linear term is
 * subtracted to close the loop, the interpolation runs on that, and the same term goes back into
 * the control points, so the knots and weights carry over unchanged.
 */
#include "geometry/dim3/intersections/surface_surface/fitting/interpolate_closed_pcurve.h"

#include <algorithm>
#include <vector>

#include "geometry/dim3/nurbs/control_polygon.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

std::expected<dim2::NurbsCurve2, geometry::nurbs::NurbsError> interpolate_closed_pcurve(
    std::span<const Point2> uv, std::span<const double> parameters) {
    const std::size_t count = std::min(uv.size(), parameters.size());
    // Must come before front() and back(), which need a non-empty span.
    if (count == 0) return std::unexpected(geometry::nurbs::NurbsError::InsufficientInterpolationPoints{2, 0});
    const Vector2 drift = uv.back() - uv.front();
    std::vector<Point2> closing;
    closing.reserve(count);
    // With u running from 1 to 7, the point at parameter 0.5 loses 3 and the one at 1 loses 6,
    // landing back on 1.
    for (std::size_t i = 0; i < count; ++i) closing.push_back(uv[i] - parameters[i] * drift);
    auto loop = dim2::NurbsCurve2::interpolate_with_parameters(closing, parameters.first(count));
    if (!loop) return std::unexpected(loop.error());

    const std::size_t degree = loop->degree();
    const nurbs::KnotVector& knots = loop->knots();
    std::vector<Point2> moved;
    std::vector<double> weights;
    moved.reserve(loop->control_points().size());
    weights.reserve(loop->control_points().size());
    for (std::size_t k = 0; k < loop->control_points().size(); ++k) {
        double greville = 0.0;
        for (std::size_t j = k + 1; j <= k + degree && j < knots.size(); ++j) greville += knots[j];
        if (degree > 0) greville /= static_cast<double>(degree);
        const nurbs::HPoint2& point = loop->control_points()[k];
        // A B-spline of equal weights whose coefficients are the Greville abscissae reproduces t
        // itself, so this adds t * drift along the whole curve.
        moved.push_back(point.cartesian() + greville * drift);
        weights.push_back(point.weight());
    }
    auto polygon = nurbs::ControlPolygon2::from_cartesian(std::move(moved), weights);
    if (!polygon) return std::unexpected(polygon.error());
    return dim2::NurbsCurve2::create(degree, std::move(*polygon), knots);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
