/*
 * Merges hits that describe the same meeting of two pcurves, in one pass that compares each hit
 * with the representatives kept so far. A matching point shifts its representative, which later
 * hits are then measured against, so the order of the input can change the result.
 */
#include "geometry/dim2/intersections/dedup_intersections.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorel::geometry::dim2::intersections {

namespace {

// A kept hit with the number of hits it stands for.
struct Kept {
    CurveIntersection2 hit;
    // Weights the running mean of a point; for an overlap it is counted but not used.
    std::size_t count = 1;
};

// False when either value is NaN, so such a hit is kept on its own.
bool within(double a, double b, double radius) { return std::fabs(a - b) <= radius; }

// Position alone is not enough: a closed pcurve passes one point at both its start and its end,
// and those hits must stay apart.
bool same_point(const CurveIntersection2::Point& kept, const CurveIntersection2::Point& hit, double point_radius,
                double parameter_radius) {
    return distance(kept.point, hit.point) <= point_radius && within(kept.t_a, hit.t_a, parameter_radius) &&
           within(kept.t_b, hit.t_b, parameter_radius);
}

bool same_overlap(const CurveIntersection2::Overlap& kept, const CurveIntersection2::Overlap& hit, double radius) {
    return within(kept.range_a.start, hit.range_a.start, radius) && within(kept.range_a.end, hit.range_a.end, radius) &&
           within(kept.range_b.start, hit.range_b.start, radius) && within(kept.range_b.end, hit.range_b.end, radius);
}

// (hit + kept c) / (c + 1).
double mean(double hit, double kept, double c) { return (hit + kept * c) / (c + 1.0); }

// `count` is the number of hits before this one. With a kept t_a of 0.30 standing for 2 hits, a
// new 0.36 gives (0.36 + 0.60) / 3 = 0.32.
void absorb(CurveIntersection2::Point& kept, const CurveIntersection2::Point& hit, std::size_t count) {
    const double c = static_cast<double>(count);
    kept.t_a = mean(hit.t_a, kept.t_a, c);
    kept.t_b = mean(hit.t_b, kept.t_b, c);
    kept.point = {mean(hit.point.x, kept.point.x, c), mean(hit.point.y, kept.point.y, c)};
}

}  // namespace

std::vector<CurveIntersection2> dedup_intersections(const std::vector<CurveIntersection2>& hits,
                                                    double linear_tolerance, double step_tolerance) {
    // Where curves touch, their gap grows with the square of the offset, so points within the
    // tolerance can spread over about its root. For 1e-9 the root is 3.2e-5 and outweighs 1e-8;
    // the factor of ten takes over only above 0.01.
    const double root = std::sqrt(linear_tolerance);
    const double point_radius = std::max(root, 10.0 * linear_tolerance);
    const double parameter_radius = std::max(root, 10.0 * step_tolerance);

    std::vector<Kept> kept;
    for (const CurveIntersection2& hit : hits) {
        const auto absorber = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
            if (const auto* point = hit.get_if<CurveIntersection2::Point>()) {
                const auto* kept_point = k.hit.get_if<CurveIntersection2::Point>();
                return kept_point != nullptr && same_point(*kept_point, *point, point_radius, parameter_radius);
            }
            const auto* kept_overlap = k.hit.get_if<CurveIntersection2::Overlap>();
            // The hit is no Point here, so it holds the other alternative and the pointer is not
            // null.
            return kept_overlap != nullptr &&
                   same_overlap(*kept_overlap, *hit.get_if<CurveIntersection2::Overlap>(), step_tolerance);
        });
        if (absorber == kept.end()) {
            kept.push_back({hit, 1});
            continue;
        }
        if (const auto* point = hit.get_if<CurveIntersection2::Point>()) {
            absorb(std::get<CurveIntersection2::Point>(absorber->hit.value), *point, absorber->count);
        }
        // Raised only after `absorb`, which needs the old count.
        ++absorber->count;
    }

    std::vector<CurveIntersection2> result;
    result.reserve(kept.size());
    for (Kept& k : kept) result.push_back(std::move(k.hit));
    return result;
}

}  // namespace vorel::geometry::dim2::intersections
