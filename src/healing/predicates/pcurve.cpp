#include "healing/predicates/pcurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vorel::healing::predicates::pcurve {

namespace {

// Segments shorter than this squared length measure to their start.
constexpr double degenerate_segment_squared = 2.220446049250313e-16;

double distance_to_segment(const geometry::Point3& p, const geometry::Point3& a, const geometry::Point3& b) {
    const geometry::Vector3 e = b - a;
    const double length_squared = e.length_squared();
    if (length_squared <= degenerate_segment_squared) return (p - a).length();
    const double t = std::clamp(geometry::dot(p - a, e) / length_squared, 0.0, 1.0);
    return (p - (a + e * t)).length();
}

}  // namespace

bool polylines_agree(std::span<const geometry::Point3> points, std::span<const geometry::Point3> polyline,
                     double tolerance) {
    if (polyline.size() < 2) return tolerance == std::numeric_limits<double>::infinity() || points.empty();
    for (const auto& p : points) {
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k + 1 < polyline.size(); ++k) {
            const double d = distance_to_segment(p, polyline[k], polyline[k + 1]);
            if (d < nearest) nearest = d;
        }
        if (!(nearest <= tolerance)) return false;
    }
    return true;
}

bool traces(const geometry::dim3::Surface& surface, const geometry::dim2::TrimmedCurve2& pcurve,
            std::span<const geometry::Point3> points, double tolerance) {
    std::vector<geometry::Point3> mapped;
    mapped.reserve(pcurve_samples);
    for (int i = 0; i < pcurve_samples; ++i) {
        const double s = i + 1 == pcurve_samples ? 1.0 : static_cast<double>(i) / 48.0;
        const auto uv = pcurve.point_at(s);
        mapped.push_back(surface.point_at(uv.x, uv.y));
    }
    return polylines_agree(mapped, points, tolerance) && polylines_agree(points, mapped, tolerance);
}

}  // namespace vorel::healing::predicates::pcurve
