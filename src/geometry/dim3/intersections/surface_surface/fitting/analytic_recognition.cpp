/*
 * Matches traced points to exact curves: the line test is made here, while circles and
 * parameter-plane curves are passed on to their own recognisers. Lines and circles come back in
 * one shape, a curve with a parameter per point and an interval.
 */
#include "geometry/dim3/intersections/surface_surface/fitting/analytic_recognition.h"

#include <cmath>

#include "geometry/axis.h"
#include "geometry/dim3/intersections/surface_surface/circle_recognition.h"
#include "geometry/dim3/intersections/surface_surface/simplify_curve_2d.h"
#include "geometry/dim3/line.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

std::optional<RecognizedCurve> recognize_line(std::span<const Point3> points, double tolerance) {
    if (points.size() < 2) return std::nullopt;
    const Point3& first = points.front();
    const Vector3 chord = points.back() - first;
    const double length_squared = chord.length_squared();
    // Coincident end points give no direction and would make the division below fail; NaN
    // coordinates are rejected here as well.
    if (!(length_squared > 0.0)) return std::nullopt;
    std::vector<double> parameters;
    parameters.reserve(points.size());
    for (const Point3& p : points) {
        // The projection as a fraction of the chord: from (0, 0, 0) to (10, 0, 0), the point (4,
        // 0, 0) gives 40 / 100 = 0.4.
        const double t = dot(p - first, chord) / length_squared;
        // The tolerance counts as a chord fraction in this test and the next, but as a length in
        // the distance test after them.
        if (!(t >= -tolerance && t <= 1.0 + tolerance)) return std::nullopt;
        if (!parameters.empty() && !(t + tolerance >= parameters.back())) return std::nullopt;
        if (!(distance(p, first + t * chord) <= tolerance)) return std::nullopt;
        // Stored unclamped, so a value may lie outside [0, 1] by up to the tolerance.
        parameters.push_back(t);
    }
    const double length = std::sqrt(length_squared);
    return RecognizedCurve{Line{{first, chord / length}, length}, std::move(parameters), Interval{{0.0}, {1.0}}};
}

std::optional<RecognizedCurve> recognize_circle(std::span<const Point3> points, bool closed, double tolerance) {
    auto circle = recognize_circle_3d(points, closed, tolerance);
    if (!circle) return std::nullopt;
    // The parameters stay fractions of a turn while the interval spans [0, 2pi], so they need
    // mapping onto it before the circle is evaluated.
    return RecognizedCurve{std::move(circle->curve), std::move(circle->parameters), circle->interval};
}

dim2::TrimmedCurve2 simplified_pcurve(const dim2::NurbsCurve2& pcurve, std::span<const Point2> uv,
                                      std::span<const double> parameters, double tolerance) {
    return simplify_curve_2d(pcurve, uv, parameters, tolerance);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
