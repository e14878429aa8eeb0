#include "geometry/dim3/intersections/curve_curve/dedup_intersections.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorel::geometry::dim3::intersections::curve_curve {

namespace {

using Point = CurveCurveIntersection::Point;
using Overlap = CurveCurveIntersection::Overlap;

// Whether two ranges agree within `tolerance` at their smaller and at their
// larger ends, whatever their directions.
bool same_range(const Interval& a, const Interval& b, double tolerance) {
    return std::fabs(a.min() - b.min()) <= tolerance && std::fabs(a.max() - b.max()) <= tolerance;
}

// (hit + kept·count) / (count + 1): the mean after one more sample.
double running_mean(double kept, double hit, double count) { return (hit + kept * count) / (count + 1.0); }

}  // namespace

std::vector<CurveCurveIntersection> dedup_intersections(const std::vector<CurveCurveIntersection>& hits,
                                                        double linear_tolerance, double step_tolerance) {
    const double point_radius = std::max(10.0 * std::sqrt(linear_tolerance), linear_tolerance);
    // Two hits near one place are one hit only when they are also near in
    // parameter: the seam of a closed curve puts t = 0 and t = 2pi at one
    // point, and the mean of those is the point across the curve.
    const double parameter_radius = std::max(std::sqrt(linear_tolerance), 10.0 * step_tolerance);

    std::vector<CurveCurveIntersection> kept;
    std::vector<std::size_t> counts;
    for (const CurveCurveIntersection& hit : hits) {
        bool absorbed = false;
        if (const Point* point = hit.get_if<Point>()) {
            for (std::size_t i = 0; i < kept.size() && !absorbed; ++i) {
                auto* same = std::get_if<Point>(&kept[i].value);
                if (same == nullptr || !(distance(same->point, point->point) <= point_radius) ||
                    !(std::fabs(same->t_a - point->t_a) <= parameter_radius) ||
                    !(std::fabs(same->t_b - point->t_b) <= parameter_radius)) {
                    continue;
                }
                const double c = static_cast<double>(counts[i]);
                same->point = {running_mean(same->point.x, point->point.x, c),
                               running_mean(same->point.y, point->point.y, c),
                               running_mean(same->point.z, point->point.z, c)};
                same->t_a = running_mean(same->t_a, point->t_a, c);
                same->t_b = running_mean(same->t_b, point->t_b, c);
                ++counts[i];
                absorbed = true;
            }
        } else if (const Overlap* overlap = hit.get_if<Overlap>()) {
            for (std::size_t i = 0; i < kept.size() && !absorbed; ++i) {
                const Overlap* same = kept[i].get_if<Overlap>();
                if (same == nullptr || !same_range(same->range_a, overlap->range_a, step_tolerance) ||
                    !same_range(same->range_b, overlap->range_b, step_tolerance)) {
                    continue;
                }
                ++counts[i];
                absorbed = true;
            }
        }
        if (!absorbed) {
            kept.push_back(hit);
            counts.push_back(1);
        }
    }
    return kept;
}

}  // namespace vorel::geometry::dim3::intersections::curve_curve
