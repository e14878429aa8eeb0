#include "geometry/dim3/profile_axis_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "geometry/dim3/intersections/curve_curve/intersect_curves.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/line.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3 {

namespace {

// How far the searched stretch of the axis reaches beyond the projection of
// the profile's control points: an eighth of that projection, and at least a
// millionth of its distance from the axis origin (1e-6 mm near the origin),
// so that a profile in a plane across the axis still gets a stretch and a
// pole at an end of the projection is not at the end of the search.
constexpr double relative_margin = 0.125;
constexpr double absolute_margin = 1e-6;

// The stretch [lo, hi] of the axis (distances along its unit direction from
// its origin) over which the control points of the profile's NURBS form
// project, or nothing when no control point is finite.
std::optional<std::pair<double, double>> projected_extent(const nurbs::NurbsCurve& profile, const Axis& axis,
                                                          const Vector3& direction) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const nurbs::HPoint& h : profile.control_points()) {
        const double y = dot(h.cartesian() - axis.origin, direction);
        lo = support::min_ignoring_nan(lo, y);
        hi = support::max_ignoring_nan(hi, y);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
    return std::pair(lo, hi);
}

}  // namespace

std::vector<double> profile_axis_rows(const SurfaceOfRevolution& surface) {
    const Axis& axis = surface.axis;
    const double axis_length = axis.direction.length();
    if (!(axis.direction.length_squared() > tolerance::squared_length) || !std::isfinite(axis_length)) return {};
    const Vector3 direction = axis.direction / axis_length;

    const auto profile = surface.curve.to_nurbs();
    if (!profile) return {};
    const auto extent = projected_extent(*profile, axis, direction);
    if (!extent) return {};
    const auto [lo, hi] = *extent;
    const double margin = std::max(relative_margin * (hi - lo),
                                   absolute_margin * std::max({1.0, std::fabs(lo), std::fabs(hi)}));
    const Line axis_line{{axis.origin + (lo - margin) * direction, direction}, (hi - lo) + 2.0 * margin};

    const auto hits = intersections::curve_curve::intersect_curves_with_options(surface.curve, axis_line,
                                                                                intersections::IntersectionOptions{});
    if (!hits) return {};

    // The closed forms answer for the whole line or circle: a crossing of a
    // straight profile's line beyond the profile is no row of the surface.
    const auto [start, end] = profile->domain();
    std::vector<double> rows;
    for (const auto& hit : hits->intersections) {
        const auto* point = hit.get_if<intersections::CurveCurveIntersection::Point>();
        if (point == nullptr) continue;
        const double t = point->t_a;
        if (t >= start - tolerance::parameter && t <= end + tolerance::parameter) {
            rows.push_back(std::clamp(t, start, end));
        }
    }
    return rows;
}

}  // namespace vorel::geometry::dim3
