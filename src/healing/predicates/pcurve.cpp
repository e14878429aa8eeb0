/*
 * Checks a curve in a surface's parameter plane against a 3D polyline, by lifting samples of it
 * onto the surface and measuring distances from points to segments.
 */
#include "healing/predicates/pcurve.h"
#include "geometry/nearest_on_segment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vorel::healing::predicates::pcurve {

bool polylines_agree(std::span<const geometry::Point3> points, std::span<const geometry::Point3> polyline,
                     double tolerance) {
    if (polyline.size() < 2) return tolerance == std::numeric_limits<double>::infinity() || points.empty();
    for (const auto& p : points) {
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k + 1 < polyline.size(); ++k) {
            const double d = geometry::distance_to_segment(p, polyline[k], polyline[k + 1]);
            if (d < nearest) nearest = d;
        }
        // A NaN distance never replaces `nearest`, so a point with no other distance stays at
        // infinity and fails every finite tolerance. The negated test also rejects a NaN
        // tolerance.
        if (!(nearest <= tolerance)) return false;
    }
    return true;
}

bool traces(const geometry::dim3::Surface& surface, const geometry::dim2::TrimmedCurve2& pcurve,
            std::span<const geometry::Point3> points, double tolerance) {
    std::vector<geometry::Point3> mapped;
    mapped.reserve(pcurve_samples);
    for (int i = 0; i < pcurve_samples; ++i) {
        // The 48 is pcurve_samples - 1, the number of steps, and has to change with it.
        const double s = i + 1 == pcurve_samples ? 1.0 : static_cast<double>(i) / 48.0;
        const auto uv = pcurve.point_at(s);
        mapped.push_back(surface.point_at(uv.x, uv.y));
    }
    // Both directions are needed: a pcurve covering half the polyline passes the first test, and
    // the second finds the points it never reaches.
    return polylines_agree(mapped, points, tolerance) && polylines_agree(points, mapped, tolerance);
}

}  // namespace vorel::healing::predicates::pcurve
