#include "builders/faces/exact_side.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim2/intersections/curve_intersection_options2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"

namespace vorel::builders::faces {

namespace {

using geometry::Point2;
using geometry::Vector2;

// Ray directions (rad), away from the coordinate axes so that a ray seldom
// runs through a vertex or along a straight piece of a chart laid out on
// them.
constexpr std::array<double, 4> ray_angles = {0.4636, 1.9823, 3.6180, 5.2017};
constexpr std::size_t max_depth = 32;
constexpr std::size_t max_newton_iterations = 20;
constexpr double rounding_slack = 64.0 * std::numeric_limits<double>::epsilon();

// The number of crossings of the ray, none when two lie within the
// tolerance of each other (a vertex met by both its pieces, a tangency), a
// crossing is the end of an overlap, or one lies at the point itself.
std::optional<std::size_t> clean_crossings(const model::views::FaceTrimDomain& domain, const Point2& point,
                                           const Vector2& direction, double length) {
    // Distances along the ray come from its parameter, which rounds at the
    // ray's length.
    const double tolerance = std::max(domain.tolerance(), rounding_slack * length);
    const geometry::dim2::TrimmedCurve2 ray{geometry::dim2::Line2{point, direction, length},
                                            geometry::Interval{{0.0}, {1.0}}};
    const double step = domain.tolerance();
    const geometry::dim2::intersections::CurveIntersectionOptions2 options{step,        step,
                                                                           step,        max_depth,
                                                                           10.0 * step, max_newton_iterations};
    std::vector<model::views::TrimCrossing> found;
    if (!domain.crossings(ray, options, found)) return std::nullopt;
    std::vector<double> at;
    for (const auto& crossing : found) {
        if (crossing.overlap_end) return std::nullopt;
        at.push_back(crossing.t * length);
    }
    std::ranges::sort(at);
    if (!at.empty() && at.front() <= tolerance) return std::nullopt;
    for (std::size_t k = 1; k < at.size(); ++k) {
        if (at[k] - at[k - 1] <= tolerance) return std::nullopt;
    }
    return at.size();
}

// The side that an odd or even count of crossings gives: without an outer
// loop every loop is a hole in the surface's box.
bool side_of_count(const model::views::FaceTrimDomain& domain, std::size_t count) {
    const bool odd = count % 2 == 1;
    return domain.surface_box() ? !odd : odd;
}

// On a chart that wraps one way, the side from the two rays along the other
// way, which leave the chart's box without wrapping: the boundary's images
// tile the strip, and the crossings of both rays with them agree on the
// side. Where they do not, a boundary runs along a row the surface
// collapses to (a ball's cap bounded by its pole), which no ray crosses.
std::optional<bool> side_across_wrap(const model::views::FaceTrimDomain& domain, Point2 point, double reach,
                                     bool wraps_in_u) {
    const Vector2 across = wraps_in_u ? Vector2{0.0, 1.0} : Vector2{1.0, 0.0};
    const auto up = clean_crossings(domain, point, across, reach);
    const auto down = clean_crossings(domain, point, -1.0 * across, reach);
    if (!up || !down || *up % 2 != *down % 2) return std::nullopt;
    return side_of_count(domain, *up);
}

}  // namespace

std::optional<bool> is_inside_by_exact_crossings(const model::views::FaceTrimDomain& domain, Point2 point) {
    const auto& chart = domain.domain();
    if (chart.periods[0] && chart.periods[1]) return std::nullopt;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    if (domain.classify(point).is<model::views::TrimClassification::OnBoundary>()) return std::nullopt;
    // Beyond every boundary point from anywhere in the chart's box.
    const Vector2 extent = chart.max - chart.min;
    const double reach = 2.0 * (extent.length() + (point - chart.min).length()) + 1.0;
    if (!std::isfinite(reach)) return std::nullopt;
    if (chart.periods[0] || chart.periods[1]) {
        return side_across_wrap(domain, point, reach, chart.periods[0].has_value());
    }
    for (const double angle : ray_angles) {
        const auto count = clean_crossings(domain, point, Vector2{std::cos(angle), std::sin(angle)}, reach);
        if (count) return side_of_count(domain, *count);
    }
    return std::nullopt;
}

bool is_inside_trim(const model::views::FaceTrimDomain& domain, Point2 point) {
    const auto found = domain.classify(point);
    const auto* inside = found.get_if<model::views::TrimClassification::Inside>();
    const auto* outside = found.get_if<model::views::TrimClassification::Outside>();
    const double distance = inside ? inside->distance : outside ? outside->distance : 0.0;
    if ((inside || outside) && distance <= domain.polyline_deviation()) {
        if (const auto exact = is_inside_by_exact_crossings(domain, point)) return *exact;
    }
    return inside != nullptr;
}

}  // namespace vorel::builders::faces
