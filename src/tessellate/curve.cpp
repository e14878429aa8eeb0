/*
 * Turns a trimmed curve into a chain of points by first choosing a segment count, then evaluating
 * the curve at even parameter steps, so a caller with a known count can skip the first stage.
 */
#include "tessellate/curve.h"

#include <algorithm>
#include <variant>

#include "geometry/dim3/line.h"
#include "tessellate/detail/turn_count.h"

namespace vorel::tessellate {

std::size_t segments_for(const geometry::dim3::TrimmedCurve& curve, std::size_t segments_per_turn) {
    // A line does not turn: its sampled turn is a sum of roundings, far
    // below one segment's share.
    if (curve.curve.is<geometry::dim3::Line>()) return 1;
    // When the signed sweep, end minus start, yields no count, a circle falls through to the
    // sampling below.
    if (const auto* circle = std::get_if<geometry::dim3::Circle>(&curve.curve.value)) {
        const double a = curve.interval.start.value;
        if (const auto count = detail::circle_segments(*circle, a, curve.interval.end.value - a, segments_per_turn)) {
            return *count;
        }
    }
    return detail::sampled_segments(curve, segments_per_turn);
}

std::vector<geometry::Point3> polyline_of(const geometry::dim3::TrimmedCurve& curve, std::size_t segments) {
    // Raising 0 to 1 keeps the division below defined and guarantees both end points.
    const std::size_t n = std::max<std::size_t>(segments, 1);
    const double a = curve.interval.start.value;
    const double delta = curve.interval.end.value - a;
    std::vector<geometry::Point3> points;
    points.reserve(n + 1);
    std::visit(
        [&](const auto& kind) {
            const double count = static_cast<double>(n);
            // A reversed interval gives a negative delta: from 2 to 0 with n = 4, this yields 2,
            // 1.5, 1 and 0.5.
            for (std::size_t i = 0; i < n; ++i) {
                points.push_back(kind.point_at(a + (static_cast<double>(i) / count) * delta));
            }
            // Rounding can leave a + delta slightly off the stored end.
            points.push_back(kind.point_at(a + delta));
        },
        curve.curve.value);
    return points;
}

std::vector<geometry::Point3> tessellate_span(const geometry::dim3::TrimmedCurve& curve,
                                              std::size_t segments_per_turn) {
    return polyline_of(curve, segments_for(curve, segments_per_turn));
}

}  // namespace vorel::tessellate
